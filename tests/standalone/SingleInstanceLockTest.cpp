// One instance per user: the lock file lives in the user's own folder, so
// only a process holding the same file blocks another start.
#include "standalone/SingleInstanceLock.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Whether a child process (its own record locks) finds the lock held.
SingleInstanceLock::State stateSeenByAnotherProcess(const std::string& path)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return SingleInstanceLock::State::unavailable;
    // Record locks belong to a process and are not inherited through fork, so the child competes
    // for the file as a second program start would. Trying again within this process would not
    // conflict with its own lock.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeFds[0]);
        const SingleInstanceLock lock(path);
        // The state travels through the pipe as a single byte, which is enough for the enum and
        // leaves the exit status unused.
        const char state = static_cast<char>(lock.getState());
        (void)!::write(pipeFds[1], &state, 1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Preset so that a child that ends before writing is reported as unavailable, not as holding
    // or missing the lock.
    char state = static_cast<char>(SingleInstanceLock::State::unavailable);
    (void)!::read(pipeFds[0], &state, 1);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // By now the child has been waited for, so any lock it took is gone and cannot disturb the
    // next check.
    return static_cast<SingleInstanceLock::State>(state);
}
}

TEST(SingleInstanceLock, ASecondProcessOfTheSameUserFindsItHeldUntilTheFirstLetsGo)
{
    const std::string path = PyrixTest::makeTemporaryFolder("lock_same") + "/program.lock";
    {
        // The inner scope sets the lock's lifetime: the destructor at its end lets go, which the
        // check after the block relies on.
        const SingleInstanceLock first(path);
        ASSERT_EQ(first.getState(), SingleInstanceLock::State::acquired);
        EXPECT_EQ(stateSeenByAnotherProcess(path), SingleInstanceLock::State::heldElsewhere);
    }
    EXPECT_EQ(stateSeenByAnotherProcess(path), SingleInstanceLock::State::acquired);
}

TEST(SingleInstanceLock, AnotherUsersFolderDoesNotBlockAndAFolderThatCannotHoldItBlocksNothing)
{
    const std::string mine = PyrixTest::makeTemporaryFolder("lock_mine") + "/program.lock";
    const std::string theirs = PyrixTest::makeTemporaryFolder("lock_theirs") + "/program.lock";
    const SingleInstanceLock first(mine);
    ASSERT_EQ(first.getState(), SingleInstanceLock::State::acquired);
    // The first lock is still held here, so success shows that only the path matters.
    EXPECT_EQ(stateSeenByAnotherProcess(theirs), SingleInstanceLock::State::acquired);
    // A lock file that cannot be created must be told apart from one held elsewhere, since only
    // the latter means another instance is running.
    EXPECT_EQ(SingleInstanceLock("/nonexistent-folder/program.lock").getState(),
              SingleInstanceLock::State::unavailable);
}

TEST(SingleInstanceLock, TheProgramsLockFileLiesBesideItsSettingsFileInTheUsersConfigFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(StandalonePluginWrapper::instanceLockFile().getFullPathName(),
              juce::String(config) + "/VDK Sonavel - Corvane/VDK Sonavel - Corvane.lock");
}
