/*
 * Tests a small outcome value made of a success flag, a message and a code: how it copies, and how
 * it is built from errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/Result.h"

using Pyrix::Result;
using Pyrix::String;

TEST(Result, CopiesShareTheMessage)
{
    const Result ok(true, String("OK"), 0);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.code, 0);
    EXPECT_STREQ(ok.message.cString(), "OK");

    Result copy = ok;
    EXPECT_EQ(copy.message.getBuffer(), ok.message.getBuffer());
    Result& alias = copy;
    // Assigns the object to itself through a reference; the shared message must survive.
    copy = alias;
    EXPECT_TRUE(copy.ok);
    EXPECT_STREQ(copy.message.cString(), "OK");

    Result failure(false, String("Could not open"), 0);
    failure = ok;
    EXPECT_TRUE(failure.ok);
    EXPECT_STREQ(failure.message.cString(), "OK");
}

TEST(Result, FromLastErrorAfterAFailedOpen)
{
    // Cleared first, since successful calls do not reset errno.
    errno = 0;
    const int fd = ::open("/nonexistent-folder-for-a-test/missing.file", O_RDONLY);
    ASSERT_EQ(fd, -1);
    // Has to follow the failed call directly, before another library call can change errno.
    const Result result = Result::fromLastError();
    EXPECT_FALSE(result.ok);
    // The error shows in the flag and the text; the code stays 0 even for a failure.
    EXPECT_EQ(result.code, 0);
    EXPECT_STREQ(result.message.cString(), "No such file or directory");
}

TEST(Result, FromLastErrorWithoutAnError)
{
    errno = 0;
    const Result result = Result::fromLastError();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.code, 0);
    EXPECT_STREQ(result.message.cString(), "OK");
}
