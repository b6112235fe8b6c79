#include "core/SafeFileOutputStream.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Pyrix
{
namespace
{
std::atomic<unsigned> temporaryCounter{0};

// Temporary siblings are named "<file name>.tmp-<process id>-<counter>".
constexpr const char* temporaryInfix = ".tmp-";

// The folder part and the name part of a path ("/" splits them).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write replaces: the target, or when the target is a symbolic
// link, the file it points to (through further links), so that the link
// stays a link. A link pointing nowhere names the file to create. Empty with
// errno set when the links loop.
std::string fileReplacedFor(const std::string& target)
{
    std::string path = target;
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size())
            return path;
        link.resize(static_cast<std::size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return std::string();
}

// Whether name is a temporary sibling of the file named base left by a
// process that no longer runs. Siblings of this process, and of every
// running one, may belong to a write still in progress and are kept.
bool isStaleTemporary(const std::string& name, const std::string& base)
{
    const std::string prefix = base + temporaryInfix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const char* p = name.c_str() + prefix.size();
    long pid = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits)
        pid = pid * 10 + (*p - '0');
    if (digits == 0 || *p != '-' || pid <= 0)
        return false;
    for (++p, digits = 0; *p >= '0' && *p <= '9'; ++p)
        ++digits;
    if (digits == 0 || *p != '\0')
        return false;
    if (pid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary siblings of path that a killed writer left behind.
void removeStaleTemporaries(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string base = nameOf(path);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (isStaleTemporary(name, base))
            (void)::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
    ::closedir(listing);
}
}

SafeFileOutputStream::Temporary SafeFileOutputStream::createTemporarySibling(const File& target)
{
    const String& targetPath = target.getPath();
    if (targetPath.isNullOrEmpty() || targetPath == String("/"))
    {
        errno = ENOENT;
        return {String(), String(), -1};
    }
    const std::string replaced = fileReplacedFor(targetPath.toStdString());
    if (replaced.empty())
        return {String(), String(), -1};
    // A name in the same folder as the replaced file, so the final rename
    // stays on one file system and is atomic. O_EXCL: never reuse a file
    // someone else made.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "%s%ld-%u", temporaryInfix, static_cast<long>(::getpid()),
                      temporaryCounter.fetch_add(1, std::memory_order_relaxed));
        const std::string candidate = replaced + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            struct stat old;
            if (::stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                (void)::fchmod(fd, old.st_mode & 07777);
            return {String(candidate), String(replaced), fd};
        }
        if (errno != EEXIST)
            return {String(), String(), -1};
    }
    return {String(), String(), -1};
}

SafeFileOutputStream::SafeFileOutputStream(const File& target, int64_t bufferSize)
    : SafeFileOutputStream(target, createTemporarySibling(target), bufferSize)
{}

SafeFileOutputStream::SafeFileOutputStream(const File& target, const Temporary& temporary, int64_t bufferSize)
    : FileOutputStream(temporary.path, temporary.descriptor, bufferSize), target(target), temporaryPath(temporary.path),
      replacedPath(temporary.replaced), outcome(true, "OK", 0)
{
    if (temporary.descriptor < 0)
        setStatus(errno != 0 ? Result::fromLastError() : Result(false, std::strerror(EIO), 0));
}

SafeFileOutputStream::~SafeFileOutputStream()
{
    abandon();
}

Result SafeFileOutputStream::commit()
{
    if (finished)
        return outcome;
    finished = true;

    if (!isOpen())
    {
        outcome = getStatus().ok ? Result(false, std::strerror(EBADF), 0) : getStatus();
        if (!temporaryPath.isNullOrEmpty())
            ::unlink(temporaryPath.cString());
        return outcome;
    }

    // The status holds the first failure of any earlier write as well.
    const bool closed = closeHandle();
    if (!closed || !getStatus().ok)
    {
        outcome = getStatus();
        ::unlink(temporaryPath.cString());
        return outcome;
    }
    if (::rename(temporaryPath.cString(), replacedPath.cString()) != 0)
    {
        outcome = Result::fromLastError();
        setStatus(outcome);
        ::unlink(temporaryPath.cString());
        return outcome;
    }
    // Make the rename itself durable; the content is already in place, so a
    // failure here is not a failure of the replacement.
    const std::string replaced = replacedPath.toStdString();
    const int dir = ::open(folderOf(replaced).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        (void)::fsync(dir);
        ::close(dir);
    }
    removeStaleTemporaries(replaced);
    outcome = Result(true, "OK", 0);
    return outcome;
}

void SafeFileOutputStream::abandon()
{
    if (finished)
        return;
    finished = true;
    outcome = Result(false, "Write abandoned", 0);
    if (isOpen())
        closeHandle();
    if (!temporaryPath.isNullOrEmpty())
        ::unlink(temporaryPath.cString());
}

void SafeFileOutputStream::close()
{
    const Result result = commit();
    if (!result.ok)
        setStatus(result);
}

Result SafeFileOutputStream::replaceFileContent(const File& target, const String& text)
{
    const int64_t size = text.isNull() ? 0 : text.sizeInBytes(false);
    return replaceFileContent(target, text.isNull() ? "" : text.cString(), size);
}

Result SafeFileOutputStream::replaceFileContent(const File& target, const void* data, int64_t size)
{
    SafeFileOutputStream out(target, 0);
    out.writeBytes(data, size);
    return out.commit();
}
}
