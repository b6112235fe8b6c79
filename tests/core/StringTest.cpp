/*
 * Checks String, a UTF-8 text whose copies share one reference-counted buffer. Lengths and indexes
 * count code points, while sizeInBytes counts bytes, so many cases use characters of two to four
 * bytes. Comparing getBuffer results shows where an operation hands back the receiver's buffer
 * instead of a copy. Further groups cover null against empty, malformed UTF-8, number formatting
 * under a locale with a decimal comma, and case-insensitive comparison. The last test bounds
 * memory and processor time in a child process.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/String.h"
#include "support/BoundedChild.h"

using Pyrix::String;

namespace
{
// The marker differs from <null>, which operator+ writes as real text, so the two cannot be
// confused.
std::string bytesOf(const String& s)
{
    return s.isNull() ? std::string("<is null>") : std::string(s.cString());
}
}

TEST(String, NullAndEmptyAreDistinct)
{
    const String null;
    const String empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(null.length(), 0);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_TRUE(null.isEmpty());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(null.isNullOrEmpty());
    EXPECT_TRUE(empty.isNullOrEmpty());
    EXPECT_EQ(null.cString(), nullptr);
    EXPECT_STREQ(empty.cString(), "");

    EXPECT_TRUE(empty == String(""));
    // Null equals nothing, not even itself, so isNull is the way to test for it.
    EXPECT_FALSE(null == null);
    EXPECT_FALSE(null == String());
    EXPECT_FALSE(empty == null);
    EXPECT_FALSE(null == empty);
    EXPECT_FALSE(null.equalsCaseInsensitive(null));
    EXPECT_FALSE(empty.equalsCaseInsensitive(null));
}

TEST(String, NullOnTheRightOfPlusIsWrittenAsNull)
{
    EXPECT_EQ(bytesOf(String("x") + String()), "x<null>");
    // concat leaves a null argument out, whereas operator+ writes it as <null>.
    EXPECT_EQ(bytesOf(String("x").concat(String())), "x");
    EXPECT_EQ(bytesOf(String("x") + "yz"), "xyz");
    EXPECT_EQ(bytesOf(String("x") + String("é")), "xé");

    std::ostringstream out;
    out << String() << "|" << String("ab");
    EXPECT_EQ(out.str(), "<null>|ab");
}

TEST(String, ConcatWithEmptySharesTheReceiversBuffer)
{
    const String a("abc");
    // With nothing to add, the result shares the buffer and no bytes are copied.
    EXPECT_EQ(a.concat(String("")).getBuffer(), a.getBuffer());
    EXPECT_EQ(a.concat(String()).getBuffer(), a.getBuffer());
    const String joined = a.concat(String("€"));
    EXPECT_EQ(joined.length(), 4);
    // Three ASCII bytes and three for the euro sign, although the length is 4.
    EXPECT_EQ(joined.sizeInBytes(false), 6);
}

TEST(String, LengthsCountCodePoints)
{
    const String s("aé€😀");
    EXPECT_EQ(s.length(), 4);
    // 1 + 2 + 3 + 4 bytes; passing true also counts the terminating NUL.
    EXPECT_EQ(s.sizeInBytes(false), 10);
    EXPECT_EQ(s.sizeInBytes(true), 11);
    EXPECT_EQ(s.codePointAt(0), 0x61u);
    EXPECT_EQ(s.codePointAt(1), 0xE9u);
    EXPECT_EQ(s.codePointAt(2), 0x20ACu);
    EXPECT_EQ(s.codePointAt(3), 0x1F600u);
    // The last index is the length minus one, hence -1 for an empty text.
    EXPECT_EQ(s.getBuffer()->lastIndex(), 3);
    EXPECT_EQ(String("").getBuffer()->lastIndex(), -1);
}

TEST(String, HashCodeValuesAreFixed)
{
    struct Case
    {
        const char* text;
        int32_t hash;
    };
    // The hash starts at 0 and takes h * 31 + byte over signed bytes, not code points. abc gives
    // (97 * 31 + 98) * 31 + 99 = 96354, and C3 A9 gives -61 * 31 - 87 = -1978. Reading the bytes
    // as unsigned would change the hash of every non-ASCII text here.
    const Case cases[] = {
        {"", 0},
        {"abc", 96354},
        {"\xC3\xA9", -1978},
        // Long enough to wrap around 32 bits several times.
        {"Amp1 Gain", 1518099666},
        {"The quick brown fox jumps over the lazy dog", -609428141},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).hashCode(), c.hash) << c.text;
}

TEST(String, HashCodeMatchesTheWrappingReference)
{
    // The reference is computed in 64 bits and reduced modulo 2^32.
    const char* texts[] = {"Cab 1", "InternalCabinet2", "\xF0\x9F\x98\x80 emoji", "${documents}/VDK/Banks/x.bank"};
    for (const char* text : texts)
    {
        // The mask keeps h below 2^32 after each step, so h * 31 cannot overflow 64 bits; a
        // negative sum wraps to its value modulo 2^32.
        int64_t h = 0;
        for (const char* p = text; *p != 0; ++p)
            h = (h * 31 + static_cast<signed char>(*p)) & 0xFFFFFFFFLL;
        const auto expected = static_cast<int32_t>(static_cast<uint32_t>(h));
        EXPECT_EQ(String(text).hashCode(), expected) << text;
    }
}

TEST(String, SearchForward)
{
    const String s("abcbc");
    EXPECT_EQ(s.indexOf(String("bc"), 0), 1);
    // The search begins at the given index, so the match at 1 is passed over and the one at 3 is
    // found.
    EXPECT_EQ(s.indexOf(String("bc"), 2), 3);
    EXPECT_EQ(s.indexOf(String("bc"), 4), -1);
    // An empty text is not found by a search, although endsWith and matchesAt accept it.
    EXPECT_EQ(s.indexOf(String(""), 0), -1);
    EXPECT_FALSE(s.contains(String("")));
    // A start equal to the length is allowed and finds nothing.
    EXPECT_EQ(s.indexOf(String("a"), s.length()), -1);
    EXPECT_EQ(s.indexOf(String("abcbcx"), 0), -1);
    EXPECT_EQ(s.indexOf(String("cbd"), 0), -1);
    EXPECT_EQ(s.indexOf(static_cast<uint32_t>('c'), 0), 2);
    EXPECT_TRUE(s.contains(String("cb")));
    EXPECT_TRUE(s.contains(static_cast<uint32_t>('b'), 4) == false);
    // The index counts code points: the match begins at byte 3 but at index 2.
    EXPECT_EQ(String("xé€é").indexOf(String("€é"), 0), 2);
    EXPECT_EQ(String("xé€é").indexOf(static_cast<uint32_t>(0xE9), 2), 3);
    EXPECT_EQ(String().indexOf(String("a"), 0), -1);
}

TEST(String, SearchBackward)
{
    EXPECT_EQ(String("abcbc").lastIndexOf(static_cast<uint32_t>('b')), 3);
    EXPECT_EQ(String("abcbc").lastIndexOf(static_cast<uint32_t>('z')), -1);
    EXPECT_EQ(String("").lastIndexOf(static_cast<uint32_t>('a')), -1);
    EXPECT_EQ(String("a\\b\\c").lastIndexOf(static_cast<uint32_t>('\\')), 3);
    EXPECT_EQ(String("é€é€").lastIndexOf(static_cast<uint32_t>(0x20AC)), 3);

    const String s("abcabc");
    const String abc("abc");
    EXPECT_EQ(s.getBuffer()->lastIndexOf(*abc.getBuffer()), 3);
    // Only occurrences that lie wholly within 0 .. lastStart count.
    EXPECT_EQ(s.getBuffer()->lastIndexOf(*abc.getBuffer(), 4), 0);
    // The second abc covers indexes 3 to 5, so a limit of 5 admits it, while the limit of 4 above
    // leaves the one at 0.
    EXPECT_EQ(s.getBuffer()->lastIndexOf(*abc.getBuffer(), 5), 3);
}

TEST(String, PrefixAndSuffix)
{
    const String s("aé");
    EXPECT_TRUE(s.endsWith(String("")));
    EXPECT_TRUE(s.endsWith(String("é")));
    EXPECT_TRUE(s.endsWith(String("aé")));
    // é is C3 A9 and ö is C3 B6: they share the lead byte, so the last byte decides.
    EXPECT_FALSE(s.endsWith(String("ö")));
    // A suffix longer than the text must be refused before any bytes in front of the text are
    // read.
    EXPECT_FALSE(s.endsWith(String("xaé")));
    EXPECT_TRUE(s.endsWith(static_cast<uint32_t>(0xE9)));
    EXPECT_FALSE(s.endsWith(static_cast<uint32_t>('a')));
    EXPECT_FALSE(String("").endsWith(static_cast<uint32_t>('a')));
    // The loop includes the length itself, as an empty text also matches at the very end.
    for (int64_t i = 0; i <= s.length(); ++i)
        EXPECT_TRUE(s.matchesAt(String(""), i));
    EXPECT_TRUE(String("abcd").matchesAt(String("cd"), 2));
    EXPECT_FALSE(String("abcd").matchesAt(String("cde"), 2));
    EXPECT_TRUE(s.startsWith(static_cast<uint32_t>('a')));
    EXPECT_FALSE(s.startsWith(static_cast<uint32_t>(0xE9)));
    EXPECT_TRUE(String("€x").startsWith(static_cast<uint32_t>(0x20AC)));
}

TEST(String, SubstringsCountCodePoints)
{
    const String s("aé€😀b");
    // The end index is exclusive, so this takes the code points at 1 and 2.
    EXPECT_EQ(bytesOf(s.substring(1, 3)), "é€");
    EXPECT_EQ(bytesOf(s.substring(3)), "😀b");
    // A start equal to the length gives an empty text, not a null one; bytesOf would show the
    // difference.
    EXPECT_EQ(bytesOf(s.substring(5)), "");
    EXPECT_EQ(bytesOf(s.substring(2, 2)), "");
    EXPECT_EQ(s.substring(1, 3).length(), 2);
}

TEST(String, SubstringBefore)
{
    const String s("a.b.c");
    EXPECT_EQ(bytesOf(s.substringBefore(String("."), false)), "a");
    // The flag decides whether the separator itself is kept in the result.
    EXPECT_EQ(bytesOf(s.substringBefore(String("."), true)), "a.");
    EXPECT_EQ(bytesOf(s.substringBefore(String(".b"), true)), "a.b");
    const String abc("abc");
    // Without the separator the whole text comes back, sharing its buffer.
    EXPECT_EQ(abc.substringBefore(String("."), false).getBuffer(), abc.getBuffer());
}

TEST(String, TrimCharacter)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Trimming works from both ends and leaves an inner dash alone. In texts made of nothing but
    // dashes the two ends meet, and the result is empty.
    const Case cases[] = {
        {"--a-b--", "a-b"}, {"---", ""}, {"", ""}, {"-", ""}, {"a", "a"}, {"a-", "a"}, {"-a", "a"}, {"a-b", "a-b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(String(c.text).trimCharacter('-')), c.expected) << c.text;
    EXPECT_EQ(bytesOf(String("€€x€").trimCharacter(0x20AC)), "x");
}

TEST(String, TrimText)
{
    // The pattern is removed repeatedly, twice in front and once at the back.
    EXPECT_EQ(bytesOf(String("ababxab").trimText(String("ab"))), "x");
    EXPECT_EQ(bytesOf(String("xabab").trimText(String("ab"))), "x");
    EXPECT_EQ(bytesOf(String("abab").trimText(String("ab"))), "");
    EXPECT_EQ(bytesOf(String("\\\\a\\\\").trimText(String("\\\\"))), "a");
    // An empty pattern matches at any index, so removing it for as long as it matches would not
    // end; the text has to come back unchanged.
    EXPECT_EQ(bytesOf(String("abc").trimText(String(""))), "abc");
}

TEST(String, ReplaceIsLeftToRightAndDoesNotSearchInsertedText)
{
    // Each a becomes aa. The inserted letters are not searched again, or the replacement would go
    // on without end.
    EXPECT_EQ(bytesOf(String("aba").replace(String("a"), String("aa"))), "aabaa");
    // The match at 0 uses up two letters and the search resumes behind them, so the last a stays.
    EXPECT_EQ(bytesOf(String("aaa").replace(String("aa"), String("b"))), "ba");
    EXPECT_EQ(bytesOf(String("x€y€").replace(String("€"), String("EUR"))), "xEURyEUR");
    EXPECT_EQ(bytesOf(String("a/b/c").replace(String("/"), String(""))), "abc");
    EXPECT_EQ(String("a/b/c").replace(String("/"), String("\\")).length(), 5);

    const String abc("abc");
    // No match, or a replacement equal to the pattern, returns the receiver's buffer without a
    // copy.
    EXPECT_EQ(abc.replace(String("x"), String("y")).getBuffer(), abc.getBuffer());
    EXPECT_EQ(abc.replace(String("ab"), String("ab")).getBuffer(), abc.getBuffer());
}

TEST(String, ReplaceByte)
{
    const String path("C:\\a\\b");
    EXPECT_EQ(bytesOf(path.replaceByte('\\', '/')), "C:/a/b");
    EXPECT_EQ(path.replaceByte('x', '/').getBuffer(), path.getBuffer());
    EXPECT_EQ(path.replaceByte('a', 'a').getBuffer(), path.getBuffer());
    // Buffers are shared between copies, so the replacement above had to go into a new one and
    // leave path as it was.
    EXPECT_EQ(bytesOf(path), "C:\\a\\b");
}

TEST(String, Compare)
{
    EXPECT_EQ(String("abc").compare(String("abd"), 0), -1);
    EXPECT_EQ(String("abd").compare(String("abc"), 0), 1);
    EXPECT_EQ(String("abc").compare(String("abc"), 0), 0);
    // The number is the index in the receiver where comparing starts: abc from 1 on is bc.
    EXPECT_EQ(String("abc").compare(String("bc"), 1), 0);
    // When one text is a prefix of the other, the shorter one sorts first.
    EXPECT_EQ(String("ab").compare(String("abc"), 0), -1);
    EXPECT_EQ(String("abc").compare(String("ab"), 0), 1);
    // Unsigned bytes: non-ASCII sorts after ASCII.
    EXPECT_EQ(String("é").compare(String("z"), 0), 1);
}

TEST(String, CaseInsensitiveOperations)
{
    EXPECT_EQ(String("ABC").compareCaseInsensitive(String("abc")), 0);
    // Case is folded before ordering, so c against d decides. With the raw bytes, a would sort
    // after A and the answer would be 1.
    EXPECT_EQ(String("abc").compareCaseInsensitive(String("ABD")), -1);
    EXPECT_TRUE(String("ÀB").equalsCaseInsensitive(String("àb")));
    EXPECT_TRUE(String("User Presets 1").equalsCaseInsensitive(String("USER PRESETS 1")));
    EXPECT_FALSE(String("ab").equalsCaseInsensitive(String("abc")));
    // Only the fixed table folds case: the Kelvin sign stays as it is.
    EXPECT_FALSE(String("\xE2\x84\xAA").equalsCaseInsensitive(String("k")));
    // ß is already lower case and stays a single character.
    EXPECT_EQ(bytesOf(String("ÄÖÜ ΑΒΓ Straße").toLowerCase()), "äöü αβγ straße");
}

TEST(String, UnicodeConstructorNormalisesMalformedText)
{
    // A byte 0xF8 ends the text there.
    EXPECT_EQ(bytesOf(String("a\xF8"
                             "bcdef")),
              "a");
    // A stray continuation byte is taken as a code point of its own.
    const String stray("\x80");
    // The byte becomes U+0080, which takes the two bytes C2 80 in UTF-8.
    EXPECT_EQ(stray.sizeInBytes(false), 2);
    EXPECT_EQ(static_cast<unsigned char>(stray.cString()[0]), 0xC2);
    EXPECT_EQ(static_cast<unsigned char>(stray.cString()[1]), 0x80);
    // A sequence cut short by another byte keeps the bits read so far.
    EXPECT_EQ(String("\xC3"
                     "A")
                  .length(),
              1);
}

TEST(String, ByteRangeConstructorCopiesBytesAsTheyAre)
{
    const char bytes[] = "xx\x80yy";
    // Takes the bytes from offset 2 up to but not including 4. Unlike the constructor above, this
    // one does not re-encode the stray 0x80, so the size stays 2.
    const String s(bytes, 2, 4);
    EXPECT_EQ(s.sizeInBytes(false), 2);
    EXPECT_EQ(s.length(), 2);
    // Comparing three bytes also checks the terminating NUL after the two copied ones.
    EXPECT_EQ(std::memcmp(s.cString(), "\x80y", 3), 0);
}

TEST(String, WalkNeverStepsOverTheTerminator)
{
    // The last sequence is cut short by the NUL; every operation must stop
    // at the end of the bytes (the sanitizer build checks the reads).
    const char bytes[] = "a\xE2\x82";
    const String s(bytes, 0, 3);
    // The cut sequence E2 82 counts as one code point after the a, and substring and trimCharacter
    // below keep both of its bytes.
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(s.substring(1).sizeInBytes(false), 2);
    EXPECT_EQ(s.indexOf(String("b"), 0), -1);
    EXPECT_FALSE(s.endsWith(String("€")));
    EXPECT_EQ(s.trimCharacter('a').sizeInBytes(false), 2);
    // A lead byte with nothing after it decodes to 0, which ends the text.
    EXPECT_EQ(String(std::string("x\xF0")).length(), 1);
}

TEST(String, Utf16Constructor)
{
    // D83D DE00 is a surrogate pair and yields the single code point U+1F600, so four units give a
    // length of 3. The final 0 ends the text.
    const char16_t text[] = {u'a', 0x00E9, 0xD83D, 0xDE00, 0};
    const String s(text);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.codePointAt(2), 0x1F600u);
    EXPECT_EQ(bytesOf(s), "aé😀");
}

TEST(String, StdStringConversions)
{
    const std::string source("Ström");
    const String s(source);
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s.toStdString(), source);
    // A null string converts to an empty std::string, so the difference between null and empty is
    // lost here.
    EXPECT_EQ(String().toStdString(), "");
}

TEST(String, BoolConstructor)
{
    // The second argument chooses words instead of digits.
    EXPECT_EQ(bytesOf(String(true, false)), "1");
    EXPECT_EQ(bytesOf(String(false, false)), "0");
    EXPECT_EQ(bytesOf(String(true, true)), "true");
    EXPECT_EQ(bytesOf(String(false, true)), "false");
}

TEST(String, TextToNumber)
{
    EXPECT_EQ(String("120").toInt(), 120);
    // Parsing stops at the first character that is not part of the number and keeps what came
    // before.
    EXPECT_EQ(String("12abc").toInt(), 12);
    EXPECT_EQ(String("-0.5").toDouble(), -0.5);
    // A null text gives 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(String().toInt(), 0);
}

TEST(String, FromOwnedBufferAdoptsTheBytes)
{
    // Room for two bytes of é, the exclamation mark and the NUL. The test does not free the block,
    // because the String takes it over.
    char* bytes = static_cast<char*>(std::malloc(4));
    std::memcpy(bytes, "é!", 4);
    const String s = String::fromOwnedBuffer(bytes);
    EXPECT_EQ(s.cString(), bytes);
    EXPECT_EQ(s.length(), 2);
}

TEST(String, CopiesShareTheBufferAndCountReferences)
{
    String a("shared");
    Pyrix::CharPointer<0>* buffer = a.getBuffer();
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    {
        String b = a;
        String c;
        c = b;
        EXPECT_EQ(b.getBuffer(), buffer);
        EXPECT_EQ(c.getBuffer(), buffer);
        // One reference each for a, b and c.
        EXPECT_EQ(buffer->getReferenceCount(), 3);
        // Assigning a string to itself must leave the count as it was; dropping the old reference
        // first could free a buffer that is still needed.
        c = c;
        EXPECT_EQ(buffer->getReferenceCount(), 3);
        c = String("other");
        EXPECT_EQ(buffer->getReferenceCount(), 2);
        // Moving hands the reference over and leaves b null, so the count stays at 2, held by a
        // and d.
        String d(std::move(b));
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(buffer->getReferenceCount(), 2);
    }
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    a = String();
    EXPECT_TRUE(a.isNull());
}

TEST(String, CopiesOnManyThreadsKeepTheCountExact)
{
    const String shared("across threads");
    std::vector<std::thread> threads;
    // Each round takes and releases two references to the same buffer while three other threads do
    // the same. If the count were not changed atomically, updates could get lost and the final
    // value would differ from 1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i)
            {
                String copy = shared;
                String another;
                another = copy;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.getBuffer()->getReferenceCount(), 1);
    EXPECT_EQ(bytesOf(shared), "across threads");
}

namespace
{
class CommaLocale : public ::testing::Test
{
protected:
    // In this locale the C library writes and reads a decimal comma. The test fails here if the
    // locale is not installed, since the checks would prove nothing without it.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr); }
    // The locale belongs to the whole process, so it must be reset before other tests run.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};
}

TEST_F(CommaLocale, NumbersAreFormattedWithThePoint)
{
    EXPECT_EQ(bytesOf(String(2.5, "%.3f")), "2.500");
    EXPECT_EQ(bytesOf(String(0.5, "%f")), "0.500000");
    EXPECT_EQ(bytesOf(String(0.25f, "%.2f")), "0.25");
    EXPECT_EQ(bytesOf(String(1234567, "%i")), "1234567");
    // strtod under this locale would stop at the point and return 1.
    EXPECT_EQ(String("1.5").toDouble(), 1.5);
}

TEST_F(CommaLocale, ZeroIsAlwaysWrittenAsZero)
{
    // Zero ignores the format and is written as a bare 0, with no decimals and no minus sign.
    EXPECT_EQ(bytesOf(String(0.0, "%.3f")), "0");
    EXPECT_EQ(bytesOf(String(-0.0, "%.3f")), "0");
    EXPECT_EQ(bytesOf(String(0.0, "%f")), "0");
    EXPECT_EQ(bytesOf(String(-0.0f, "%e")), "0");
    // A tiny value is not zero and goes through the format, giving 0.000000 here.
    EXPECT_NE(bytesOf(String(1e-9, "%f")), "0");
}

// The case-insensitive comparisons answer exactly what comparing the
// lower-case forms answers, for valid and broken UTF-8 alike.
TEST(String, CaseInsensitiveComparisonsAgreeWithTheLowerCaseForms)
{
    // Some literals are split because a following letter such as B would otherwise be read as part
    // of the hex escape.
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "ab",
        "AB",
        "abc",
        "ABD",
        "\xC3\x80"
        "B",
        "\xC3\xA0"
        "b",
        "\xE2\x84\xAA",
        "k",
        "K",
        "\xCE\xA3\xCE\xB1",
        "\xCF\x83\xCE\xB1",
        "Z",
        "z\xC3\x80",
        // Broken: a stray continuation byte, a cut sequence, lead bytes 0xF8
        // and 0xFF (which end the lower-case text), an overlong NUL, a value
        // above U+10FFFF (U+FFFD in the lower-case text) and U+FFFD itself.
        "a\x80"
        "b",
        "A\x80"
        "B",
        "a\xC3",
        "ab\xF8"
        "cd",
        "AB\xFF"
        "xy",
        "ab",
        "\xC0\x80"
        "x",
        "\xF7\xBF\xBF\xBF",
        "\xEF\xBF\xBD",
        "\xF4\x90\x80\x80"
        "A",
        "\xEF\xBF\xBD"
        "a",
    };
    // The comparisons are held to the same sign here, not to the same number.
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    std::vector<std::string> all = texts;
    // Adds each ASCII character followed by x; 0 is left out because it would end the text. Every
    // text then meets every other in both orders, and itself.
    for (int c = 1; c < 128; ++c)
        all.push_back(std::string(1, static_cast<char>(c)) + "x");
    for (const std::string& x : all)
        for (const std::string& y : all)
        {
            const String a(x.c_str()), b(y.c_str());
            SCOPED_TRACE(testing::Message() << testing::PrintToString(x) << " vs " << testing::PrintToString(y));
            EXPECT_EQ(a.equalsCaseInsensitive(b), a.toLowerCase() == b.toLowerCase());
            EXPECT_EQ(sign(a.compareCaseInsensitive(b)), sign(a.toLowerCase().compare(b.toLowerCase(), 0)));
        }
    const String null;
    // Ordering treats null like an empty text, although equalsCaseInsensitive answers false for a
    // null operand.
    EXPECT_EQ(null.compareCaseInsensitive(String("")), 0);
    EXPECT_EQ(null.compareCaseInsensitive(String("a")), -1);
    EXPECT_EQ(String("a").compareCaseInsensitive(null), 1);
}

// Comparing a long text ignoring case makes no copy of it and stops at the
// first difference: a 16 MB name against many other names runs in a child
// whose address space may grow by far less than the text's lower-case copy
// and whose processor time is bounded (a program name once cost 2 s per MB
// when a bank was searched for it).
TEST(String, CaseInsensitiveComparisonsOfLongTextsCopyNothing)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the sanitizer's shadow memory makes an address-space limit meaningless";
    // The long texts are built before the child starts, so their memory does not count towards its
    // permitted growth.
    const String longName(std::string(size_t(16) << 20, 'N').c_str());
    const String sameIgnoringCase(std::string(size_t(16) << 20, 'n').c_str());
    std::vector<String> others;
    for (int i = 0; i < 1000; ++i)
        others.emplace_back(("Program " + std::to_string(i)).c_str());
    // The growth limit is 8 MB, half of what one lower-case copy of the 16 MB name would need.
    const std::string failure = PyrixTest::failureWithinBounds(uint64_t(8) << 20, 20, [&] {
        // The first letters already decide: n sorts before p, so each name must give unequal and
        // -1 without reading further.
        for (const String& other : others)
            if (longName.equalsCaseInsensitive(other) || longName.compareCaseInsensitive(other) != -1)
                return false;
        // These two differ nowhere when case is ignored, so both calls have to go through the full
        // 16 MB within the same bounds.
        return longName.equalsCaseInsensitive(sameIgnoringCase) &&
               longName.compareCaseInsensitive(sameIgnoringCase) == 0;
    });
    EXPECT_EQ(failure, "");
}
