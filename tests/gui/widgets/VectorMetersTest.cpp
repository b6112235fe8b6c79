/*
 * Checks two meters that round their input to a fixed number of steps before they draw. A value is
 * kept raw for reading back, rounded to a step for display, and leads to a repaint only when that
 * step changes. The tests watch both ends of this path: the pixels of a snapshot, and the repaint
 * counts and areas that the meters record. Sizes are chosen so that steps and positions work out
 * to numbers that can be checked by hand.
 */
#include "gui/widgets/VectorSimpleTunerMeterV2.h"
#include "gui/widgets/VectorVerticalMeter.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace PyrixTest;

namespace
{
const juce::Colour green(0xFF20C040), dark(0xFF101010), amber(0xFFFFA000);

// Rows of the snapshot's middle column drawn in the level colour.
int filledRows(const juce::Image& shot)
{
    // Only exact matches count, so a blended row at the edge of the level would be missing from
    // the total.
    int rows = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        rows += shot.getPixelAt(shot.getWidth() / 2, y) == green ? 1 : 0;
    return rows;
}

class VectorMetersTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};
}

TEST_F(VectorMetersTest, TheLevelFillsTheQuantisedShareFromTheBottom)
{
    struct Case
    {
        float level;
        double shown;
        int rows;
    };
    // 48 steps on a 12 x 96 meter: one step is two rows.
    const Case cases[] = {{0.51f, 0.5, 48}, {0.505f, 0.5, 48}, {1.0f, 1.0, 96},          {1.3f, 1.0, 96},
                          {-0.2f, 0.0, 0},  {0.01f, 0.0, 0},   {0.0105f, 1.0 / 48.0, 2}, {0.76f, 0.75, 72}};
    // Levels are clamped and rounded to the nearest step: 0.76 * 48 = 36.48 gives step 36, shown
    // as 0.75 and drawn as 72 rows. Near zero, 0.01 gives 0.48 and stays empty, while 0.0105 gives
    // 0.504 and lights one step.
    for (const auto& c : cases)
    {
        VectorVerticalMeter meter(green, dark, 48, "Input L");
        meter.setSize(12, 96);
        meter.setLevel(c.level);
        // The raw level keeps what was passed in, even outside the range, such as 1.3.
        EXPECT_DOUBLE_EQ(meter.getRawLevel(), static_cast<double>(c.level));
        EXPECT_NEAR(meter.getShownLevel(), c.shown, 1e-12) << c.level;
        const auto shot = snapshot(meter);
        EXPECT_EQ(filledRows(shot), c.rows) << c.level;
        if (c.rows > 0)
            EXPECT_EQ(shot.getPixelAt(6, 95), green) << "filled from the bottom";
        if (c.rows < 96)
            EXPECT_EQ(shot.getPixelAt(6, 0), dark);
    }
}

TEST_F(VectorMetersTest, OnlyAChangeOfStepRepaintsAndOnlyTheBandThatChanges)
{
    VectorVerticalMeter meter(green, dark, 48, "Output L");
    meter.setSize(10, 112);
    meter.setLevel(0.51f);
    // Only level changes are counted: the setSize call before it has added nothing.
    EXPECT_EQ(meter.getRepaintRequestCount(), 1);
    meter.setLevel(0.505f); // still 24/48
    EXPECT_EQ(meter.getRepaintRequestCount(), 1);

    struct Case
    {
        float from, to;
        juce::Rectangle<int> band;
    };
    const Case cases[] = {{0.0f, 1.0f, {0, 0, 10, 112}},
                          {1.0f, 0.0f, {0, 0, 10, 112}},
                          // 55.5 -> 56 and 112.5 -> 112 (halves to even):
                          // exactly the rows 56 to 111 that change
                          {0.0f, 0.5f, {0, 56, 10, 56}},
                          {0.5f, 0.75f, {0, 28, 10, 28}}, // 27.5 -> 28, 56.5 -> 56
                          {0.75f, 0.5f, {0, 28, 10, 28}}};
    // A new meter for each case, so the recorded area comes from its own two level changes. A rise
    // and a fall between the same levels must give the same band.
    for (const auto& c : cases)
    {
        VectorVerticalMeter m(green, dark, 48, "Meter");
        m.setSize(10, 112);
        m.setLevel(c.from);
        m.setLevel(c.to);
        EXPECT_EQ(m.getLastRepaintArea(), c.band) << c.from << " -> " << c.to;
    }
}

