/*
 * Drives image-backed buttons with synthetic mouse events and checks the pixels they paint, their
 * toggle state, the clicks they report and the points they accept. Two strips feed them: a loaded
 * one whose frames are told apart by shownFrameTag, and a small painted one with plain colours. A
 * test builds its button from a strip, changes its state by a call or a click, then reads a
 * snapshot, since the visible frame is the result that counts. Where a menu could open, a subclass
 * counts the request instead.
 */
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/IconButton.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace PyrixTest;

namespace
{
// Counts menu requests instead of opening a popup, which would need a user to close it. It
// inherits the constructors, so a probe is built just like the widget it wraps.
template <typename Widget>
struct MenuProbe : Widget
{
    using Widget::Widget;
    void showMenu() override { ++menusShown; }
    int menusShown = 0;
};

const juce::Colour red(0xFFFF0000), green(0xFF00FF00), blue(0xFF0000FF), magenta(0xFFFF00FF);

// A strip of odd height: rows 0-9 red, 10-19 green, row 20 blue.
juce::Image oddStrip()
{
    // Starts fully transparent. Half of 21 in whole numbers is 10, so the frames begin at rows 0
    // and 10 and row 20 belongs to neither; blue in a snapshot would mean that a frame was cut
    // wrongly.
    juce::Image strip(juce::Image::ARGB, 10, 21, true);
    juce::Graphics g(strip);
    g.setColour(red);
    g.fillRect(0, 0, 10, 10);
    g.setColour(green);
    g.fillRect(0, 10, 10, 10);
    g.setColour(blue);
    g.fillRect(0, 20, 10, 1);
    return strip;
}

class ImageButtonsTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before the image and the listener and destroyed after them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::Image power = commonsImage("ButtonPower.png");
    RecordingLearnListener listener;
};
}

TEST_F(ImageButtonsTest, AToggleShowsTheFrameOfItsStateXorInverted)
{
    ASSERT_TRUE(power.isValid());
    struct Case
    {
        bool inverted, on;
        int frame;
    };
    // The frame is 1 exactly when the two flags differ: inverted and on cancel out to frame 0.
    const Case cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 1}, {true, true, 0}};
    for (const auto& c : cases)
    {
        FilmStripToggleButton button(power, c.inverted, "Power", false);
        // The test sets no size, so 48 x 48 comes from the constructor: the full width of the
        // strip and half of its height.
        ASSERT_EQ(button.getWidth(), 48);
        ASSERT_EQ(button.getHeight(), 48);
        button.setToggleState(c.on, juce::dontSendNotification);
        EXPECT_EQ(shownFrameTag(snapshot(button)), c.frame) << "inverted " << c.inverted << " on " << c.on;
    }
}

TEST_F(ImageButtonsTest, AMomentaryToggleShowsItsPressStillInvertedAndAClickStillToggles)
{
    for (const bool inverted : {false, true})
    {
        FilmStripToggleButton button(power, inverted, "Power", true);
        button.momentary = true;
        EXPECT_TRUE(button.framesFollowPress);
        button.setVisible(true);
        // The state is on so that a frame that still followed it would show. Not inverted, the
        // state would pick frame 1, while a released button must show frame 0.
        button.setToggleState(true, juce::dontSendNotification);
        EXPECT_EQ(shownFrameTag(snapshot(button)), inverted ? 1 : 0) << "released, whatever the toggle state";
        const juce::Point<float> at(24.0f, 24.0f);
        button.mouseDown(mouseEvent(button, at, leftButton));
        EXPECT_EQ(shownFrameTag(snapshot(button)), inverted ? 0 : 1) << "held down";
        // The release inside the button completes the click, so the state goes from on to off
        // while the frame returns to its released one.
        button.mouseUp(mouseEvent(button, at, leftButton));
        EXPECT_EQ(shownFrameTag(snapshot(button)), inverted ? 1 : 0);
        EXPECT_FALSE(button.getToggleState()) << "the click toggled it";
    }
}

