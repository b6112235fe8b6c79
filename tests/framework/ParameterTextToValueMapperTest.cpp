/*
 * Tests ParameterTextToValueMapper, which turns a normalised value into display text and typed
 * text back into a value. A mapper holds slices that divide the 0..1 axis; a slice is either a
 * number with its own range, unit and format, or a fixed label. For output the slice containing
 * the value writes the text; for input the mapper looks for a slice whose range takes the number
 * or, in labels mode, whose label matches. The parse tests preload the output variable, so they
 * also show when a parse leaves it alone.
 */
#include "framework/ParameterTextToValueMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Pyrix;

namespace
{
std::string text(const String& s)
{
    return s.toStdString();
}

// Values below 1e-9 read OFF, and the rest of the axis spans -60 to 0 dB. The first slice leaves
// out its axis end, so exactly 1e-9 already reads -60.0. The slices come from new and the tests
// never delete them: the mapper is treated as their owner.
ParameterTextToValueMapper offAndDecibels()
{
    return ParameterTextToValueMapper(Array<ParameterRangeSlice<float>*>{
        new LabeledParameterRangeSlice<float>(0.0f, 1e-9f, false, ParameterRange(-1.0f, -1.0f, 0, false, false),
                                              String("OFF")),
        new NumericParameterRangeSlice<float>(1e-9f, 1.0f, false, ParameterRange(-60.0f, 0.0f, 0, true, true),
                                              String("dB"), String("%.1f"))});
}
}

TEST(ParameterTextToValueMapperTest, NumericMapperTexts)
{
    ParameterTextToValueMapper mapper(-12.0f, 12.0f, ParameterRange::Linear, 1, String("dB"));
    EXPECT_EQ(text(mapper.getName()), "ParameterTextToValueMapper");
    EXPECT_EQ(mapper.getValue(), 0.5f);
    EXPECT_EQ(mapper.getDefaultValue(), 0.5f);
    EXPECT_EQ(text(mapper.toText(0.5f)), "0"); // an exact 0 prints as 0
    // Three quarters of the span: -12 + 0.75 * 24 = 6, printed with the one decimal asked for.
    EXPECT_EQ(text(mapper.toText(0.75f)), "6.0");
    EXPECT_EQ(text(mapper.toAlternateText(0.75f)), "6.0 dB");
    EXPECT_FLOAT_EQ(mapper.toDisplayValue(0.25f), -6.0f);
    mapper.setValue(1.0f);
    EXPECT_EQ(text(mapper.getText()), "12.0");
    EXPECT_EQ(text(mapper.getAlternateText()), "12.0 dB");
    EXPECT_EQ(text(mapper.getSliceText(0)), "12.0 dB");
    EXPECT_FLOAT_EQ(mapper.getDisplayValue(), 12.0f);

    ParameterTextToValueMapper bare(0.0f, 100.0f, ParameterRange::Linear, 0, String(""));
    EXPECT_EQ(text(bare.toText(0.333f)), "33");
    EXPECT_EQ(text(bare.toAlternateText(0.333f)), text(bare.toText(0.333f)));

    // The curve type gets its default shape.
    ParameterTextToValueMapper rational(0.0f, 1.0f, ParameterRange::Rational, 2, String(""));
    EXPECT_EQ(rational.getSlice(0)->range.skew, 9.0f);
    EXPECT_EQ(text(rational.toText(0.5f)), "0.10");
}

