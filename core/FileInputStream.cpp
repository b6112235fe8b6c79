#include "core/FileInputStream.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pyrix
{
FileInputStream::FileInputStream(const String& path) : path(path), status(true, "OK", 0)
{
    open();
}

FileInputStream::~FileInputStream()
{
    close();
}

namespace
{
// Why an entry that is not a regular file cannot be read; null for a
// regular file.
const char* refusalOf(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return nullptr;
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(info.st_mode))
        return "Not a regular file: a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "Not a regular file: a device";
    if (S_ISSOCK(info.st_mode))
        return "Not a regular file: a socket";
    return "Not a regular file";
}
}

void FileInputStream::open()
{
    if (path.isNullOrEmpty())
    {
        status = Result(false, std::strerror(ENOENT), 0);
        return;
    }
    // Refused before the open, since opening a device can act on it; checked
    // again on the open descriptor, in case the entry was swapped in between.
    // O_NONBLOCK: even that open never waits for a FIFO's writer.
    struct stat info;
    if (::stat(path.cString(), &info) != 0)
    {
        status = Result::fromLastError();
        return;
    }
    if (const char* refusal = refusalOf(info))
    {
        status = Result(false, refusal, 0);
        return;
    }
    const int fd = ::open(path.cString(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        status = Result::fromLastError();
        return;
    }
    if (::fstat(fd, &info) != 0)
    {
        status = Result::fromLastError();
        ::close(fd);
        return;
    }
    if (const char* refusal = refusalOf(info))
    {
        status = Result(false, refusal, 0);
        ::close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fileHandle = fd;
}

Result FileInputStream::readTextFile(const String& path, int64_t maximumSize, String& text)
{
    text = String("");
    FileInputStream in(path);
    if (!in.isOpen())
        return in.getStatus();
    const int64_t size = in.totalSize();
    if (size > maximumSize)
    {
        char message[128];
        std::snprintf(message, sizeof message, "File too large: %" PRId64 " bytes, at most %" PRId64, size,
                      maximumSize);
        return Result(false, message, 0);
    }
    String read = in.readText(static_cast<uint64_t>(size));
    if (!in.getStatus().ok)
        return in.getStatus();
    text = read;
    return Result(true, "OK", 0);
}

void FileInputStream::close()
{
    if (fileHandle >= 0)
        ::close(fileHandle);
    fileHandle = -1;
}

int FileInputStream::readBytes(void* destination, int count)
{
    if (fileHandle < 0 || count <= 0)
        return 0;
    if (seekPending)
    {
        if (::lseek(fileHandle, static_cast<off_t>(readPosition), SEEK_SET) < 0)
            return 0; // tried again on the next read
        seekPending = false;
    }
    char* bytes = static_cast<char*>(destination);
    int done = 0;
    while (done < count)
    {
        const ssize_t n = ::read(fileHandle, bytes + done, static_cast<size_t>(count - done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            status = Result::fromLastError();
            break;
        }
        if (n == 0)
            break;
        done += static_cast<int>(n);
    }
    readPosition += done;
    return done;
}

bool FileInputStream::seek(int64_t newPosition)
{
    if (newPosition == readPosition)
        return true;
    const int64_t size = totalSize();
    const int64_t clamped = newPosition < 0 ? 0 : (newPosition > size ? size : newPosition);
    if (clamped != readPosition)
    {
        readPosition = clamped;
        seekPending = true;
    }
    return true;
}

bool FileInputStream::atEnd()
{
    return readPosition >= totalSize();
}

int64_t FileInputStream::totalSize()
{
    struct stat info;
    if (fileHandle < 0 || ::fstat(fileHandle, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}
}
