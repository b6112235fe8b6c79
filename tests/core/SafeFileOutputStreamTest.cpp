/*
 * Tests a stream that writes to a temporary file beside the target and puts it in the target's
 * place on commit. Each test works in a temporary folder, then checks three things: the reported
 * result, the target's content, and the number of entries in the folder, which reveals a temporary
 * left behind. Failures are provoked with a file size limit, a folder in the way, a missing folder
 * and a killed process. Symbolic links must stay links while the file they lead to is replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/File.h"
#include "core/SafeFileOutputStream.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

using namespace Pyrix;
using PyrixTest::readFile;
using PyrixTest::writeFile;

namespace
{
// The names in a folder, to see that no temporary file is left behind.
int entryCount(const std::string& folder)
{
    int n = 0;
    // Counts direct entries only, so a subfolder is one entry whatever it holds.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

class SafeFileOutputStreamTest : public ::testing::Test
{
protected:
    // Must stay declared before target, whose initial value is built from it.
    std::string folder = PyrixTest::makeTemporaryFolder("safe");
    std::string target = folder + "/User.bank";
    File targetFile() const { return File(target.c_str()); }
};
}

TEST_F(SafeFileOutputStreamTest, CommitReplacesTheWholeContent)
{
    // Longer than the new text, so writing over it in place would leave a visible tail.
    writeFile(target, "old content that is longer than the new one");
    {
        SafeFileOutputStream out(targetFile());
        ASSERT_TRUE(out.getStatus().ok);
        out << "{ \"name\" : \"User\" }";
        // Nothing changes until the commit.
        EXPECT_EQ(readFile(target), "old content that is longer than the new one");
        const Result r = out.commit();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message.toStdString(), "OK");
    }
    EXPECT_EQ(readFile(target), "{ \"name\" : \"User\" }");
    // Only the target is left; the temporary has taken its place.
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, CreatesAMissingFileAndCloseCommits)
{
    {
        SafeFileOutputStream out(targetFile());
        out << "new";
        // Closing commits too, without a separate call; the status afterwards tells whether it
        // worked.
        out.close();
        EXPECT_TRUE(out.getStatus().ok);
    }
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, WithoutCommitTheTargetStaysAsItWas)
{
    writeFile(target, "keep me");
    {
        SafeFileOutputStream out(targetFile());
        // Destroying the stream without commit must discard these 50000 bytes and their temporary.
        out << std::string(50000, 'x').c_str();
    }
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, FailingWriteLeavesTheOldFileIntact)
{
    const std::string old = "{ \"programs\" : [ 1, 2, 3 ] }";
    writeFile(target, old);
    // Starts as a success, so the failure seen later can only come from the commit.
    Result r(true, "OK", 0);
    {
        PyrixTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active);
        SafeFileOutputStream out(targetFile());
        // 100 writes of 1000 bytes make 100000, far past the limit of 4096. The results of the
        // single writes are ignored here; the commit must still report the failure.
        for (int i = 0; i < 100; ++i)
            out << std::string(1000, 'y').c_str();
        r = out.commit();
    }
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isNullOrEmpty());
    EXPECT_NE(r.message.toStdString(), "OK");
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(entryCount(folder), 1);

    // The one-call form fails the same way.
    {
        // 100 bytes against a limit of 10.
        PyrixTest::FileSizeLimit limit(10);
        r = SafeFileOutputStream::replaceFileContent(targetFile(), String(std::string(100, 'z')));
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, FailingRenameLeavesTheTargetAndNoTemporary)
{
    // A non-empty folder at the target's path cannot be replaced by a file.
    std::filesystem::create_directories(target + "/inside");
    const Result r = SafeFileOutputStream::replaceFileContent(targetFile(), String("text"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isNullOrEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
    // The one entry is the folder standing at the target's path.
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, MissingFolderFailsAtOnce)
{
    SafeFileOutputStream out(File((folder + "/no/such/folder/x.bank").c_str()));
    EXPECT_FALSE(out.getStatus().ok);
    // The constructor has already failed, so writes are refused and the later commit fails as
    // well.
    EXPECT_FALSE(out.writeBytes(std::string(20000, 'a').data(), 20000));
    const Result r = out.commit();
    EXPECT_FALSE(r.ok);
    // Missing parent folders are not created along the way.
    EXPECT_FALSE(std::filesystem::exists(folder + "/no"));
}

TEST_F(SafeFileOutputStreamTest, ReplacementKeepsThePermissions)
{
    writeFile(target, "a");
    ::chmod(target.c_str(), 0640);
    // The target becomes a different file, so the mode 0640 set above has to be carried over to
    // it.
    ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(targetFile(), String("b\nc")).ok);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The one-call form writes the bytes as they are.
    EXPECT_EQ(readFile(target), "b\nc");
}

TEST_F(SafeFileOutputStreamTest, CommitAnswersOnlyOnce)
{
    SafeFileOutputStream out(targetFile());
    out << "first";
    EXPECT_TRUE(out.commit().ok);
    // Text written after the commit goes nowhere, and the second commit answers success without
    // touching the file again.
    out << "late";
    EXPECT_TRUE(out.commit().ok);
    EXPECT_EQ(readFile(target), "first");
}

TEST_F(SafeFileOutputStreamTest, TemporaryOfAKilledWriterIsRemovedByTheNextWrite)
{
    writeFile(target, "old");
    // The child dies by SIGKILL, so no destructor runs and its temporary stays on disk.
    const pid_t child = ::fork();
    if (child == 0)
    {
        SafeFileOutputStream out(targetFile());
        out << std::string(100000, 'x');
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    // A killed child keeps its process id until it is waited for. Reaping it here, before the next
    // write, makes the id in the file name that of a process which no longer exists.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child's temporary file, "User.bank.tmp-<its id>-<counter>".
    std::string stale;
    const std::string prefix = "User.bank.tmp-" + std::to_string(child) + "-";
    // Searching backwards from position 0 finds the prefix only at the very start of a name.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            stale = e.path().string();
    ASSERT_FALSE(stale.empty());
    EXPECT_EQ(readFile(target), "old");

    // Kept: a write of this process still in progress, a sibling of another
    // file, a name of another pattern.
    SafeFileOutputStream inProgress(targetFile());
    inProgress << "second";
    // Carries the dead child's id but another target's name, so the id alone must not lead to
    // removal.
    const std::string other = folder + "/Other.bank.tmp-" + std::to_string(child) + "-0";
    const std::string notes = target + ".tmp-notes";
    writeFile(other, "x");
    writeFile(notes, "x");
    // The target, the child's temporary, the one in progress, and the two files just written.
    ASSERT_EQ(entryCount(folder), 5);

    ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(targetFile(), String("new")).ok);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(notes));
    // Only the child's temporary is gone.
    EXPECT_EQ(entryCount(folder), 4);
    EXPECT_TRUE(inProgress.commit().ok);
    // The stream opened earlier commits later, and the later commit decides the content.
    EXPECT_EQ(readFile(target), "second");
}

TEST_F(SafeFileOutputStreamTest, ASymbolicLinkStaysALinkToTheReplacedFile)
{
    namespace fs = std::filesystem;
    // The real file lives in a folder of its own, so replacing it can be told apart from replacing
    // a link.
    const std::string store = folder + "/store";
    fs::create_directories(store);
    writeFile(store + "/Real.bank", "old");
    ::chmod((store + "/Real.bank").c_str(), 0640);
    struct Case
    {
        const char* what;
        std::string link;
        std::string pointsTo;
    };
    // Relative targets count from the folder that holds the link. Chain.bank takes two steps: to
    // User.bank, itself a link, and from there to store/Real.bank.
    const Case cases[] = {{"relative link", target, "store/Real.bank"},
                          {"absolute link", folder + "/Absolute.bank", store + "/Real.bank"},
                          {"link to a link", folder + "/Chain.bank", "User.bank"}};
    for (const Case& c : cases)
        fs::create_symlink(c.pointsTo, c.link);
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New text in each round, so that content from the previous link cannot pass for this
        // one's.
        const std::string content = "content " + std::to_string(++round);
        ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(File(c.link.c_str()), String(content)).ok);
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.pointsTo);
        // Reads the real file by its own path, which shows that the write went through the link.
        EXPECT_EQ(readFile(store + "/Real.bank"), content);
        struct stat info;
        ASSERT_EQ(::stat((store + "/Real.bank").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(entryCount(folder), 4); // the three links and the store
        // No temporary may stay beside the real file either.
        EXPECT_EQ(entryCount(store), 1);
    }

    // A link pointing nowhere names the file to create.
    fs::create_symlink("store/New.bank", folder + "/Dangling.bank");
    // The file is missing but its folder exists, so the write creates New.bank there and keeps the
    // link.
    ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(File((folder + "/Dangling.bank").c_str()), String("n")).ok);
    EXPECT_TRUE(fs::is_symlink(folder + "/Dangling.bank"));
    EXPECT_EQ(readFile(store + "/New.bank"), "n");

    // Links in a loop: refused, nothing written.
    fs::create_symlink("Loop2.bank", folder + "/Loop1.bank");
    fs::create_symlink("Loop1.bank", folder + "/Loop2.bank");
    const Result r = SafeFileOutputStream::replaceFileContent(File((folder + "/Loop1.bank").c_str()), String("x"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(fs::is_symlink(folder + "/Loop1.bank"));
    // The store and six links: User, Absolute, Chain, Dangling, Loop1 and Loop2.
    EXPECT_EQ(entryCount(folder), 7);
    // Real.bank and New.bank.
    EXPECT_EQ(entryCount(store), 2);
}
