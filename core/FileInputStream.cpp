#include "core/FileInputStream.h"

#include <cerrno>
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

void FileInputStream::open()
{
    if (path.isNullOrEmpty())
    {
        status = Result(false, std::strerror(ENOENT), 0);
        return;
    }
    const int fd = ::open(path.cString(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        status = Result::fromLastError();
        return;
    }
    // Only files can be read: a folder is refused as the system refuses it
    // elsewhere.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    {
        if (S_ISDIR(info.st_mode))
            errno = EISDIR;
        status = Result::fromLastError();
        ::close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fileHandle = fd;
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
