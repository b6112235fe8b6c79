/*
 * Opens a file and tries once, without waiting, to write-lock it; after construction the
 * descriptor is open exactly when the lock was acquired.
 */
#include "standalone/SingleInstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const std::string& lockFilePath)
{
    descriptor = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(descriptor, F_SETLK, &lock) == 0)
    {
        state = State::acquired;
        return;
    }
    // errno is read before close, which may overwrite it.
    state = (errno == EACCES || errno == EAGAIN) ? State::heldElsewhere : State::unavailable;
    ::close(descriptor);
    descriptor = -1;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}