TEST(ParameterTextToValueMapperTest, ParsingTypedText)
{
    const ParameterTextToValueMapper mapper(-12.0f, 12.0f, ParameterRange::Linear, 1, String("dB"));
    struct Case
    {
        const char* typed;
        bool normalisedOk;
        float normalised; // expected out (starting from 0.4)
        bool plainOk;
        float plain; // expected out (starting from 99)
    };
    // The two parsers differ outside the range: -20 and 13 become the nearest end, 0 or 1, as
    // normalised values but are refused as plain ones. Inside it they agree: 6 lies (6 + 12) / 24
    // = 0.75 along the axis. The unit is optional, and its case and the blanks around it do not
    // matter.
    const Case cases[] =
        {
            {" 6 DB ", true, 0.75f, true, 6.0f},  {"6dB", true, 0.75f, true, 6.0f},
            {"-12", true, 0.0f, true, -12.0f},    {"12 db", true, 1.0f, true, 12.0f},
            {"-20", true, 0.0f, false, 99.0f}, // below the range: 0, but no plain value
            {"13", true, 1.0f, false, 99.0f},     {"abc", false, 0.4f, false, 99.0f},
            {"", false, 0.4f, false, 99.0f},      {"dB", false, 0.4f, false, 99.0f},
            {"6 dB dB", true, 0.75f, true, 6.0f}, // cut at the first occurrence of the unit
        };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        float normalised = 0.4f;
        EXPECT_EQ(mapper.parseNormalisedValue(String(c.typed), normalised), c.normalisedOk);
        EXPECT_FLOAT_EQ(normalised, c.normalised);
        float plain = 99.0f;
        EXPECT_EQ(mapper.parsePlainValue(String(c.typed), plain), c.plainOk);
        EXPECT_FLOAT_EQ(plain, c.plain);
        float parsed = 0.4f;
        EXPECT_EQ(mapper.parseText(String(c.typed), &parsed), c.normalisedOk);
        EXPECT_FLOAT_EQ(parsed, c.normalised);
    }
    // Without a place for the result parseText reports false, even for a valid number.
    EXPECT_FALSE(mapper.parseText(String("6"), nullptr));
}

TEST(ParameterTextToValueMapperTest, UnitInsideTheNumberCutsAtItsFirstOccurrence)
{
    const ParameterTextToValueMapper mapper(0.0f, 10000.0f, ParameterRange::Linear, 0, String("e"));
    float plain = -1.0f;
    EXPECT_TRUE(mapper.parsePlainValue(String("1e3e"), plain));
    // The cut leaves "1", so the exponent never reaches the number parser and the result is 1, not
    // 1000.
    EXPECT_EQ(plain, 1.0f);
}

TEST(ParameterTextToValueMapperTest, LabelledAndNumericSlices)
{
    ParameterTextToValueMapper mapper = offAndDecibels();
    ASSERT_EQ(mapper.getNumSlices(), 2);
    EXPECT_FALSE(mapper.getSlice(0)->includesAxisEnd);
    // Both slices were built with false for this flag, so the mapper itself closes the last one;
    // otherwise the value 1.0 would belong to no slice.
    EXPECT_TRUE(mapper.getSlice(1)->includesAxisEnd);
    EXPECT_EQ(text(mapper.toText(0.0f)), "OFF");
    EXPECT_EQ(text(mapper.toAlternateText(0.0f)), "OFF");
    EXPECT_EQ(text(mapper.toText(1.0f)), "0");
    EXPECT_EQ(text(mapper.toAlternateText(0.5f)), "-30.0 dB");
    EXPECT_EQ(text(mapper.toText(1e-9f)), "-60.0");

    // Labels mode matches labels only, ignoring case and blanks.
    mapper.setLabelsMode(true);
    float out = 0.7f;
    EXPECT_TRUE(mapper.parseNormalisedValue(String("  oFf "), out));
    // A label stands for a stretch of the axis, and parsing it gives the middle: half of 0..1e-9.
    EXPECT_FLOAT_EQ(out, 0.5e-9f);
    out = 0.7f;
    EXPECT_FALSE(mapper.parseNormalisedValue(String("-30"), out));
    EXPECT_FLOAT_EQ(out, 0.7f);

    mapper.setLabelsMode(false);
    EXPECT_FALSE(mapper.parseNormalisedValue(String("off"), out));
    EXPECT_FALSE(mapper.parseNormalisedValue(String("-30 dB"), out)); // this mapper has no unit
    EXPECT_TRUE(mapper.parseNormalisedValue(String("-30"), out));
    EXPECT_NEAR(out, 0.5f, 1e-6f);
    out = 0.7f;
    EXPECT_TRUE(mapper.parseNormalisedValue(String("-70"), out)); // below the first slice: 0
    EXPECT_FLOAT_EQ(out, 0.0f);
}

