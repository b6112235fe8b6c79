/*
 * Checks the reference-counted text buffer: building it from numbers, code points and UTF-8,
 * cutting ranges out of it, comparing it and borrowing foreign bytes. The number tests run tables
 * of a value, a format and the expected text, including formats that do not suit the value.
 * Positions are code points while the copied ranges and pointers are in bytes, so the texts mix
 * characters of one to four bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/CharPointer.h"
#include "core/String.h"

using Pyrix::CharPointer;
using Pyrix::String;

namespace
{
std::string textOf(CharPointer<0>* buffer)
{
    // Hold the new buffer in a string so it is released.
    const String holder(buffer);
    // The return value is a copy, completed before the holder is destroyed and lets go of the
    // buffer.
    return holder.cString();
}
}

TEST(CharPointer, IntegerFormatsReadTheValueAtItsWidth)
{
    struct Case
    {
        int64_t value;
        const char* format;
        const char* expected;
    };
    // The value arrives as 64 bits whatever the format says. A conversion that fits an integer is
    // honoured; one that would read another type or further arguments falls back to the plain
    // decimal number.
    const Case cases[] = {
        {42, "%i", "42"},
        {-7, "%d", "-7"},
        {5, "Cab %i", "Cab 5"},
        {-1, "%x", "ffffffff"},             // an int keeps its 32 bits
        {3000000000LL, "%u", "3000000000"}, // an unsigned int
        {5000000000LL, "%i", "5000000000"}, // wider than 32 bits: no bits lost
        {-5000000000LL, "%d", "-5000000000"},
        {5000000000LL, "%li", "5000000000"},
        {5000000000LL, "%08llx", "12a05f200"},
        {1099511627776LL, "%X", "10000000000"},
        {12, "%03i", "012"},
        {65, "%c", "A"},
        {7, "%s", "7"},       // never read as a text
        {7, "%f", "7"},       // nor as a double
        {7, "%*i", "7"},      // nor with a width argument
        {7, "%i of %i", "7"}, // nor with a second conversion
        {7, "100%%", "100%"}, // plain text
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(CharPointer<0>::fromInteger(c.value, c.format)), c.expected) << c.format << " " << c.value;
}

TEST(CharPointer, StringIntegerConstructorsWidenTheirValues)
{
    EXPECT_STREQ(String(-12, "%i").cString(), "-12");
    // This value is above the signed 32-bit maximum, so it has to be widened as unsigned; going
    // through a signed int would turn it negative.
    EXPECT_STREQ(String(4000000000u, "%u").cString(), "4000000000");
    EXPECT_STREQ(String(127u, "%u").cString(), "127");
    EXPECT_STREQ(String(-6000000000L, "%i").cString(), "-6000000000");
    EXPECT_STREQ(String(6000000000L, "%ld").cString(), "6000000000");
}

TEST(CharPointer, DoubleFormats)
{
    struct Case
    {
        double value;
        const char* format;
        const char* expected;
    };
    // Zero of either sign prints as a bare "0" whatever the format. The value -1.25 lies exactly
    // between two one-digit results and rounds to the even digit, giving -1.2.
    const Case cases[] = {
        {2.5, "%.3f", "2.500"},   {0.5, "%f", "0.500000"},       {0.0, "%.3f", "0"},     {-0.0, "%.3f", "0"},
        {0.0, "%e", "0"},         {-1.25, "%.1f dB", "-1.2 dB"}, {1500.0, "%g", "1500"}, {2.5, "%Lf", "2.500000"},
        {2.5, "%lf", "2.500000"}, {2.5, "%i", "2.500000"}, // a double is never read as an integer
        {2.5, "%s", "2.500000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(CharPointer<0>::fromDouble(c.value, c.format)), c.expected) << c.format << " " << c.value;
    // NaN must not be caught by the shortcut for zero.
    EXPECT_NE(textOf(CharPointer<0>::fromDouble(std::nan(""), "%f")), "0");
}

TEST(CharPointer, FromCodePointEncodesTheByteValue)
{
    EXPECT_EQ(textOf(CharPointer<0>::fromCodePoint('.')), ".");
    // 0xE9 needs two bytes in UTF-8: its top bits give 0xC3 and its low six bits 0xA9.
    EXPECT_EQ(textOf(CharPointer<0>::fromCodePoint(0xE9)), "\xC3\xA9");
}

TEST(CharPointer, FromUtf8StartsAtTheGivenCodePoint)
{
    EXPECT_EQ(textOf(CharPointer<0>::fromUtf8("aé€b", 2)), "€b");
    // A start at the end of the four code points gives an empty text.
    EXPECT_EQ(textOf(CharPointer<0>::fromUtf8("aé€b", 4)), "");
}

TEST(CharPointer, SubrangesCopyBytes)
{
    const String s("aé€😀");
    EXPECT_EQ(textOf(s.getBuffer()->createSubrange(1, 3)), "é€");
    EXPECT_EQ(textOf(s.getBuffer()->createFrom(3)), "😀");
    // The characters take 1, 2, 3 and 4 bytes, so code point 2 starts at byte 1 + 2 = 3 and the
    // end lies at byte 10. The casts select the 32-bit and the 64-bit overload.
    EXPECT_EQ(s.getBuffer()->pointerAt(static_cast<int32_t>(2)) - s.cString(), 3);
    EXPECT_EQ(s.getBuffer()->pointerAt(static_cast<int64_t>(4)) - s.cString(), 10);
}

TEST(CharPointer, EqualsAndSharesBytes)
{
    const String a("same");
    const String b("same");
    const String c("samE");
    EXPECT_TRUE(a.getBuffer()->equals(*b.getBuffer()));
    EXPECT_FALSE(a.getBuffer()->equals(*c.getBuffer()));
    EXPECT_FALSE(a.getBuffer()->equals(*String("sam").getBuffer()));
    // Equal content in separate buffers is not shared; copying the string handle, as in the next
    // line, does share the bytes.
    EXPECT_FALSE(a.getBuffer()->sharesBytes(*b.getBuffer()));
    EXPECT_TRUE(a.getBuffer()->sharesBytes(*String(a).getBuffer()));
}

TEST(CharPointer, AViewNeverFreesTheBytesItBorrows)
{
    char bytes[] = "borrowed";
    {
        // The view ends with the inner scope. Freeing this local array there would be an error, as
        // it was not allocated on the heap.
        CharPointer<0> view(bytes);
        EXPECT_EQ(view.codePointCount(), 8);
    }
    EXPECT_STREQ(bytes, "borrowed");
}