TEST_F(VectorMetersTest, AMeterIsOpaqueOnlyWithTwoOpaqueColours)
{
    EXPECT_TRUE(VectorVerticalMeter(green, dark, 48, "a").isOpaque());
    EXPECT_FALSE(VectorVerticalMeter(green, dark.withAlpha(0.5f), 48, "b").isOpaque());
    EXPECT_FALSE(VectorVerticalMeter(juce::Colours::transparentBlack, dark, 48, "c").isOpaque());
}

TEST_F(VectorMetersTest, TheTunerDiscTurnsGreenOnlyStrictlyInsideTheTunedBand)
{
    struct Case
    {
        float value;
        bool inTune;
    };
    // The limits 0.45 and 0.55 are themselves out of tune. With 400 steps each step is 0.0025, so
    // these inputs lie on steps and rounding does not move them across a limit.
    const Case cases[] = {{0.5f, true},   {0.46f, true}, {0.54f, true}, {0.45f, false},
                          {0.55f, false}, {0.3f, false}, {0.0f, false}, {1.0f, false}};
    for (const auto& c : cases)
    {
        VectorSimpleTunerMeterV2 meter(amber, 400, "Needle");
        meter.setSize(400, 20);
        meter.setValue(c.value);
        EXPECT_EQ(meter.isInTune(), c.inTune) << c.value;
        const auto shot = snapshot(meter);
        // The disc moves with the value, so its colour is sampled at its own centre rather than at
        // a fixed point.
        const auto centre = meter.getDiscArea().getCentre().roundToInt();
        EXPECT_EQ(shot.getPixelAt(centre.x, centre.y), c.inTune ? VectorSimpleTunerMeterV2::inTuneColour : amber)
            << c.value;
    }
    // The white ring marks the middle, over the disc.
    VectorSimpleTunerMeterV2 meter(amber, 400, "Needle");
    meter.setSize(400, 20);
    meter.setValue(0.5f);
    const auto ring = meter.getRingArea();
    EXPECT_FLOAT_EQ(ring.getCentreX(), 200.0f);
    // Samples the upper edge of the ring, where white must have been painted over the disc.
    EXPECT_EQ(snapshot(meter).getPixelAt(200, juce::roundToInt(ring.getY())).getBrightness() > 0.9f, true);
}

TEST_F(VectorMetersTest, TheDiscStaysHalfTheHeightAwayFromTheEnds)
{
    VectorSimpleTunerMeterV2 meter(amber, 100, "Mini");
    meter.setSize(200, 21); // half = 10
    meter.setValue(0.0f);
    EXPECT_FLOAT_EQ(meter.getDiscArea().getCentreX(), 10.0f);
    meter.setValue(1.0f);
    // The centre travels from 10 to 200 - 10 = 190. The disc is 19.95 wide, so its radius of 9.975
    // just fits at both ends.
    EXPECT_FLOAT_EQ(meter.getDiscArea().getCentreX(), 190.0f);
    EXPECT_FLOAT_EQ(meter.getDiscArea().getWidth(), 0.95f * 21.0f);
    EXPECT_FALSE(meter.isOpaque());
}

TEST_F(VectorMetersTest, TheTunerRepaintsOnlyWhenItsStepChanges)
{
    VectorSimpleTunerMeterV2 meter(amber, 100, "Mini");
    meter.setSize(200, 20);
    meter.setValue(0.503f);
    EXPECT_FLOAT_EQ(meter.getShownValue(), 0.5f);
    EXPECT_EQ(meter.getRepaintRequestCount(), 1);
    // With 100 steps, 0.503 and 0.504 both round to step 50, so no repaint is due; 0.506 rounds to
    // 51 and needs one.
    meter.setValue(0.504f);
    EXPECT_FLOAT_EQ(meter.getRawValue(), 0.504f);
    EXPECT_EQ(meter.getRepaintRequestCount(), 1);
    meter.setValue(0.506f);
    EXPECT_FLOAT_EQ(meter.getShownValue(), 0.51f);
    EXPECT_EQ(meter.getRepaintRequestCount(), 2);
    // Setting both colours to transparent adds no repaint request.
    meter.setBackgroundColour(juce::Colours::transparentBlack);
    meter.setOutlineColour(juce::Colours::transparentBlack);
    EXPECT_EQ(meter.getRepaintRequestCount(), 2);
}