TEST_F(ImageButtonsTest, ARightClickOpensTheConfiguredMenuAndLeavesStateAndListenersAlone)
{
    MenuProbe<FilmStripToggleButton> toggle(power, false, "Power", true);
    MenuProbe<FilmStripIconButton> iconToggle(power, 1.0f, "Lock");
    MenuProbe<IconButton> icon(power, 1.0f, "Close window");
    // Base pointers let one loop drive three widget types, while the named objects stay at hand
    // for the menu counts.
    juce::Button* buttons[] = {&toggle, &iconToggle, &icon};
    int clicks = 0;
    for (auto* b : buttons)
    {
        b->setSize(48, 48);
        b->setVisible(true);
        b->onClick = [&] { ++clicks; };
    }
    const juce::Point<float> at(24.0f, 24.0f);
    for (auto* b : buttons)
        click(*b, at, rightButton);
    EXPECT_EQ(clicks, 3) << "no menu items yet: right clicks are clicks";
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_TRUE(iconToggle.getToggleState());
    EXPECT_FALSE(icon.getToggleState()) << "an icon button does not toggle";

    // From here on the menus have items, so the same right click that toggled before must now go
    // to showMenu.
    toggle.configureMidiLearn(&listener, MidiLearnTarget{40, 0.0f, 1.0f, {}, false});
    iconToggle.configureMidiLearn(&listener, MidiLearnTarget{41, 0.0f, 1.0f, {}, false});
    icon.configureMidiLearn(&listener, MidiLearnTarget{42, 0.0f, 1.0f, {}, false});
    for (auto* b : buttons)
        click(*b, at, rightButton);
    EXPECT_EQ(clicks, 3);
    // Both are still on from the first round; a click let through by mistake would have turned
    // them off.
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_TRUE(iconToggle.getToggleState());
    EXPECT_EQ(toggle.menusShown + iconToggle.menusShown + icon.menusShown, 3);

    for (auto* b : buttons)
        click(*b, at, leftButton);
    // Left clicks are unaffected by the menus: three more make six, and both toggles go back to
    // off.
    EXPECT_EQ(clicks, 6);
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_FALSE(iconToggle.getToggleState());
}

TEST_F(ImageButtonsTest, OnlyTheShownFramesOpaquePixelsTakeTheMouseAlsoWhenScaled)
{
    FilmStripToggleButton button(power, false, "Power", false);
    // Differs from the first button only in the last argument, which makes the whole bounds take
    // the mouse, transparent corners included.
    FilmStripToggleButton bounds(power, false, "Power", true);
    EXPECT_FALSE(button.hitTest(0, 0));
    EXPECT_FALSE(button.hitTest(47, 47));
    EXPECT_TRUE(button.hitTest(24, 24));
    EXPECT_TRUE(bounds.hitTest(0, 0));

    for (const bool on : {false, true})
    {
        button.setToggleState(on, juce::dontSendNotification);
        // Twice the frame size, so component point (2x, 2y) belongs to image pixel (x, y): a hit
        // at (48, 48) is decided by pixel (24, 24).
        button.setSize(96, 96);
        // The hit test must follow the frame on show: when on, pixel (x, y) of the button is read
        // 48 rows further down the strip.
        const int top = on ? 48 : 0;
        int opaque = 0, clear = 0;
        for (int y = 0; y < 48; y += 3)
            for (int x = 0; x < 48; x += 3)
            {
                const bool expected = power.getPixelAt(x, top + y).getAlpha() > 0;
                (expected ? opaque : clear)++;
                EXPECT_EQ(button.hitTest(2 * x, 2 * y), expected) << x << "," << y << " on " << on;
            }
        // Both kinds of pixel must have been sampled, or the loop would also pass for a hitTest
        // with one fixed answer.
        EXPECT_GT(opaque, 0);
        EXPECT_GT(clear, 0);
    }

    // A null image gives no size, so one is set by hand to show that hit testing and painting cope
    // with having no pixels.
    FilmStripToggleButton missing(juce::Image(), false, "Power", false);
    EXPECT_EQ(missing.getWidth(), 0);
    missing.setSize(20, 20);
    EXPECT_FALSE(missing.hitTest(10, 10));
    EXPECT_EQ(snapshot(missing).getPixelAt(10, 10).getAlpha(), 0);
}

