#pragma once

#include <string>

namespace Pyrix::online
{
// An advisory lock between processes (flock) on a small file beside the
// report database, created 0600 when missing and left in place. Processes
// that share the database take turns with it for work that SQLite's own
// locks should not be held across. The lock belongs to this object's open
// file: it is released when the object is destroyed (or the process ends),
// and two objects in one process exclude each other too.
class FileLock
{
public:
    // Opens (creating when missing) the lock file; takes no lock yet.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock when nobody holds it; false at once otherwise, and
    // when the lock file could not be opened.
    bool tryLock() noexcept;
    // Takes the lock, waiting at most timeoutMs for its holder to give it up.
    bool lockWithin(int timeoutMs) noexcept;
    bool isLocked() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;
};
}
