#include "core/FileOutputStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pyrix
{
FileOutputStream::FileOutputStream(const String& path, int64_t bufferSize) : path(path)
{
    allocateBuffer(bufferSize);
    open();
}

FileOutputStream::FileOutputStream(const String& path, int descriptor, int64_t bufferSize)
    : path(path), fileHandle(descriptor)
{
    allocateBuffer(bufferSize);
}

FileOutputStream::~FileOutputStream()
{
    closeHandle();
    std::free(buffer);
}

void FileOutputStream::allocateBuffer(int64_t size)
{
    if (size > 0)
    {
        buffer = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
        bufferSize = buffer != nullptr ? size : 0;
    }
}

void FileOutputStream::open()
{
    if (path.isNullOrEmpty())
    {
        setStatus(Result(false, std::strerror(ENOENT), 0));
        return;
    }
    const int fd = ::open(path.cString(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        setStatus(Result::fromLastError());
        return;
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0)
    {
        setStatus(Result::fromLastError());
        ::close(fd);
        return;
    }
    fileHandle = fd;
    writePosition = end;
}

bool FileOutputStream::writeCString(const char* text)
{
    return text == nullptr || putText(String(text));
}

bool FileOutputStream::writeBytes(const void* data, int64_t count)
{
    if (count <= 0)
        return true;
    if (bytesBuffered + count < bufferSize)
    {
        std::memcpy(buffer + bytesBuffered, data, static_cast<size_t>(count));
        bytesBuffered += count;
        writePosition += count;
        return true;
    }
    if (!writeBuffer())
        return false;
    if (count >= bufferSize)
    {
        const int64_t written = writeToHandle(data, count);
        writePosition += written;
        return written == count;
    }
    std::memcpy(buffer, data, static_cast<size_t>(count));
    bytesBuffered = count;
    writePosition += count;
    return true;
}

bool FileOutputStream::writeBuffer()
{
    if (bytesBuffered == 0)
        return true;
    if (fileHandle < 0)
    {
        bytesBuffered = 0;
        return false;
    }
    const int64_t pending = bytesBuffered;
    const int64_t written = writeToHandle(buffer, pending);
    bytesBuffered = 0;
    return written == pending;
}

int64_t FileOutputStream::writeToHandle(const void* data, int64_t count)
{
    if (fileHandle < 0)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t n = ::write(fileHandle, bytes + done, static_cast<size_t>(count - done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            setStatus(Result::fromLastError());
            break;
        }
        if (n == 0)
        {
            setStatus(Result(false, std::strerror(EIO), 0));
            break;
        }
        done += n;
    }
    return done;
}

bool FileOutputStream::flush()
{
    bool ok = writeBuffer();
    if (fileHandle >= 0 && ::fsync(fileHandle) != 0)
    {
        setStatus(Result::fromLastError());
        ok = false;
    }
    return ok;
}

bool FileOutputStream::seek(int64_t newPosition)
{
    if (newPosition == writePosition)
        return true;
    writeBuffer();
    if (fileHandle < 0)
        return false;
    const off_t reached = ::lseek(fileHandle, static_cast<off_t>(newPosition), SEEK_SET);
    if (reached < 0)
    {
        setStatus(Result::fromLastError());
        return false;
    }
    writePosition = reached;
    return writePosition == newPosition;
}

bool FileOutputStream::closeHandle()
{
    bool ok = writeBuffer();
    if (fileHandle < 0)
        return ok;
    if (::fsync(fileHandle) != 0)
    {
        setStatus(Result::fromLastError());
        ok = false;
    }
    // A failing close can be the first report of a lost write (NFS, quota).
    if (::close(fileHandle) != 0)
    {
        setStatus(Result::fromLastError());
        ok = false;
    }
    fileHandle = -1;
    return ok;
}

void FileOutputStream::close()
{
    closeHandle();
}

Result FileOutputStream::emptyFile()
{
    seek(0);
    return setEndOfFile();
}

Result FileOutputStream::setEndOfFile()
{
    if (fileHandle < 0)
        return getStatus();
    flush();
    if (::ftruncate(fileHandle, static_cast<off_t>(writePosition)) != 0)
    {
        Result failure = Result::fromLastError();
        setStatus(failure);
        return failure;
    }
    return Result(true, "OK", 0);
}
}
