/*
 * Implements immutable text as a handle on a shared, counted buffer together with its length in
 * code points. New text reaches the handle through adopt(), which takes the reference and counts
 * the length once; copies and moves pass both on without counting again. Comparisons run directly
 * on the UTF-8 bytes, while offsets given as indices are first turned into byte positions by the
 * buffer. Operations that change text build fresh bytes, and many return the receiver, sharing its
 * buffer, when nothing would change.
 */
#include "core/String.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "core/LowerCase.h"
#include "core/NumberText.h"
#include "core/Utf8.h"

namespace Pyrix
{
namespace
{
// Lets byte loops treat the null string as "". Callers for which null must differ from "" have to
// test buffer themselves before coming here.
const char* bytesOf(const String& text) noexcept
{
    const char* bytes = text.cString();
    return bytes != nullptr ? bytes : "";
}

// The next code point of toLowerCase's result, read straight from the text
// at p, which moves past it; 0 where that result ends. Decoded, ended and
// replaced exactly as toLowerCase does (a lead byte 0xF8-0xFF or a decoded 0
// ends the text; above U+10FFFF is U+FFFD), so that comparing these
// sequences compares the lower-case texts without building them.
uint32_t nextLowerCaseCodePoint(const char*& p) noexcept
{
    // ASCII (most names) through a copy of the table's first 128 entries.
    struct AsciiLowerCase
    {
        uint32_t map[128];
        AsciiLowerCase() noexcept
        {
            for (uint32_t c = 0; c < 128; ++c)
            {
                const uint32_t lower = toLowerCaseCodePoint(c);
                // The table answers 0 for a character without a lower-case form; storing that 0
                // would make the character look like the end of the text.
                map[c] = lower != 0 ? lower : c;
            }
        }
    };
    // Built once by the first call, even when several threads arrive together, and only read
    // afterwards.
    static const AsciiLowerCase ascii;
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80)
    {
        // p stays on the terminator, so a further call answers 0 again instead of reading past the
        // text.
        if (lead == 0)
            return 0;
        ++p;
        const uint32_t c = ascii.map[lead];
        return c > 0x10FFFF ? 0xFFFD : c;
    }
    if (utf8TrailingBytes[lead] > 3)
        return 0;
    uint32_t c = decodeCodePoint(p);
    p = nextCodePoint(p);
    if (c == 0)
        return 0;
    const uint32_t lower = toLowerCaseCodePoint(c);
    if (lower != 0)
        c = lower;
    return c > 0x10FFFF ? 0xFFFD : c;
}

// The sign of comparing the lower-case forms of two texts byte by byte (the
// order of UTF-8 bytes is the order of the code points), stopping at the
// first difference: no copy of either text is made.
int compareLowerCase(const char* a, const char* b) noexcept
{
    // The end counts as 0, which is below every other code point, so a prefix sorts first: "Ab"
    // against "abc" passes a and b, then compares 0 with c and gives -1.
    for (;;)
    {
        const uint32_t x = nextLowerCaseCodePoint(a);
        const uint32_t y = nextLowerCaseCodePoint(b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

// Copies size bytes and adds the terminator, which size does not include. The caller owns the
// malloc block; nullptr means the allocation failed, which fromOwnedBuffer turns into the null
// string.
char* copyRange(const char* start, size_t size)
{
    auto* bytes = static_cast<char*>(std::malloc(size + 1));
    if (bytes == nullptr)
        return nullptr;
    std::memcpy(bytes, start, size);
    bytes[size] = 0;
    return bytes;
}

// The UTF-8 bytes of one code point plus a NUL; empty for values above
// U+10FFFF.
struct EncodedCodePoint
{
    explicit EncodedCodePoint(uint32_t codePoint) noexcept : size(encodeUtf8Into(codePoint, bytes)) { bytes[size] = 0; }
    // Must stay declared before size. Members are initialised in declaration order, so this zero
    // fill runs first and the initialiser of size then writes the encoding into the array; the
    // other way round the fill would wipe it. Four bytes hold the longest encoding, the fifth the
    // NUL.
    char bytes[5] = {};
    int size;
};
}

String::String(const char* text)
{
    adopt(CharPointer<0>::fromUtf8(text, 0));
}

String::String(const char* bytes, int64_t start, int64_t end)
{
    // Offsets are bytes, not code points: "hello" with 1 and 3 copies "el". An end at or before
    // start gives the empty string, not the null one.
    adopt(new CharPointer<0>(copyRange(bytes + start, static_cast<size_t>(end > start ? end - start : 0))));
}

String::String(const char16_t* text)
{
    // Goes through UTF-32, whose array belongs to this constructor and is freed once the UTF-8
    // bytes exist. If either conversion gives nullptr the string stays null.
    uint32_t* codePoints = utf16ToUtf32(text);
    if (codePoints == nullptr)
        return;
    char* bytes = utf32ToUtf8(codePoints);
    std::free(codePoints);
    if (bytes != nullptr)
        adopt(new CharPointer<0>(bytes));
}

String::String(const std::string& text)
{
    adopt(CharPointer<0>::fromUtf8(text.c_str(), 0));
}

String::String(int value, const char* format)
{
    adopt(CharPointer<0>::fromInteger(static_cast<int64_t>(value), format));
}

String::String(long value, const char* format)
{
    adopt(CharPointer<0>::fromInteger(static_cast<int64_t>(value), format));
}

String::String(unsigned int value, const char* format)
{
    // Widening to 64 bits keeps the upper half of the unsigned range positive: 4294967295 does not
    // become -1.
    adopt(CharPointer<0>::fromInteger(static_cast<int64_t>(value), format));
}

String::String(double value, const char* format)
{
    adopt(CharPointer<0>::fromDouble(value, format));
}

String::String(float value, const char* format)
{
    adopt(CharPointer<0>::fromDouble(static_cast<double>(value), format));
}

String::String(bool value, bool asWord)
{
    adopt(CharPointer<0>::fromUtf8(asWord ? (value ? "true" : "false") : (value ? "1" : "0"), 0));
}

String::String(CharPointer<0>* existing) noexcept
{
    adopt(existing);
}

String::String(const String& other) noexcept : buffer(other.buffer), textLength(other.textLength)
{
    if (buffer != nullptr)
        buffer->retain();
}

String::String(String&& other) noexcept : buffer(other.buffer), textLength(other.textLength)
{
    // The reference changes hands without touching the count; clearing the source keeps its
    // destructor from releasing the same reference again, and leaves it a valid null string.
    other.buffer = nullptr;
    other.textLength = 0;
}

String& String::operator=(const String& other) noexcept
{
    if (this == &other)
        return *this;
    if (buffer != other.buffer)
    {
        // Take the new reference before letting go of the old one.
        if (other.buffer != nullptr)
            other.buffer->retain();
        if (buffer != nullptr)
            buffer->release();
        buffer = other.buffer;
    }
    textLength = other.textLength;
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would release the buffer and then clear the pointer, losing
    // the text.
    if (this == &other)
        return *this;
    if (buffer != nullptr)
        buffer->release();
    buffer = other.buffer;
    textLength = other.textLength;
    other.buffer = nullptr;
    other.textLength = 0;
    return *this;
}

String::~String()
{
    if (buffer != nullptr)
        buffer->release();
}

// Expects a string that holds no buffer yet, since the old pointer is overwritten without a
// release. The reference taken here is the one the destructor gives back; a null argument leaves
// the string null with length 0.
void String::adopt(CharPointer<0>* newBuffer) noexcept
{
    if (newBuffer == nullptr)
        return;
    buffer = newBuffer;
    buffer->retain();
    textLength = buffer->codePointCount();
}

String String::fromNewBuffer(CharPointer<0>* newBuffer)
{
    String result;
    result.adopt(newBuffer);
    return result;
}

String String::fromOwnedBuffer(char* bytes)
{
    return bytes != nullptr ? fromNewBuffer(new CharPointer<0>(bytes)) : String();
}

int64_t String::sizeInBytes(bool includeTerminator) const noexcept
{
    return buffer != nullptr ? buffer->sizeInBytes(includeTerminator) : 0;
}

uint32_t String::codePointAt(int64_t index) const noexcept
{
    return buffer != nullptr ? buffer->codePointAt(index) : 0;
}

int32_t String::hashCode() const noexcept
{
    // Unsigned arithmetic wraps by definition; the conversion back to signed
    // is modular (C++20), so the values are those of a wrapping signed hash.
    uint32_t hash = 0;
    // The cast through signed char gives the same hash where plain char is unsigned. "Ab" gives 65
    // * 31 + 98 = 2113; the bytes C3 A9 count as -61 and -87 and give -1978. Null and "" both hash
    // to 0.
    for (const char* p = bytesOf(*this); *p != 0; ++p)
        hash = hash * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return static_cast<int32_t>(hash);
}

bool String::operator==(const String& other) const noexcept
{
    if (buffer == nullptr || other.buffer == nullptr)
        return false;
    // Strings sharing one buffer are equal without a look at the bytes.
    return buffer == other.buffer || buffer->equals(*other.buffer);
}

bool String::equalsCaseInsensitive(const String& other) const
{
    // Needed because bytesOf would make a null string equal to "". compareCaseInsensitive has no
    // such test and answers 0 for that pair.
    if (buffer == nullptr || other.buffer == nullptr)
        return false;
    return compareLowerCase(bytesOf(*this), bytesOf(other)) == 0;
}

int String::compare(const String& other, int64_t fromIndex) const noexcept
{
    // Only this side is shifted by fromIndex. Comparing as unsigned puts bytes from 0x80 up behind
    // ASCII, and a null string on either side is ordered like "".
    const auto* a = reinterpret_cast<const unsigned char*>(buffer != nullptr ? buffer->pointerAt(fromIndex) : "");
    const auto* b = reinterpret_cast<const unsigned char*>(bytesOf(other));
    while (*a == *b && *a != 0)
    {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int String::compareCaseInsensitive(const String& other) const
{
    return compareLowerCase(bytesOf(*this), bytesOf(other));
}

int64_t String::indexOf(const String& other, int64_t fromIndex) const noexcept
{
    if (buffer == nullptr || other.buffer == nullptr)
        return -1;
    return buffer->indexOf(*other.buffer, fromIndex);
}

int64_t String::indexOf(uint32_t codePoint, int64_t fromIndex) const noexcept
{
    EncodedCodePoint encoded(codePoint);
    // Size 0 means the value has no UTF-8 form, so it cannot occur in the text.
    if (buffer == nullptr || encoded.size == 0)
        return -1;
    const CharPointer<0> view(encoded.bytes);
    return buffer->indexOf(view, fromIndex);
}

int64_t String::lastIndexOf(uint32_t codePoint) const noexcept
{
    EncodedCodePoint encoded(codePoint);
    if (buffer == nullptr || encoded.size == 0)
        return -1;
    const CharPointer<0> view(encoded.bytes);
    return buffer->lastIndexOf(view);
}

bool String::contains(const String& other, int64_t fromIndex) const noexcept
{
    return indexOf(other, fromIndex) >= 0;
}

bool String::contains(uint32_t codePoint, int64_t fromIndex) const noexcept
{
    return indexOf(codePoint, fromIndex) >= 0;
}

bool String::matchesAt(const String& other, int64_t index) const noexcept
{
    const char* here = buffer != nullptr ? buffer->pointerAt(index) : "";
    const char* wanted = bytesOf(other);
    // Compares just as many bytes as other has, so an empty or null other matches; a remainder
    // shorter than other fails at its terminator.
    return std::strncmp(here, wanted, std::strlen(wanted)) == 0;
}

bool String::startsWith(uint32_t codePoint) const noexcept
{
    EncodedCodePoint encoded(codePoint);
    return std::strncmp(bytesOf(*this), encoded.bytes, static_cast<size_t>(encoded.size)) == 0;
}

bool String::endsWith(const String& suffix) const noexcept
{
    // Keeps the start index below from going negative. The tail then begins as many code points
    // before the end as suffix has, so one strcmp up to the terminator decides.
    if (suffix.textLength > textLength)
        return false;
    const char* tail = buffer != nullptr ? buffer->pointerAt(textLength - suffix.textLength) : "";
    return std::strcmp(tail, bytesOf(suffix)) == 0;
}

bool String::endsWith(uint32_t codePoint) const noexcept
{
    EncodedCodePoint encoded(codePoint);
    // The length test also covers the null string, whose buffer must not be dereferenced below.
    if (encoded.size == 0 || textLength < 1)
        return false;
    const char* tail = buffer->pointerAt(textLength - 1);
    return std::strcmp(tail, encoded.bytes) == 0;
}

String String::substring(int64_t start) const
{
    return buffer != nullptr ? fromNewBuffer(buffer->createFrom(start)) : String();
}

String String::substring(int64_t start, int64_t end) const
{
    return buffer != nullptr ? fromNewBuffer(buffer->createSubrange(start, end)) : String();
}

String String::substringBefore(const String& marker, bool inclusive) const
{
    const int64_t found = indexOf(marker, 0);
    if (found < 0)
        return *this;
    // found is a code point index, as is textLength. For "key=value" and marker "=" it is 3,
    // giving "key", or "key=" when inclusive.
    return substring(0, found + (inclusive ? marker.textLength : 0));
}

String String::trimCharacter(uint32_t codePoint) const
{
    if (buffer == nullptr || textLength == 0)
        return *this;
    // The result runs from the first code point that differs from codePoint
    // to the last one that does; it is empty when none does.
    const char* first = nullptr;
    const char* end = nullptr;
    // One forward pass finds both ends, because end moves on with each differing code point.
    // Trimming '-' from "--a-b--" leaves first at byte 2 and end at byte 5, so the inner '-'
    // survives in "a-b".
    for (const char* p = buffer->getBytes(); *p != 0;)
    {
        const char* next = nextCodePoint(p);
        if (decodeCodePoint(p) != codePoint)
        {
            if (first == nullptr)
                first = p;
            end = next;
        }
        p = next;
    }
    if (first == nullptr)
        return String("");
    // Nothing to trim at either end, so the buffer is shared instead of copied.
    if (first == buffer->getBytes() && *end == 0)
        return *this;
    return fromNewBuffer(new CharPointer<0>(copyRange(first, static_cast<size_t>(end - first))));
}

String String::trimText(const String& piece) const
{
    // An empty piece would match at every step while removing nothing, and the loops below would
    // not end.
    if (piece.textLength <= 0)
        return *this;
    String result = *this;
    while (!result.isEmpty() && result.matchesAt(piece, 0))
        result = result.substring(piece.textLength);
    while (!result.isEmpty() && result.endsWith(piece))
        result = result.substring(0, result.textLength - piece.textLength);
    return result;
}

String String::replace(const String& what, const String& with) const
{
    if (buffer == nullptr || what.buffer == nullptr)
        return *this;
    const char* source = buffer->getBytes();
    const char* wanted = what.buffer->getBytes();
    // A null replacement acts as "", so the occurrences are removed.
    const char* replacement = bytesOf(with);
    const size_t wantedSize = std::strlen(wanted);
    const size_t replacementSize = std::strlen(replacement);
    const int64_t n = textLength;
    const int64_t m = what.textLength;
    if (m == 0 || m > n || std::strcmp(wanted, replacement) == 0)
        return *this;

    // Left-to-right, non-overlapping: after a replacement the search goes on
    // behind the inserted text, in what is left of the original.
    std::string result;
    const char* copiedUpTo = source;
    bool replacedAny = false;
    const char* p = source;
    // i counts the code points passed and p is the matching byte position; both must advance
    // together for the remaining length n - i to be right. Replacing "aa" by "b" in "aaaaa"
    // matches at 0 and 2, stops at 4 with one code point left, and gives "bba".
    for (int64_t i = 0; *p != 0;)
    {
        if (*p == wanted[0])
        {
            if (n - i < m)
                break;
            if (std::strncmp(p, wanted, wantedSize) == 0)
            {
                result.append(copiedUpTo, static_cast<size_t>(p - copiedUpTo));
                result.append(replacement, replacementSize);
                replacedAny = true;
                for (int64_t k = 0; k < m && *p != 0; ++k)
                    p = nextCodePoint(p);
                i += m;
                copiedUpTo = p;
                continue;
            }
        }
        p = nextCodePoint(p);
        ++i;
    }
    if (!replacedAny)
        return *this;
    // Adds the untouched rest behind the last match, up to the terminator.
    result.append(copiedUpTo);
    return fromOwnedBuffer(copyRange(result.data(), result.size()));
}

String String::replaceByte(char from, char to) const
{
    // strchr finds the terminator when asked for 0, so without the test on from such a call would
    // make a pointless copy.
    if (buffer == nullptr || from == to || from == 0 || std::strchr(buffer->getBytes(), from) == nullptr)
        return *this;
    const size_t size = std::strlen(buffer->getBytes());
    char* bytes = copyRange(buffer->getBytes(), size);
    if (bytes == nullptr)
        return *this;
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] == from)
            bytes[i] = to;
    return fromOwnedBuffer(bytes);
}

String String::concat(const String& other) const
{
    // A null receiver stays null here, whereas with text to add it counts as "" and the result is
    // that text.
    if (other.textLength == 0 || other.buffer == nullptr)
        return *this;
    const char* left = bytesOf(*this);
    const char* right = other.buffer->getBytes();
    const size_t leftSize = std::strlen(left);
    const size_t rightSize = std::strlen(right);
    auto* bytes = static_cast<char*>(std::malloc(leftSize + rightSize + 1));
    if (bytes == nullptr)
        return *this;
    std::memcpy(bytes, left, leftSize);
    // The extra byte is the terminator of the right-hand text, which ends the joined one.
    std::memcpy(bytes + leftSize, right, rightSize + 1);
    return fromOwnedBuffer(bytes);
}

String String::concat(const char* other) const
{
    return concat(String(other));
}

String String::operator+(const String& other) const
{
    // Only the right side gets the word; a null receiver still counts as "", so null + "a" is "a".
    return concat(other.buffer == nullptr ? String("<null>") : other);
}

String String::operator+(const char* other) const
{
    return concat(other);
}

String String::toLowerCase() const
{
    if (buffer == nullptr)
        return *this;
    uint32_t* codePoints = utf8ToUtf32(buffer->getBytes());
    if (codePoints == nullptr)
        return *this;
    for (uint32_t* c = codePoints; *c != 0; ++c)
    {
        const uint32_t lower = toLowerCaseCodePoint(*c);
        // Writing the 0 that stands for no mapping would cut the text off here. Working on UTF-32
        // allows the change in place even when the lower-case form needs a different number of
        // UTF-8 bytes.
        if (lower != 0)
            *c = lower;
    }
    char* bytes = utf32ToUtf8(codePoints);
    std::free(codePoints);
    return fromOwnedBuffer(bytes);
}

std::string String::toStdString() const
{
    return std::string(bytesOf(*this));
}

int32_t String::toInt() const
{
    // The null string is parsed as "".
    return parseInt(bytesOf(*this));
}

double String::toDouble() const
{
    return parseDouble(bytesOf(*this));
}

std::ostream& operator<<(std::ostream& stream, const String& text)
{
    return stream << (text.isNull() ? "<null>" : text.cString());
}
}
