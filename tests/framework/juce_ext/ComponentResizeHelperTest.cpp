/*
 * The tests place JUCE components through a helper built with an owner and a design size, and
 * check the scaled bounds. Resizing the owner changes the scale, which the next placement uses.
 * The helper remembers a component's size at its first placement, so the order of setSize and
 * place calls matters.
 */
#include "framework/juce_ext/ComponentResizeHelper.h"

#include <gtest/gtest.h>

using Pyrix::juce_ext::ComponentResizeHelper;

namespace
{
// The JUCE initialiser comes first so that it outlives both components.
class ComponentResizeHelperTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::Component owner;
    juce::Component child;
};
}

TEST(ComponentResizeHelperRounding, HalvesGoToTheEvenNeighbour)
{
    struct Case
    {
        double value;
        int expected;
    };
    // Exact halves go to the even neighbour, so 12.5 gives 12 and 17.5 gives 18. Anything past the
    // half rounds normally, as 2.5001 gives 3.
    const Case cases[] = {{12.5, 12}, {17.5, 18}, {0.5, 0},    {1.5, 2},    {2.5, 2},      {-0.5, 0},
                          {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {7.0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ComponentResizeHelper::roundHalfToEven(c.value), c.expected) << c.value;
}

TEST_F(ComponentResizeHelperTest, SizesScaleFromTheFirstPlacementOnly)
{
    ComponentResizeHelper helper(&owner, 1000, 600);
    owner.setSize(1500, 900);
    child.setSize(100, 50);
    EXPECT_DOUBLE_EQ(helper.getScaleFactor(), 1.5);

    helper.placeComponent(&child, 201, 333);
    EXPECT_EQ(child.getWidth(), 150);
    EXPECT_EQ(child.getHeight(), 75);
    // Centre (round(301.5), round(499.5)) = (302, 500); JUCE's centre of an
    // odd height sits half a pixel up.
    EXPECT_EQ(child.getX(), 302 - 75);
    EXPECT_EQ(child.getY(), 500 - 37);

    owner.setSize(1000, 600);
    helper.placeComponent(&child, 201, 333);
    // The scale is back to 1, and the remembered 100 by 50 is used. Scaling the current size
    // instead would leave it at 150 by 75.
    EXPECT_EQ(child.getWidth(), 100);
    EXPECT_EQ(child.getHeight(), 50);
    EXPECT_EQ(child.getBounds().getCentre(), juce::Point<int>(201, 333));
}

TEST_F(ComponentResizeHelperTest, ScaledSizesRoundHalvesToEven)
{
    struct Case
    {
        int designWidth;
        int expected;
    };
    ComponentResizeHelper helper(&owner, 800, 600);
    owner.setSize(1000, 750); // scale 1.25
    // At 1.25 these become 12.5, 17.5, 2.5 and 7.5, all exact halves, giving 12, 18, 2 and 8.
    const Case cases[] = {{10, 12}, {14, 18}, {2, 2}, {6, 8}};
    // Distinct children: the helper remembers design sizes by address.
    juce::Component pieces[4];
    for (int i = 0; i < 4; ++i)
    {
        const Case& c = cases[i];
        juce::Component& piece = pieces[i];
        piece.setSize(c.designWidth, c.designWidth);
        helper.placeComponent(&piece, 0, 0);
        EXPECT_EQ(piece.getWidth(), c.expected) << c.designWidth;
        EXPECT_EQ(piece.getHeight(), c.expected) << c.designWidth;
    }
}

TEST_F(ComponentResizeHelperTest, CentredStretchedAndCentreOnlyPlacement)
{
    ComponentResizeHelper helper(&owner, 1000, 600);
    owner.setSize(1500, 700);
    child.setSize(40, 20);

    // Here the position is the top left corner and each axis has its own ratio: 100 * 1500 / 1000
    // = 150, and 100 * 700 / 600 = 116.67, cut to 116. The size uses 1.5 both ways.
    helper.placeComponentStretched(&child, 100, 100);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(150, 116, 60, 30));

    // The offset counts from the design centre (500, 300), and both axes use 1.5: 510 becomes 765
    // and 280 becomes 420.
    helper.placeComponentCentred(&child, 10, -20); // (510, 280) in design units
    EXPECT_EQ(child.getBounds().getCentre(), juce::Point<int>(765, 420));
    EXPECT_EQ(child.getWidth(), 60);

    juce::Component other;
    other.setSize(33, 11);
    // Only the centre is scaled, to (150, 300). Half of 33 and of 11 are cut to 16 and 5.
    helper.setScaledCentre(&other, 100, 200);
    EXPECT_EQ(other.getWidth(), 33);
    EXPECT_EQ(other.getHeight(), 11);
    EXPECT_EQ(other.getX(), 150 - 16);
    EXPECT_EQ(other.getY(), 300 - 5);
    // No design size was stored: a later placement takes the current size.
    other.setSize(10, 10);
    helper.placeComponent(&other, 0, 0);
    // 10 * 1.5 = 15; a remembered width of 33 would have given 50.
    EXPECT_EQ(other.getWidth(), 15);
}

TEST_F(ComponentResizeHelperTest, FontsScaleWithTheWidth)
{
    ComponentResizeHelper helper(&owner, 1000, 600);
    // Only the width grows, so the font follows 1250 / 1000 = 1.25, and 16 becomes 20.
    owner.setSize(1250, 600);
    juce::Label label;
    helper.applyScaledFont(label, 16.0f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 20.0f);
}
