/*
 * Checks conversion between text and numbers under a process locale that writes decimals with a
 * comma. The fixture installs that locale around each test and proves it is in effect, so a
 * conversion that followed the locale would give a wrong value or text. Parsing, validation of
 * whole texts and printf-style formatting are covered, together with the limits of each.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <locale>
#include <string>

#include "core/NumberText.h"

namespace
{
// Runs every test with a comma-decimal process locale (C and C++), as a host
// may set one; the number text must not follow it.
class NumberText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so a missing locale cannot
        // let a test pass without proving anything.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale must be installed";
        // Setting a named C++ global locale also sets the C one; the previous object is kept for
        // TearDown.
        previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
        // Prints 1.5 through the plain C library to see that a comma really comes out.
        char probe[32];
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the comma-decimal locale is not in effect";
    }

    void TearDown() override
    {
        std::locale::global(previousGlobal);
        // Comes last, because restoring the C++ global locale may itself change the C locale.
        std::setlocale(LC_ALL, "C");
    }

    std::locale previousGlobal;
};
}

TEST_F(NumberText, ParseIntReadsTheLeadingNumber)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit: "3.9"
    // and "1,5" end at the separator, giving 3 and 1. Without any digit the answer is 0, and
    // values beyond 32 bits stop at the nearest limit.
    const Case cases[] = {
        {"-42", -42},
        {"abc", 0},
        {"  17 apples", 17},
        {"12abc", 12},
        {" 7", 7},
        {"3.9", 3},
        {"", 0},
        {"+5", 5},
        {"-", 0},
        {"2147483647", 2147483647},
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"1,5", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pyrix::parseInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(NumberText, ParseDoubleUsesThePointAsDecimalSeparator)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // A comma ends the number, so "2,5" gives 2.0 and ",5", which starts with one, gives 0.0.
    const Case cases[] = {
        {"1.5e2", 150.0}, {",5", 0.0},  {"2.5", 2.5}, {"2,5", 2.0},    {"-0.25xyz", -0.25},
        {"  120", 120.0}, {"abc", 0.0}, {"", 0.0},    {"1e-3", 0.001}, {".5", 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pyrix::parseDouble(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(NumberText, ParseFloatGivesTheNearestFloat)
{
    EXPECT_EQ(Pyrix::parseFloat("0.1"), 0.1f);
    EXPECT_EQ(Pyrix::parseFloat("-3.75"), -3.75f);
    EXPECT_EQ(Pyrix::parseFloat("nope"), 0.0f);
}

TEST_F(NumberText, OutOfRangeMagnitudesStayFinite)
{
    // 1e400 is beyond the range of a double; the answer must be a large finite value, not
    // infinity.
    const double big = Pyrix::parseDouble("1e400");
    EXPECT_TRUE(std::isfinite(big));
    EXPECT_GT(big, 1e300);
    // 1e50 fits a double but not a float, so the narrowing must be limited too.
    EXPECT_TRUE(std::isfinite(Pyrix::parseFloat("1e50")));
}

TEST_F(NumberText, IsDoubleTextAcceptsOnlyOneWholeNumber)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Blanks are accepted before the number but not after it: " 2" passes, "2 " fails.
    const Case cases[] = {
        {"120", true},    {"-0.5", true},  {"1e3", true}, {" 2", true},     {"0.75", true},
        {"120 ", false},  {"2 ", false},   {"", false},   {"12abc", false}, {"abc", false},
        {"1.2.3", false}, {"0,75", false}, {"-", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pyrix::isDoubleText(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(NumberText, IsDoubleTextWithLengthLooksOnlyAtThoseBytes)
{
    // Three bytes show only "120"; a fourth adds the "a" and spoils it, and zero bytes are no
    // number.
    EXPECT_TRUE(Pyrix::isDoubleText("120abc", 3));
    EXPECT_FALSE(Pyrix::isDoubleText("120abc", 4));
    EXPECT_FALSE(Pyrix::isDoubleText("120", 0));
}

TEST_F(NumberText, FormatIntoPrintsWithThePointAndCountsBytes)
{
    char buffer[64] = {};
    // The count leaves out the terminating zero: "0.500000" has 8 characters.
    EXPECT_EQ(Pyrix::formatInto(buffer, "%f", 0.5), 8);
    EXPECT_STREQ(buffer, "0.500000");
    EXPECT_EQ(Pyrix::formatInto(buffer, "%.3f dB", -2.5), 9);
    EXPECT_STREQ(buffer, "-2.500 dB");
    EXPECT_EQ(Pyrix::formatInto(buffer, "%i", 1234567), 7);
    EXPECT_STREQ(buffer, "1234567");
    // Measures without a buffer: "1234.50" takes 7 characters.
    EXPECT_EQ(Pyrix::formattedLength("%.2f", 1234.5), 7);
}

TEST_F(NumberText, FormatIntoReportsAFailedConversion)
{
    // A character the classic locale cannot encode fails the conversion.
    char buffer[16] = {};
    EXPECT_EQ(Pyrix::formatInto(buffer, "%lc", static_cast<wint_t>(0x20AC)), -1);
    // Measuring reports the same -1, so the result has to be checked before it is used as a size.
    EXPECT_EQ(Pyrix::formattedLength("%lc", static_cast<wint_t>(0x20AC)), -1);
}

TEST_F(NumberText, TheCallersLocaleIsRestoredAfterFormatting)
{
    char buffer[32] = {};
    Pyrix::formatInto(buffer, "%.1f", 1.5);
    // Calls the C library directly; the comma shows that formatInto left the process locale as it
    // found it.
    std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5");
}
