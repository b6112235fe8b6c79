#include "core/SafeFileOutputStream.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Pyrix
{
namespace
{
std::atomic<unsigned> temporaryCounter{0};
}

SafeFileOutputStream::Temporary SafeFileOutputStream::createTemporarySibling(const File& target)
{
    const String& targetPath = target.getPath();
    if (targetPath.isNullOrEmpty() || targetPath == String("/"))
    {
        errno = ENOENT;
        return {String(), -1};
    }
    // A name in the same folder, so the final rename stays on one file system
    // and is atomic. O_EXCL: never reuse a file someone else made.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()),
                      temporaryCounter.fetch_add(1, std::memory_order_relaxed));
        String candidate = targetPath.concat(suffix);
        const int fd = ::open(candidate.cString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            struct stat old;
            if (::stat(targetPath.cString(), &old) == 0 && S_ISREG(old.st_mode))
                (void)::fchmod(fd, old.st_mode & 07777);
            return {candidate, fd};
        }
        if (errno != EEXIST)
            return {String(), -1};
    }
    return {String(), -1};
}

SafeFileOutputStream::SafeFileOutputStream(const File& target, int64_t bufferSize)
    : SafeFileOutputStream(target, createTemporarySibling(target), bufferSize)
{
}

SafeFileOutputStream::SafeFileOutputStream(const File& target, const Temporary& temporary, int64_t bufferSize)
    : FileOutputStream(temporary.path, temporary.descriptor, bufferSize),
      target(target),
      temporaryPath(temporary.path),
      outcome(true, "OK", 0)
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
    if (::rename(temporaryPath.cString(), target.getPath().cString()) != 0)
    {
        outcome = Result::fromLastError();
        setStatus(outcome);
        ::unlink(temporaryPath.cString());
        return outcome;
    }
    // Make the rename itself durable; the content is already in place, so a
    // failure here is not a failure of the replacement.
    const String folder = target.parent().getPath();
    const int dir = ::open(folder.cString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        (void)::fsync(dir);
        ::close(dir);
    }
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
