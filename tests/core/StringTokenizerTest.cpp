/*
 * Cuts short texts at a single character or at a longer text and compares the full token list with
 * the expected one. Each check drains a fresh tokenizer through one helper, so a lost, extra or
 * misplaced token shows up as a list mismatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringTokenizer.h"

using Pyrix::String;
using Pyrix::StringTokenizer;

namespace
{
std::vector<std::string> tokens(StringTokenizer tokenizer)
{
    std::vector<std::string> result;
    while (tokenizer.hasMoreTokens())
        result.push_back(tokenizer.nextToken().toStdString());
    return result;
}

using Tokens = std::vector<std::string>;
}

TEST(StringTokenizer, SplitsAtACharacter)
{
    struct Case
    {
        const char* text;
        Tokens expected;
    };
    // With delimiters dropped, neighbouring and outer ones yield no empty tokens: "..1..2.." gives
    // just 1 and 2, and "..." gives nothing.
    const Case cases[] = {
        {"2.0.3", {"2", "0", "3"}}, {"..1..2..", {"1", "2"}}, {"", {}}, {"...", {}}, {"7", {"7"}}, {"é.€", {"é", "€"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(StringTokenizer(String(c.text), '.', false)), c.expected) << c.text;
}

TEST(StringTokenizer, ReturnsDelimitersAsTokens)
{
    EXPECT_EQ(tokens(StringTokenizer(String("1.2"), '.', true)), (Tokens{"1", ".", "2"}));
    EXPECT_EQ(tokens(StringTokenizer(String(".1..2"), '.', true)), (Tokens{".", "1", ".", ".", "2"}));
}

TEST(StringTokenizer, SplitsAtAText)
{
    const String twoBackslashes("\\\\");
    EXPECT_EQ(tokens(StringTokenizer(String("a\\\\b"), twoBackslashes, true)), (Tokens{"a", "\\\\", "b"}));
    EXPECT_EQ(tokens(StringTokenizer(String("\\\\a"), twoBackslashes, true)), (Tokens{"\\\\", "a"}));
    // The four backslashes between a and b are two delimiters in a row and leave no empty token.
    EXPECT_EQ(tokens(StringTokenizer(String("\\\\a\\\\\\\\b\\\\"), twoBackslashes, false)), (Tokens{"a", "b"}));
    EXPECT_EQ(tokens(StringTokenizer(String("x--y"), String("--"), false)), (Tokens{"x", "y"}));
}

TEST(StringTokenizer, NullTextOrDelimiter)
{
    EXPECT_EQ(tokens(StringTokenizer(String(), '.', false)), Tokens{});
    // A null delimiter matches nowhere, so the text comes back whole.
    EXPECT_EQ(tokens(StringTokenizer(String("a.b"), String(), false)), Tokens{"a.b"});
}
