#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/JSON.h"
#include "core/NamedVariant.h"
#include "core/Variant.h"
#include "support/BoundedChild.h"

using namespace Pyrix;

namespace
{
Result parse(const std::string& text, Variant& out)
{
    return JSON::parseJsonText(String(text.c_str()), out);
}

std::string written(const Variant& v)
{
    return JSON::toJsonText(v).toStdString();
}

Variant object(std::initializer_list<std::pair<const char*, Variant>> members)
{
    Variant v(Variant::Type::Object);
    for (const auto& m : members)
        v.getObject().setValue(String(m.first), m.second);
    return v;
}

Variant array(std::initializer_list<Variant> elements)
{
    Variant v(Variant::Type::Array);
    for (const auto& e : elements)
        v.getArray().add(e);
    return v;
}
}

TEST(JSONReader, EveryFailureMessageIsExact)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"42", "Not a valid JSON root."},
        {"\"x\"", "Not a valid JSON root."},
        {"true", "Not a valid JSON root."},
        {"[ /* c */ 1 ]", "Unexpected value."},
        {"[,1]", "Unexpected value."},
        {"[ .5 ]", "Unexpected value."},
        {"[ 1,", "Unexpected end-of-input in object declaration."},
        {"[", "Unexpected end-of-input in object declaration."},
        {"{", "Unexpected end-of-input in object declaration"},
        {"{ \"a\" : 1,", "Unexpected end-of-input in object declaration"},
        {"[1 2]", "Expected end of array character ']'."},
        {"[ tru ]", "Expected end of array character ']'."},
        {"[ 1", "Expected end of array character ']'."},
        {"{ \"a\" : 1 \"b\" : 2 }", "Expected object member declaration."},
        {"{ \"a\" : nul }", "Expected object member declaration."},
        {"{ \"\" : 1 }", "Expected object member declaration."},
        {"{ a : 1 }", "Expected object member declaration."},
        {"{ \"a\" : 1", "Expected object member declaration."},
        {"{ \"abc", "Expected terminating \" char."},
        {"{ \"a\" 1 }", "Expected ':' char."},
        {"[ \"abc", "Expected end of string character '\"'."},
        {"[ \"a\\nb\" ]", "Invalid character escaping sequence."},
        {"[ \"a\\/b\" ]", "Invalid character escaping sequence."},
        {"[ \"\\u0041\" ]", "Invalid character escaping sequence."},
        {"[ 1x ]", "Number format not valid: 1x"},
        {"{ \"a\" : 2:3 }", "Number format not valid: 2:3"},
        {"[ - ]", "Number format not valid: -"},
        {"[ 1.2.3 ]", "Number format not valid: 1.2.3"},
        {"[ -inf ]", "Number format not valid: -inf"},
    };
    for (const auto& c : cases)
    {
        Variant out;
        const Result r = parse(c.text, out);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.code, 0) << c.text;
        EXPECT_EQ(r.message.toStdString(), c.message) << c.text;
    }
}

TEST(JSONReader, EmptyAndBlankTextReadAsNull)
{
    for (const char* text : {"", "  \n", "\t\r\v\f "})
    {
        Variant out(5);
        const Result r = parse(text, out);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message.toStdString(), "OK");
        EXPECT_TRUE(out.isNull());
    }
    Variant out(5);
    EXPECT_TRUE(JSON::parseJsonText(String(), out).ok);
    EXPECT_TRUE(out.isNull());
}

TEST(JSONReader, RefusedRootLeavesTheOutputUntouched)
{
    Variant out(7);
    EXPECT_FALSE(parse("42", out).ok);
    ASSERT_TRUE(out.isInt());
    EXPECT_EQ(out.getInt(), 7);
}

