/*
 * Opens the file once and keeps the descriptor until destruction, because the lock hangs on it;
 * lockWithin just repeats tryLock with short sleeps.
 */
#include "online/reports/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Pyrix::online
{
namespace
{
constexpr int pollIntervalMs = 10;
}

FileLock::FileLock(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
{}

FileLock::~FileLock()
{
    if (fd >= 0)
        ::close(fd); // releases the lock
}

bool FileLock::tryLock() noexcept
{
    if (!locked && fd >= 0)
        locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    return locked;
}

bool FileLock::lockWithin(int timeoutMs) noexcept
{
    // The attempt comes before the time check, so a timeout of 0 still tries once.
    for (int waited = 0; !tryLock() && fd >= 0 && waited < timeoutMs; waited += pollIntervalMs)
        ::usleep(pollIntervalMs * 1000);
    return locked;
}
}
