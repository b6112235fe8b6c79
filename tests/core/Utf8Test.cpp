/*
 * Checks conversion between UTF-8, UTF-16 and UTF-32, together with validation and stepping over
 * code points. The converters work on zero-terminated input and hand back arrays that the tests
 * must free, either directly or through a small helper that turns them into vectors. Much of the
 * weight lies on damaged input, where a decoder must not run past the terminator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Utf8.h"

namespace
{
// Copies up to the first zero, which is left out of the result, and then releases the array. The
// caller gives up ownership, so the pointer must be non-null and come from the malloc family.
template <typename T>
std::vector<T> takeArray(T* array)
{
    std::vector<T> values;
    for (T* p = array; *p != 0; ++p)
        values.push_back(*p);
    std::free(array);
    return values;
}
}

TEST(Utf8, TrailingBytesTable)
{
    // The bytes are picked at the edges of the ranges. A continuation byte such as 0xBF counts as
    // having nothing after it, whereas 0xC0 already announces one more byte.
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0x00], 0);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0x7F], 0);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xBF], 0);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xC0], 1);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xDF], 1);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xE0], 2);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xF0], 3);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xF7], 3);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xF8], 4);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xFB], 4);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xFC], 5);
    EXPECT_EQ(Pyrix::utf8TrailingBytes[0xFF], 5);
}

TEST(Utf8, Utf8ToUtf32AndBack)
{
    const std::vector<uint32_t> expected = {0x61, 0xE9, 0x20AC, 0x1F600};
    EXPECT_EQ(takeArray(Pyrix::utf8ToUtf32("aé€😀")), expected);

    // 0x62 stands behind the terminator and must not reach the output.
    const uint32_t codePoints[] = {0x61, 0xE9, 0x20AC, 0x1F600, 0, 0x62};
    char* bytes = Pyrix::utf32ToUtf8(codePoints);
    EXPECT_STREQ(bytes, "aé€😀");
    std::free(bytes);
}

TEST(Utf8, ValuesAboveTheUnicodeRangeBecomeTheReplacementCharacter)
{
    // 0x1FFFFF lies above the last code point, 0x10FFFF; the expected bytes EF BF BD encode
    // U+FFFD.
    const uint32_t codePoints[] = {0x41, 0x1FFFFF, 0};
    char* bytes = Pyrix::utf32ToUtf8(codePoints);
    EXPECT_STREQ(bytes, "A\xEF\xBF\xBD");
    std::free(bytes);
}

TEST(Utf8, Utf16SurrogatePairs)
{
    const uint32_t codePoints[] = {0x1F600, 0x41, 0};
    // 0x1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    const std::vector<char16_t> expected = {0xD83D, 0xDE00, 0x41};
    EXPECT_EQ(takeArray(Pyrix::utf32ToUtf16(codePoints)), expected);

    const char16_t units[] = {0xD83D, 0xDE00, 0x41, 0};
    const std::vector<uint32_t> decoded = {0x1F600, 0x41};
    EXPECT_EQ(takeArray(Pyrix::utf16ToUtf32(units)), decoded);
}

TEST(Utf8, LoneSurrogatesNeverSwallowTheTerminator)
{
    // The high half is followed by the terminator. Taking that zero as the low half would make the
    // decoder read on beyond the array.
    const char16_t highAtEnd[] = {0x41, 0xD83D, 0};
    const std::vector<uint32_t> expected = {0x41, 0xD83D};
    EXPECT_EQ(takeArray(Pyrix::utf16ToUtf32(highAtEnd)), expected);

    const char16_t highBeforeLetter[] = {0xD83D, 0x42, 0};
    const std::vector<uint32_t> expected2 = {0xD83D, 0x42};
    EXPECT_EQ(takeArray(Pyrix::utf16ToUtf32(highBeforeLetter)), expected2);
}

TEST(Utf8, EncodeOneCodePoint)
{
    struct Case
    {
        uint32_t codePoint;
        const char* bytes;
    };
    const Case cases[] = {{0x41, "A"},
                          {0xE9, "\xC3\xA9"},
                          {0x20AC, "\xE2\x82\xAC"},
                          {0x1F600, "\xF0\x9F\x98\x80"},
                          {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const Case& c : cases)
    {
        char* encoded = Pyrix::encodeUtf8(c.codePoint, true);
        EXPECT_STREQ(encoded, c.bytes);
        std::free(encoded);
    }
    // Out of range gives a null pointer here, unlike utf32ToUtf8, which writes the replacement
    // character.
    EXPECT_EQ(Pyrix::encodeUtf8(0x110000, true), nullptr);
}

TEST(Utf8, Validity)
{
    struct Case
    {
        const char* bytes;
        int32_t size;
        bool requireFullSize;
        bool valid;
    };
    // With requireFullSize a zero byte may stand only at the very end: "AB\0" passes with size 3
    // and "A\0B" does not. Without it, checking ends at the first zero. F4 90 80 80 would decode
    // to 0x110000, one past the last code point.
    const Case cases[] = {
        {"\xE2\x82\xAC", 3, true, true},
        {"\xE2\x82", 2, false, false},
        {"\xF4\x90\x80\x80", 4, false, false},
        {"\xF4\x8F\xBF\xBF", 4, true, true},
        {"A\0B", 3, true, false},
        {"A\0B", 3, false, true},
        {"AB\0", 3, true, true},
        {"AB", 2, true, true},
        {"\x80", 1, true, true},
        {"\xC3(", 2, false, false},
        {"\xFC\x80\x80\x80\x80\x80", 6, false, false},
        {"\xF8\x88\x80\x80\x80", 5, false, true},
        {"", 0, true, true},
        {"\xE2\x82\xAC", 2, false, false}, // the sequence must lie within size
    };
    // The first byte goes through unsigned char so that 0xE2 prints as e2 and not as a
    // sign-extended negative int.
    for (const Case& c : cases)
        EXPECT_EQ(Pyrix::isValidUtf8(c.bytes, c.size, c.requireFullSize), c.valid)
            << "size " << c.size << " full " << c.requireFullSize << " first byte " << std::hex
            << static_cast<int>(static_cast<unsigned char>(c.bytes[0]));
}

TEST(Utf8, CountingStopsAtACutShortSequence)
{
    // 0xF0 announces three more bytes, but a zero follows after one. A blind jump from bytes + 1
    // would land on bytes + 5 and skip both the terminator and the x; the step has to stop on the
    // zero at bytes + 3.
    const char bytes[] = {'a', '\xF0', '\x9F', 0, 'x', 0};
    EXPECT_EQ(Pyrix::countCodePoints(bytes), 2);
    EXPECT_EQ(Pyrix::nextCodePoint(bytes + 1), bytes + 3);
}
