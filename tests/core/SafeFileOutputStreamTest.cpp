#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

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
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

class SafeFileOutputStreamTest : public ::testing::Test
{
protected:
    std::string folder = PyrixTest::makeTemporaryFolder("safe");
    std::string target = folder + "/User.bank";
    File targetFile() const { return File(target.c_str()); }
};
}

TEST_F(SafeFileOutputStreamTest, CommitReplacesTheWholeContent)
{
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
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, CreatesAMissingFileAndCloseCommits)
{
    {
        SafeFileOutputStream out(targetFile());
        out << "new";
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
        out << std::string(50000, 'x').c_str();
    }
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, FailingWriteLeavesTheOldFileIntact)
{
    const std::string old = "{ \"programs\" : [ 1, 2, 3 ] }";
    writeFile(target, old);
    Result r(true, "OK", 0);
    {
        PyrixTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active);
        SafeFileOutputStream out(targetFile());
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
    EXPECT_EQ(entryCount(folder), 1);
}

TEST_F(SafeFileOutputStreamTest, MissingFolderFailsAtOnce)
{
    SafeFileOutputStream out(File((folder + "/no/such/folder/x.bank").c_str()));
    EXPECT_FALSE(out.getStatus().ok);
    EXPECT_FALSE(out.writeBytes(std::string(20000, 'a').data(), 20000));
    const Result r = out.commit();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(std::filesystem::exists(folder + "/no"));
}

TEST_F(SafeFileOutputStreamTest, ReplacementKeepsThePermissions)
{
    writeFile(target, "a");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(targetFile(), String("b\nc")).ok);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The one-call form writes the bytes as they are.
    EXPECT_EQ(readFile(target), "b\nc");
}

TEST_F(SafeFileOutputStreamTest, CommitAnswersOnlyOnce)
{
    SafeFileOutputStream out(targetFile());
    out << "first";
    EXPECT_TRUE(out.commit().ok);
    out << "late";
    EXPECT_TRUE(out.commit().ok);
    EXPECT_EQ(readFile(target), "first");
}