TEST_F(ImageButtonsTest, AStripOfOddHeightHasFramesOfHalfItsHeightAndNeverShowsItsLastRow)
{
    const auto strip = oddStrip();
    FilmStripToggleButton toggle(strip, false, "Switch", true);
    EXPECT_EQ(toggle.getHeight(), 10);
    toggle.setToggleState(true, juce::dontSendNotification);
    auto shot = snapshot(toggle);
    EXPECT_EQ(shot.getPixelAt(5, 0), green);
    // The last row of the button is strip row 19; a frame taken one row too low would show blue
    // here.
    EXPECT_EQ(shot.getPixelAt(5, 9), green);

    FilmStripIconButton icon(strip, 1.0f, "Icon");
    EXPECT_EQ(icon.getWidth(), 10);
    EXPECT_EQ(icon.getHeight(), 10);
    EXPECT_TRUE(icon.getClickingTogglesState());
    shot = snapshot(icon);
    EXPECT_EQ(shot.getPixelAt(5, 5), red) << "off: the top frame";
    icon.setToggleState(true, juce::dontSendNotification);
    shot = snapshot(icon);
    EXPECT_EQ(shot.getPixelAt(5, 0), green) << "on: the frame from row 10";
    EXPECT_EQ(shot.getPixelAt(5, 9), green) << "row 20 is never drawn";
}

TEST_F(ImageButtonsTest, TheStripIconButtonShowsItsBottomFrameWhileOn)
{
    FilmStripIconButton button(power, 1.0f, "Lock");
    button.setVisible(true);
    EXPECT_EQ(shownFrameTag(snapshot(button)), 0);
    // The test never enables toggling; the click turns the button on because the widget sets that
    // up itself.
    click(button, {24.0f, 24.0f}, leftButton);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(shownFrameTag(snapshot(button)), 1);
}

TEST_F(ImageButtonsTest, TheIconIsFittedIntoItsScaledSquareWithItsAspectKept)
{
    juce::Image wide(juce::Image::ARGB, 20, 10, true);
    wide.clear(wide.getBounds(), magenta);
    IconButton button(wide, 0.75f, "Close window");
    EXPECT_EQ(button.getWidth(), 20);
    EXPECT_EQ(button.getHeight(), 10);
    button.setSize(40, 40);
    // The square has a side of 0.75 * 40 = 30, which leaves (40 - 30) / 2 = 5 on each side.
    EXPECT_EQ(IconButton::iconArea(40, 40, 0.75f), juce::Rectangle<float>(5.0f, 5.0f, 30.0f, 30.0f));
    const auto shot = snapshot(button);
    // 30 x 15 centred in (5, 5)-(35, 35): x 5..35, y 12.5..27.5.
    for (const auto& inside : {juce::Point<int>(6, 20), juce::Point<int>(33, 14), juce::Point<int>(20, 26)})
        EXPECT_EQ(shot.getPixelAt(inside.x, inside.y), magenta) << inside.toString();
    // The last two points lie inside the square but above and below the fitted image, so they
    // would turn magenta if the icon were stretched to fill it.
    for (const auto& outside :
         {juce::Point<int>(3, 20), juce::Point<int>(36, 20), juce::Point<int>(20, 9), juce::Point<int>(20, 30)})
        EXPECT_NE(shot.getPixelAt(outside.x, outside.y), magenta) << outside.toString();
    EXPECT_EQ(button.getButtonText(), "Close window");

    IconButton empty(juce::Image(), 0.75f, "Empty");
    EXPECT_EQ(empty.getWidth(), 0);
}
