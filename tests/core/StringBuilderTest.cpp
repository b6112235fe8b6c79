/*
 * Checks how StringBuilder grows its buffer and keeps the text terminated by a zero byte. Appends
 * raise the capacity from 128 in steps of 127, and toString can be called between appends without
 * ending the builder's use.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/StringBuilder.h"

using Pyrix::String;
using Pyrix::StringBuilder;

TEST(StringBuilder, EmptyBuilderYieldsTheEmptyString)
{
    StringBuilder builder;
    const String text = builder.toString();
    EXPECT_FALSE(text.isNull());
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(builder.capacity(), 128);
    EXPECT_EQ(builder.length(), 0);
}

TEST(StringBuilder, SmallAppendsGrowTheCapacityStepByStep)
{
    StringBuilder builder;
    for (int i = 0; i < 200; ++i)
        builder.append("x");
    // 128 + 127 = 255 is the first step that holds 200 bytes and the terminator.
    EXPECT_EQ(builder.capacity(), 255);
    EXPECT_EQ(builder.length(), 200);
    for (int i = 0; i < 300; ++i)
        builder.append("y");
    // 500 bytes need two more steps: 255, 382, 509.
    EXPECT_EQ(builder.capacity(), 509);
    EXPECT_EQ(builder.toString().length(), 500);
}

TEST(StringBuilder, ALargeAppendJumpsToTheFirstSizeThatFits)
{
    StringBuilder builder;
    const std::string piece(1000, 'a');
    builder.append(piece.c_str());
    // 128 + 7 * 127 = 1017; the step before, 890, is too small for 1000.
    EXPECT_EQ(builder.capacity(), 1017);
    EXPECT_EQ(builder.length(), 1000);
    EXPECT_EQ(builder.toString().toStdString(), piece);
}

TEST(StringBuilder, CapacityBoundaries)
{
    StringBuilder builder;
    builder.ensureCapacity(127);
    EXPECT_EQ(builder.capacity(), 128);
    // 128 bytes of text would leave no room for the terminator, so the capacity moves on to 255.
    builder.ensureCapacity(128);
    EXPECT_EQ(builder.capacity(), 255);
}

TEST(StringBuilder, AppendsChainAndKeepTheTextTerminated)
{
    StringBuilder builder;
    builder.append("{\"a\": ").append(String("é")).append(String("")).append("").append(String());
    // The number is the offset to start from, so yz is added. The empty and null strings before it
    // added nothing.
    builder.append("xyz", 1);
    EXPECT_STREQ(builder.bytes(), "{\"a\": éyz");
    EXPECT_EQ(builder.toString().length(), 9);
    // The builder stays usable after toString.
    builder.append("}");
    EXPECT_STREQ(builder.toString().cString(), "{\"a\": éyz}");
}

TEST(StringBuilder, TheZeroFillTerminatesAfterEveryGrowth)
{
    StringBuilder builder;
    std::string expected;
    for (int i = 0; i < 100; ++i)
    {
        const std::string piece(static_cast<size_t>(i % 17 + 1), static_cast<char>('a' + i % 26));
        builder.append(piece.c_str());
        expected += piece;
        ASSERT_EQ(std::string(builder.bytes()), expected);
        // Strictly greater, because the terminating zero needs a byte of its own.
        ASSERT_GT(builder.capacity(), builder.length());
    }
}