TEST(JSONReader, AcceptsTheDialectsLiberties)
{
    Variant out;
    ASSERT_TRUE(parse(" \t{ \"a\" : 1 }", out).ok);
    EXPECT_EQ(out, object({{"a", 1}}));

    ASSERT_TRUE(parse("[1,]", out).ok);
    EXPECT_EQ(out, array({1}));

    ASSERT_TRUE(parse("{ \"a\" : 1, }", out).ok);
    EXPECT_EQ(out, object({{"a", 1}}));

    ASSERT_TRUE(parse("{ \"a\" junk : 1 }", out).ok);
    EXPECT_EQ(out, object({{"a", 1}}));

    ASSERT_TRUE(parse("{ }xyz", out).ok);
    EXPECT_TRUE(out.isObject());
    EXPECT_EQ(out.getObject().size(), 0);

    ASSERT_TRUE(parse("[true,false,null]", out).ok);
    ASSERT_EQ(out.getArray().size(), 3);
    EXPECT_TRUE(out.getArray().get(0).getBool());
    EXPECT_FALSE(out.getArray().get(1).getBool());
    EXPECT_TRUE(out.getArray().get(2).isNull());
}

TEST(JSONReader, DuplicateNamesKeepTheFirstPlaceAndTheLastValue)
{
    Variant out;
    ASSERT_TRUE(parse("{ \"a\" : 1, \"a\" : 2, \"b\" : 3 }", out).ok);
    const Array<NamedVariant>& members = out.getObject();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.get(0).name.toStdString(), "a");
    EXPECT_EQ(members.get(0).value.getInt(), 2);
    EXPECT_EQ(members.get(1).name.toStdString(), "b");
    EXPECT_EQ(members.get(1).value.getInt(), 3);
}

TEST(JSONReader, StringsKeepRawBytesAndOnlyTwoEscapes)
{
    Variant out;
    ASSERT_TRUE(parse("[ \"a\\\\b\", \"q\\\"\", \"\\\\\\\"\", \"line\nbreak\", \"\xC3\xA9\xE2\x82\xAC\" ]", out).ok);
    const Array<Variant>& e = out.getArray();
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e.get(0).getString().toStdString(), "a\\b");
    EXPECT_EQ(e.get(1).getString().toStdString(), "q\"");
    EXPECT_EQ(e.get(2).getString().toStdString(), "\\\"");
    EXPECT_EQ(e.get(3).getString().toStdString(), "line\nbreak");
    EXPECT_EQ(e.get(4).getString().toStdString(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(e.get(4).getString().length(), 2);
}

TEST(JSONReader, NumbersAreIntegersOrDoublesByTheirText)
{
    Variant out;
    ASSERT_TRUE(parse("[ 7, -0, +3, 1.5, 2e3, 1E-2, -.5, 7., 15.0 ]", out).ok);
    const Array<Variant>& e = out.getArray();
    ASSERT_EQ(e.size(), 9);
    const bool isInt[] = {true, true, true, false, false, false, false, false, false};
    const double values[] = {7, 0, 3, 1.5, 2000, 0.01, -0.5, 7, 15};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(e.get(i).isInt(), isInt[i]) << i;
        const double v = e.get(i).isInt() ? e.get(i).getInt() : e.get(i).getDouble();
        EXPECT_DOUBLE_EQ(v, values[i]) << i;
    }
}

TEST(JSONReader, FailureKeepsWhatWasReadBefore)
{
    Variant out;
    EXPECT_FALSE(parse("{ \"a\" : 1, \"b\" : [ 2, 3 x ], \"c\" : 4 }", out).ok);
    // The failing array set itself to null and was not stored; "a" stays.
    ASSERT_TRUE(out.isObject());
    ASSERT_EQ(out.getObject().size(), 1);
    EXPECT_EQ(out.getObject().get(0).name.toStdString(), "a");

    EXPECT_FALSE(parse("[ 1, 2, [ 3, ?", out).ok);
    ASSERT_TRUE(out.isArray());
    EXPECT_EQ(out, array({1, 2}));

    // The level that detects the fault becomes null itself.
    EXPECT_FALSE(parse("[ 1 2 ]", out).ok);
    EXPECT_TRUE(out.isNull());
}

