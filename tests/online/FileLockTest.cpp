/*
 * Checks that a FileLock path has one holder at a time, between processes by way of a forked child
 * and between two objects of one process, and that it is free again once the holder is destroyed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "online/reports/FileLock.h"
#include "support/TestEnvironment.h"

using Pyrix::online::FileLock;

namespace
{
// Whether a process of its own can take the lock at path right now.
bool anotherProcessGetsTheLock(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child ends with _exit, so the test program's exit handlers, copied by the fork, do
        // not run twice. Its lock ends with it, which leaves the path free after the probe.
        FileLock lock(path);
        ::_exit(lock.tryLock() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}

TEST(FileLock, OneHolderAtATimeAcrossProcessesAndWithinOneUntilTheHolderIsGone)
{
    const std::string path = PyrixTest::makeTemporaryFolder("file-lock") + "/x.lock";
    {
        FileLock first(path);
        EXPECT_FALSE(first.isLocked());
        EXPECT_TRUE(anotherProcessGetsTheLock(path));
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.tryLock()); // taking it again keeps it
        EXPECT_FALSE(anotherProcessGetsTheLock(path));

        // Not implied by the check between processes: POSIX record locks, for one, belong to the
        // process and would let a second object in.
        FileLock second(path);
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.lockWithin(50));
        EXPECT_FALSE(second.isLocked());
    }
    struct stat info
    {};
    // The lock file stays on disk after its holder is gone; only the lock itself is released.
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(anotherProcessGetsTheLock(path));
    FileLock again(path);
    EXPECT_TRUE(again.lockWithin(50));
}

TEST(FileLock, AnUnopenableLockFileIsNeverTaken)
{
    // The parent folders are missing, so the file cannot be created, and waiting must end in false
    // as well.
    FileLock lock(PyrixTest::makeTemporaryFolder("file-lock-missing") + "/no/such/folder/x.lock");
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(lock.lockWithin(30));
}