TEST(ParameterTextToValueMapperTest, ANumberBetweenSlicesLeavesTheValue)
{
    // The lower half of the axis shows 0 to 10 without the 10, the upper half 20 to 30. Numbers
    // from 10 up to just below 20 therefore belong to neither slice.
    ParameterTextToValueMapper mapper(Array<ParameterRangeSlice<float>*>{
        new NumericParameterRangeSlice<float>(0.0f, 0.5f, false, ParameterRange(0.0f, 10.0f, 0, true, false),
                                              String(""), String("%.0f")),
        new NumericParameterRangeSlice<float>(0.5f, 1.0f, false, ParameterRange(20.0f, 30.0f, 0, true, true),
                                              String(""), String("%.0f"))});
    float out = 0.3f;
    // The result true says that the text was a number, not that a slice took it; here the value
    // stays as it was.
    EXPECT_TRUE(mapper.parseNormalisedValue(String("15"), out));
    EXPECT_FLOAT_EQ(out, 0.3f);
    // A bound that its slice declines falls through to the next slice, or
    // to no slice at all.
    EXPECT_TRUE(mapper.parseNormalisedValue(String("10"), out));
    EXPECT_FLOAT_EQ(out, 0.3f);
    float plain = 0.0f;
    EXPECT_FALSE(mapper.parsePlainValue(String("10"), plain));
    EXPECT_TRUE(mapper.parseNormalisedValue(String("25"), out));
    // 25 is halfway through 20..30, and halfway through the slice's axis part 0.5..1 is 0.75.
    EXPECT_FLOAT_EQ(out, 0.75f);
    EXPECT_TRUE(mapper.parseNormalisedValue(String("31"), out));
    EXPECT_FLOAT_EQ(out, 1.0f);
    // The boundary between the slices belongs to the second one.
    EXPECT_EQ(text(mapper.toText(0.5f)), "20");
}

TEST(ParameterTextToValueMapperTest, CopiesOwnTheirSlices)
{
    ParameterTextToValueMapper original = offAndDecibels();
    ParameterTextToValueMapper copy(original);
    ASSERT_EQ(copy.getNumSlices(), 2);
    // A copy with the same pointers would have both mappers owning one slice, so the addresses
    // must differ while the contents compare equal.
    EXPECT_NE(copy.getSlice(0), original.getSlice(0));
    EXPECT_TRUE(copy.getSlice(1)->equals(*original.getSlice(1)));
    EXPECT_FALSE(copy.getSlice(0)->differs(*original.getSlice(0)));
    EXPECT_TRUE(copy.getSlice(0)->differs(*original.getSlice(1)));
    EXPECT_EQ(text(copy.toText(0.0f)), "OFF");

    ParameterTextToValueMapper assigned(0.0f, 1.0f, 0, 2, String("x"));
    // The target starts with a single slice and unit "x"; assignment replaces its whole set rather
    // than adding to it.
    assigned = original;
    EXPECT_EQ(assigned.getNumSlices(), 2);
    EXPECT_EQ(text(assigned.toAlternateText(0.5f)), "-30.0 dB");

    // A slice with a NaN bound never equals anything, itself included.
    NumericParameterRangeSlice<float> nanSlice(0.0f, NAN, true, ParameterRange(), String(""), String("%.1f"));
    // NaN differs from itself, and comparing the slice with itself also shows that equals has no
    // shortcut for the same object.
    EXPECT_FALSE(nanSlice.equals(nanSlice));
}