TEST(JSONReader, CutMultiByteSequencesEndAtTheEndOfTheText)
{
    Variant out;
    EXPECT_EQ(parse("{ \"\xE2", out).message.toStdString(), "Expected terminating \" char.");
    EXPECT_EQ(parse("[ \"\xF0\x9F", out).message.toStdString(), "Expected end of string character '\"'.");
    EXPECT_EQ(parse("{ \"a\" \xE2", out).message.toStdString(), "Expected ':' char.");
}

TEST(JSONReader, NestingIsLimited)
{
    const int limit = JSON::maximumDepth;
    Variant out;
    const std::string deepest =
        std::string(static_cast<size_t>(limit), '[') + std::string(static_cast<size_t>(limit), ']');
    EXPECT_TRUE(parse(deepest, out).ok);

    const std::string tooDeep =
        std::string(static_cast<size_t>(limit + 1), '[') + std::string(static_cast<size_t>(limit + 1), ']');
    Result r = parse(tooDeep, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Nesting too deep: more than 512 levels of arrays and objects.");

    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{ \"a\" : ";
    r = parse(objects, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Nesting too deep: more than 512 levels of arrays and objects.");
}

TEST(JSONWriter, WritesTheExactBytes)
{
    struct Case
    {
        Variant value;
        const char* text;
    };
    Variant nullString(Variant::Type::String);
    const Case cases[] = {
        {object({{"a", 1}, {"b", array({true, 0.25})}}), "{ \"a\" : 1, \"b\" : [ true, 0.250000 ] }"},
        {Variant(0.0), "0"},
        {Variant(-0.0), "0"},
        {Variant(1.0), "1.000000"},
        {Variant(0.1234567), "0.123457"},
        {Variant(-3), "-3"},
        {Variant(false), "false"},
        {Variant(), "null"},
        {nullString, "null"},
        {Variant("say \"hi\""), "\"say \\\"hi\\\"\""},
        {Variant("a\\b"), "\"a\\\\b\""},
        {Variant("tab\tline\n"), "\"tab\tline\n\""},
        {Variant(Variant::Type::Object), "{  }"},
        {Variant(Variant::Type::Array), "[  ]"},
        {array({Variant(Variant::Type::Array), object({{"x", Variant(Variant::Type::Object)}})}),
         "[ [  ], { \"x\" : {  } } ]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.value), c.text);
}

TEST(JSONWriter, NonFiniteDoublesAreWrittenAsZero)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values)
    {
        const Variant doc = object({{"x", v}});
        const std::string text = written(doc);
        EXPECT_EQ(text, "{ \"x\" : 0 }");
        Variant back;
        EXPECT_TRUE(parse(text, back).ok);
    }
}

TEST(JSONWriter, RoundTripReadsBackAnEqualTree)
{
    const Variant doc = object({
        {"name", "Crunch \"Lead\" \\ 1"},
        {"gain", 0.5},
        {"index", -12},
        {"on", true},
        {"list", array({1, 2.5, "x", array({}), object({{"k", false}})})},
        {"utf8", "\xC3\x80\xE2\x82\xAC\xF0\x9F\x98\x80"},
    });
    Variant back;
    ASSERT_TRUE(parse(written(doc), back).ok);
    EXPECT_EQ(back, doc);
    EXPECT_EQ(written(back), written(doc));
}

// Objects of any size keep the first place and the last value of a repeated
// name, whether their names are searched directly or through the table that
// larger objects use.
TEST(JSONReader, DuplicateNamesInObjectsOfEverySize)
{
    for (const int distinct : {1, 15, 16, 17, 40, 1000})
    {
        SCOPED_TRACE(distinct);
        // Every name once in order, then every third name again (later
        // values), then the first and the last name once more.
        std::string text = "{";
        std::vector<int> expected(static_cast<size_t>(distinct));
        auto member = [&text](int name, int value) {
            text += "\"n" + std::to_string(name) + "\" : " + std::to_string(value) + ", ";
        };
        for (int i = 0; i < distinct; ++i)
        {
            member(i, i);
            expected[static_cast<size_t>(i)] = i;
        }
        for (int i = 0; i < distinct; i += 3)
        {
            member(i, 100000 + i);
            expected[static_cast<size_t>(i)] = 100000 + i;
        }
        member(distinct - 1, -1);
        member(0, -2);
        expected[static_cast<size_t>(distinct - 1)] = -1;
        expected[0] = -2;
        text += "}";

        Variant out;
        ASSERT_TRUE(parse(text, out).ok);
        const Array<NamedVariant>& members = out.getObject();
        ASSERT_EQ(members.size(), distinct);
        for (int i = 0; i < distinct; ++i)
        {
            EXPECT_EQ(members.get(i).name.toStdString(), "n" + std::to_string(i));
            EXPECT_EQ(members.get(i).value.getInt(), expected[static_cast<size_t>(i)]);
        }
    }
}

namespace
{
// The largest document the system reads (bank files, host state).
constexpr size_t sizeCap = size_t(16) << 20;

// Repeats the unit between the opening and the closing text until the
// document is about the size cap; count is the number of units.
std::string filledDocument(const std::string& open, const std::function<std::string(size_t)>& unit,
                           const std::string& close, size_t& count)
{
    std::string text = open;
    text.reserve(sizeCap + 64);
    count = 0;
    for (;;)
    {
        const std::string next = unit(count);
        if (text.size() + next.size() + close.size() > sizeCap)
            break;
        text += next;
        ++count;
    }
    return text + close;
}

struct SizeCapCase
{
    const char* what;
    std::string open;
    std::function<std::string(size_t)> unit;
    std::string close;
    std::function<bool(const Variant&, size_t)> check;
};

std::string memberName(size_t i)
{
    return "\"m" + std::to_string(i) + "\":";
}

bool arrayOf(const Variant& v, size_t n)
{
    return v.isArray() && static_cast<size_t>(v.getArray().size()) == n;
}

const std::vector<SizeCapCase>& sizeCapCases()
{
    static const std::vector<SizeCapCase> cases = {
        {"one object of distinct members", "{", [](size_t i) { return memberName(i) + "0,"; }, "}",
         [](const Variant& v, size_t n) { return v.isObject() && static_cast<size_t>(v.getObject().size()) == n; }},
        {"one object whose names repeat", "{", [](size_t i) { return memberName(i % 50000) + "1,"; }, "}",
         [](const Variant& v, size_t) { return v.isObject() && v.getObject().size() == 50000; }},
        {"an array of empty arrays", "[", [](size_t) { return std::string("[],"); }, "]", arrayOf},
        {"an array of empty objects", "[", [](size_t) { return std::string("{},"); }, "]", arrayOf},
        {"an array of small objects", "[", [](size_t) { return std::string("{\"a\":[0]},"); }, "]", arrayOf},
        {"an array of empty texts", "[", [](size_t) { return std::string("\"\","); }, "]", arrayOf},
    };
    return cases;
}
}

class JSONReaderAtTheSizeCap : public ::testing::TestWithParam<size_t>
{};

// Documents at the size cap are read in time linear in their size and in
// memory bounded by a small multiple of it: each is read in a child process
// whose processor time and address space are limited (an object of 100,000
// members once took a minute, one of a million would take hours; a document
// of empty arrays once took 100 times its size).
TEST_P(JSONReaderAtTheSizeCap, ReadsInBoundedTimeAndMemory)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the sanitizer's shadow memory makes an address-space limit meaningless";
    const SizeCapCase& c = sizeCapCases()[GetParam()];
    SCOPED_TRACE(c.what);
    size_t count = 0;
    const std::string document = filledDocument(c.open, c.unit, c.close, count);
    const String text(document.c_str());
    // At most 48 bytes per byte of text (an empty text or array in an array
    // costs its slot and its own allocation, about 40), and a minute of
    // processor time where a few seconds suffice.
    const std::string failure = PyrixTest::failureWithinBounds(48 * uint64_t(sizeCap), 60, [&text, &c, count] {
        Variant out;
        return JSON::parseJsonText(text, out).ok && c.check(out, count);
    });
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(Documents, JSONReaderAtTheSizeCap, ::testing::Range(size_t(0), sizeCapCases().size()));
