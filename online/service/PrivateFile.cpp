#include "online/service/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/File.h"

namespace Pyrix::online
{
namespace
{
std::string systemError(int code)
{
    return std::strerror(code);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}

PrivateFile::ReadResult PrivateFile::read(const std::string& path, std::size_t maxBytes)
{
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        const int code = errno;
        result.status =
            code == ENOENT ? ReadStatus::missing : (code == ELOOP ? ReadStatus::foreign : ReadStatus::failed);
        result.error = systemError(code);
        return result;
    }
    struct stat info
    {};
    if (::fstat(fd, &info) != 0)
    {
        result.error = systemError(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    {
        ::close(fd);
        result.status = ReadStatus::foreign;
        result.error = "not a regular file of this user";
        return result;
    }
    if (static_cast<std::size_t>(info.st_size) > maxBytes)
    {
        ::close(fd);
        result.error = "file too large";
        return result;
    }
    if ((info.st_mode & 077) != 0)
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);

    std::string bytes;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result.error = systemError(errno);
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes)
        {
            ::close(fd);
            result.error = "file too large";
            return result;
        }
    }
    ::close(fd);
    result.status = ReadStatus::ok;
    result.bytes = std::move(bytes);
    return result;
}

bool PrivateFile::write(const std::string& path, const std::string& bytes, bool replaceExisting, std::string& error)
{
    error.clear();
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
    {
        error = systemError(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    if (ok)
    {
        if (replaceExisting)
            ok = ::rename(temporary.c_str(), path.c_str()) == 0;
        else
            ok = ::link(temporary.c_str(), path.c_str()) == 0;
        code = ok ? 0 : errno;
    }
    if (!ok || !replaceExisting)
        ::unlink(temporary.c_str());
    if (!ok)
        error = code == EEXIST ? std::string("exists") : systemError(code);
    return ok;
}

bool PrivateFile::remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PrivateFile::makePrivateFolder(const std::string& folder, std::string& error)
{
    const Result made = File(String(folder)).makePrivateDirectory();
    const char* message = made.message.cString();
    error = made.ok ? std::string() : std::string(message != nullptr ? message : "cannot create folder");
    return made.ok;
}

std::string PrivateFile::parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> SecretKeyFile::readOrCreate(const std::string& path, bool create, std::string& error)
{
    // Two attempts: a file that another process creates between our read and
    // our write is read on the second pass.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const PrivateFile::ReadResult stored = PrivateFile::read(path, 4096);
        if (stored.status == PrivateFile::ReadStatus::ok && isValidSecret(stored.bytes))
            return stored.bytes;
        if (stored.status == PrivateFile::ReadStatus::foreign || stored.status == PrivateFile::ReadStatus::failed)
        {
            error = stored.error;
            return std::nullopt;
        }
        if (!create)
        {
            error = stored.status == PrivateFile::ReadStatus::missing ? "missing" : "not a valid secret";
            return std::nullopt;
        }
        const bool replace = stored.status == PrivateFile::ReadStatus::ok; // present but not a secret
        if (replace)
            std::cerr << "Replacing the invalid secret in " << path << std::endl;
        const std::string secret = makeRandomSecret();
        if (PrivateFile::write(path, secret, replace, error))
            return secret;
        if (error != "exists")
            return std::nullopt;
    }
    error = "secret file keeps changing";
    return std::nullopt;
}

std::string SecretKeyFile::makeRandomSecret()
{
    unsigned char bytes[32];
    std::size_t filled = 0;
    while (filled < sizeof bytes)
    {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
        {
            std::random_device device; // getrandom unavailable: the library's source
            for (; filled < sizeof bytes; ++filled)
                bytes[filled] = static_cast<unsigned char>(device());
        }
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool SecretKeyFile::isValidSecret(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string SecretKeyFile::first16Bytes(const std::string& secret)
{
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < secret.size() && bytes.size() < 16; i += 2)
        bytes += static_cast<char>((nibble(secret[i]) << 4) | nibble(secret[i + 1]));
    return bytes;
}
}
