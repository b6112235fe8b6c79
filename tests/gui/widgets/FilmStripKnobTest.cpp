/*
 * Drives film strip knobs and a multi-state switch with synthetic mouse, wheel and key events,
 * then checks the value, the frame drawn and what reaches the host. Tests of host traffic bind the
 * widget to a parameter through an editor, clear the application's log and compare the entries
 * that one action adds: "begin", "host" and "end" with the parameter's index. Clearing has to
 * follow the binding and the starting value, so that the log holds nothing but the action. Frames
 * are recognised by a tag read from a snapshot of the widget. The switch tests reuse the knob
 * fixture with a different strip.
 */
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripMultiStateButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "framework/juce_ext/support/TestApplication.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace PyrixTest;

namespace
{
// Frames run from 0 to 110, each covering 1/111 of the value range.
constexpr int knobFrames = 111;

// Adds nothing to the base editor; the tests need its addParameterControl, which ties a widget to
// a host parameter.
class Editor : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    explicit Editor(TestApplication& app) : AudioApplicationEditor(app, "Panel") {}
};

// Counts the menus it would open instead of opening them (no desktop here).
template <typename Widget>
struct MenuProbe : Widget
{
    using Widget::Widget;
    // Item states are still updated as they would be before a real menu opens, so that step is
    // exercised too.
    void showMenu() override
    {
        // The base depends on the template parameter, so its members are found only through
        // this->.
        this->updateMenuItemStates();
        ++menusShown;
    }
    int menusShown = 0;
};

class FilmStripKnobTest : public ::testing::Test
{
protected:
    void SetUp() override { strip = commonsImage("KnobDefault.png"); }

    // Copies the entries that start with the filter, in their order. The empty default matches
    // every entry.
    std::vector<std::string> logOf(const std::string& prefixFilter = "") const
    {
        std::vector<std::string> out;
        for (const auto& entry : app.log)
            if (entry.rfind(prefixFilter, 0) == 0)
                out.push_back(entry);
        return out;
    }

    // Members are built in this order and destroyed in reverse, so JUCE is up before the
    // application and the image exist and goes down after them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TestApplication app;
    juce::Image strip;
};

juce::Point<float> centreOf(const juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}
}

TEST_F(FilmStripKnobTest, ShowsTheFrameOfItsValue)
{
    ASSERT_TRUE(strip.isValid());
    struct Case
    {
        double value;
        bool reversed;
        int frame;
    };
    // The frame is the whole part of value * 111, held at 110: 0.009 gives 0.999 and frame 0,
    // 0.0091 gives 1.01 and frame 1. Reversed strips count from the other end: 0.25 gives 27,
    // shown as 110 - 27 = 83.
    const Case cases[] = {{0.0, false, 0},      {0.5, false, 55}, {1.0, false, 110}, {0.0, true, 110},
                          {1.0, true, 0},       {0.5, true, 55},  {0.009, false, 0}, {0.0091, false, 1},
                          {0.9999, false, 110}, {0.25, true, 83}};
    for (const auto& c : cases)
    {
        FilmStripKnob knob(strip, knobFrames, c.reversed, "Gain", false);
        ASSERT_EQ(knob.getWidth(), 128);
        ASSERT_EQ(knob.getHeight(), 128);
        // No notification is needed, as the snapshot below paints the knob directly.
        knob.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(shownFrameTag(snapshot(knob)), c.frame) << "value " << c.value << " reversed " << c.reversed;
    }
}

TEST_F(FilmStripKnobTest, VerticalDragSpansTheRangeOver250PixelsAndStopsAtTheEnds)
{
    struct Case
    {
        double start;
        float dy; // negative: upwards
        double expected;
    };
    // The value moves by -dy / 250: from 0.25, 125 pixels up add 0.5. 400 pixels up would reach
    // 1.85 and stop at 1.0, and 300 down from 0.5 would reach -0.7 and stop at 0.
    const Case cases[] = {
        {0.25, -125.0f, 0.75}, {0.75, 125.0f, 0.25}, {0.25, -400.0f, 1.0}, {0.5, 300.0f, 0.0}, {0.0, -25.0f, 0.1}};
    for (const auto& c : cases)
    {
        FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
        knob.setValue(c.start, juce::dontSendNotification);
        const auto from = centreOf(knob);
        drag(knob, from, from.translated(0.0f, c.dy), leftButton);
        EXPECT_NEAR(knob.getValue(), c.expected, 1e-6) << "from " << c.start << " by " << c.dy;
    }
}

TEST_F(FilmStripKnobTest, ADragWithCtrlHeldMovesFinerThanAPlainDrag)
{
    FilmStripKnob plain(strip, knobFrames, false, "Gain", false), fine(strip, knobFrames, false, "Gain", false);
    plain.setValue(0.5, juce::dontSendNotification);
    fine.setValue(0.5, juce::dontSendNotification);
    const auto from = centreOf(plain);
    drag(plain, from, from.translated(0.0f, -40.0f), leftButton);
    // The same path as the plain drag, so that the modifier is the sole difference.
    drag(fine, from, from.translated(0.0f, -40.0f), leftButton.withFlags(juce::ModifierKeys::ctrlModifier));
    const double plainMove = plain.getValue() - 0.5, fineMove = fine.getValue() - 0.5;
    EXPECT_NEAR(plainMove, 40.0 / 250.0, 1e-6);
    EXPECT_GT(fineMove, 0.0) << "still follows the mouse";
    // The plain drag moves 40 / 250 = 0.16, so the fine one must stay below 0.04.
    EXPECT_LT(fineMove, plainMove / 4.0);
}

TEST_F(FilmStripKnobTest, DragsAreOneHostGestureEach)
{
    Editor editor(app);
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    // From here on a change by the user is passed to host parameter 1.
    editor.addParameterControl(knob, 1, -1);
    app.clearLog();
    const auto from = centreOf(knob);
    drag(knob, from, from.translated(0.0f, -50.0f), leftButton);
    const auto log = logOf();
    // A gesture has at least a begin, one value and an end.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin 1");
    EXPECT_EQ(log.back(), "end 1");
    // Hosts record automation between begin and end, so a drag that opened a gesture for every
    // mouse move would break the recording into pieces.
    EXPECT_EQ(std::count(log.begin(), log.end(), "begin 1"), 1);
    EXPECT_GE(std::count(log.begin(), log.end(), "host 1"), 1);
    EXPECT_NEAR(app.hostValue(1), knob.getValue(), 1e-6);
}

TEST_F(FilmStripKnobTest, TheWheelMovesTheValueInsideAGesture)
{
    Editor editor(app);
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    editor.addParameterControl(knob, 2, -1);
    knob.setValue(0.5, juce::dontSendNotification);
    app.clearLog();
    wheel(knob, 0.1f);
    // A wheel delta counts for 0.15 of the range: 0.1 adds 0.015, and the -0.2 further down takes
    // away 0.03, ending at 0.485.
    EXPECT_NEAR(knob.getValue(), 0.5 + 0.1 * 0.15, 1e-6);
    // The whole log is compared, so an extra or missing entry fails as well.
    EXPECT_EQ(logOf(), (std::vector<std::string>{"begin 2", "host 2", "end 2"}));
    wheel(knob, -0.2f);
    EXPECT_NEAR(knob.getValue(), 0.5 + 0.1 * 0.15 - 0.2 * 0.15, 1e-6);
    EXPECT_NEAR(app.hostValue(2), knob.getValue(), 1e-6);
}

TEST_F(FilmStripKnobTest, ArrowKeysStepTheValueInsideAGesture)
{
    Editor editor(app);
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    editor.addParameterControl(knob, 2, -1);
    EXPECT_FALSE(knob.getWantsKeyboardFocus()) << "as JUCE's rotary slider";
    knob.setValue(0.5, juce::dontSendNotification);
    app.clearLog();
    // The key goes straight to the knob, which does not ask for keyboard focus.
    EXPECT_TRUE(knob.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_GT(knob.getValue(), 0.5);
    EXPECT_EQ(logOf(), (std::vector<std::string>{"begin 2", "host 2", "end 2"}));
    app.clearLog();
    EXPECT_TRUE(knob.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(knob.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // One step up and two down end below the starting value.
    EXPECT_LT(knob.getValue(), 0.5);
    // Each press is a gesture of its own, even when the same key is repeated.
    EXPECT_EQ(logOf("begin"), (std::vector<std::string>{"begin 2", "begin 2"}));
    app.clearLog();
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress('a')));
    // The refused key returns false, so a parent component can still use it.
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(logOf().empty()) << "keys that move nothing begin no gesture";
}

TEST_F(FilmStripKnobTest, DoubleClickOrAltClickReturnsToTheParametersDefaultAsAGesture)
{
    Editor editor(app);
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    editor.addParameterControl(knob, 0, -1);
    // Read from the parameter, so the test follows the default should it change.
    const float parameterDefault = app.getHostParameter(0)->getDefaultValue();

    for (const bool alt : {false, true})
    {
        // Notifies, so the host holds 0.9 as well and the later check of its value cannot pass by
        // accident.
        knob.setValue(0.9, juce::sendNotificationSync);
        app.clearLog();
        const auto at = centreOf(knob);
        // The two ways take different handlers: the alt click is an ordinary press with a
        // modifier, the double click a separate JUCE callback.
        if (alt)
            click(knob, at, leftButton.withFlags(juce::ModifierKeys::altModifier));
        else
            knob.mouseDoubleClick(mouseEvent(knob, at, leftButton, at, 2));
        EXPECT_NEAR(knob.getValue(), parameterDefault, 1e-6) << (alt ? "alt click" : "double click");
        EXPECT_NEAR(app.hostValue(0), parameterDefault, 1e-6);
        const auto log = logOf();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "begin 0");
        EXPECT_EQ(log.back(), "end 0");
    }

    knob.setValue(0.9, juce::dontSendNotification);
    const auto at = centreOf(knob);
    knob.mouseDoubleClick(mouseEvent(knob, at, rightButton, at, 2));
    EXPECT_NEAR(knob.getValue(), 0.9, 1e-9) << "a right-button double click does not reset";
}

TEST_F(FilmStripKnobTest, AValueFromTheHostMovesTheKnobWithoutWritingBack)
{
    Editor editor(app);
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    editor.addParameterControl(knob, 0, -1);
    int changes = 0;
    // The capture copies the current handler before the assignment replaces it, so the knob's own
    // link to the host stays in place and a write back would still show in the log.
    knob.onValueChange = [&, inner = knob.onValueChange] {
        ++changes;
        inner();
    };
    app.clearLog();
    app.getHostParameter(0)->setValueNotifyingHost(0.8f); // the host automates
    // This one entry is the host's own change.
    ASSERT_EQ(logOf(), std::vector<std::string>{"host 0"});
    // What a view's refresh does with the parameter's value.
    knob.setValue(app.hostValue(0), juce::dontSendNotification);
    // 0.8 * 111 = 88.8, so frame 88.
    EXPECT_EQ(shownFrameTag(snapshot(knob)), 88);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(logOf(), std::vector<std::string>{"host 0"}) << "nothing went back to the host";
}

TEST_F(FilmStripKnobTest, OnlyOpaquePixelsOfTheShownFrameTakeTheMouse)
{
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    // The last argument makes the whole rectangle take the mouse, whatever the pixels are.
    FilmStripKnob whole(strip, knobFrames, false, "Gain", true);
    EXPECT_FALSE(knob.hitTest(1, 1)) << "transparent corner";
    EXPECT_FALSE(knob.hitTest(126, 126));
    EXPECT_TRUE(knob.hitTest(64, 64));
    EXPECT_TRUE(whole.hitTest(1, 1));
    // Valid columns are 0 to 127. Points outside are refused before a pixel of a neighbouring
    // frame or beyond the image could be read.
    EXPECT_FALSE(knob.hitTest(-1, 64));
    EXPECT_FALSE(knob.hitTest(128, 64));

    // Scaled to twice its size, (2x, 2y) tests the strip pixel (x, y) of the
    // shown frame; compare with the strip itself over a grid.
    knob.setValue(0.7, juce::dontSendNotification);
    knob.setSize(256, 256);
    const int top = knob.getFrameIndex() * knob.getFrameHeight();
    int opaque = 0, clear = 0;
    // Steps of 7 test 19 points in each direction, 361 in all.
    for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 128; x += 7)
        {
            const bool expected = strip.getPixelAt(x, top + y).getAlpha() > 0;
            (expected ? opaque : clear)++;
            EXPECT_EQ(knob.hitTest(2 * x, 2 * y), expected) << x << "," << y;
        }
    // Guards the comparison: with points of one kind only, a hitTest that returned a constant
    // would pass.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
}

TEST_F(FilmStripKnobTest, AMissingStripGivesAnEmptyKnobThatNothingHits)
{
    FilmStripKnob knob(juce::Image(), knobFrames, false, "Gain", false);
    EXPECT_EQ(knob.getWidth(), 0);
    EXPECT_EQ(knob.getHeight(), 0);
    // The knob takes its size from the strip, so without one it needs a size before hits and
    // painting can be tested.
    knob.setSize(40, 40);
    EXPECT_FALSE(knob.hitTest(20, 20));
    const auto shot = snapshot(knob);
    EXPECT_EQ(shot.getPixelAt(20, 20).getAlpha(), 0);
    FilmStripKnob whole(juce::Image(), knobFrames, false, "Gain", true);
    whole.setSize(40, 40);
    // With the whole rectangle active no pixel is consulted, so the absent image does not matter.
    EXPECT_TRUE(whole.hitTest(20, 20));
}

TEST_F(FilmStripKnobTest, TheRightButtonOpensTheMenuOnReleaseOnceItHasItems)
{
    RecordingLearnListener listener;
    MenuProbe<FilmStripKnob> knob(strip, knobFrames, false, "Gain", false);
    knob.setValue(0.5, juce::dontSendNotification);
    const auto from = centreOf(knob);

    // No items: a right-button drag is an ordinary drag.
    drag(knob, from, from.translated(0.0f, -50.0f), rightButton);
    // 50 pixels up add 50 / 250 = 0.2.
    EXPECT_NEAR(knob.getValue(), 0.7, 1e-6);
    EXPECT_EQ(knob.menusShown, 0);

    // Configuring learning gives the menu its items, and from then on the right button is the menu
    // trigger.
    knob.configureMidiLearn(&listener, MidiLearnTarget{0, 0.0f, 1.0f, {}, false});
    drag(knob, from, from.translated(0.0f, -50.0f), rightButton);
    EXPECT_NEAR(knob.getValue(), 0.7, 1e-6) << "the trigger never moves the knob";
    EXPECT_EQ(knob.menusShown, 1);

    // With Shift held it is no trigger: the knob moves.
    drag(knob, from, from.translated(0.0f, -25.0f), rightButton.withFlags(juce::ModifierKeys::shiftModifier));
    // 25 pixels add 0.1 to the 0.7 left by the first drag, and the menu count stays as it was.
    EXPECT_NEAR(knob.getValue(), 0.8, 1e-6);
    EXPECT_EQ(knob.menusShown, 1);
}

TEST_F(FilmStripKnobTest, CtrlRightClickOpensTheValueEditorWithoutMoving)
{
    FilmStripKnob knob(strip, knobFrames, false, "Gain", false);
    // The label and the knob are siblings. The parent is declared last and so destroyed first, and
    // JUCE parents detach their children without deleting them.
    KnobListeningValueLabel label;
    juce::Component parent;
    parent.addAndMakeVisible(knob);
    // Added without being shown, so that its visibility later proves the editor was opened.
    parent.addChildComponent(label);
    knob.setValueLabel(&label, Pyrix::ParameterTextToValueMapper(0.0f, 10.0f, 0, 1, Pyrix::String("")));

    // A plain drag first, so the slider has a press of its own to remember.
    knob.setValue(0.5, juce::dontSendNotification);
    const auto from = centreOf(knob);
    drag(knob, from, from.translated(0.0f, -25.0f), leftButton);
    ASSERT_NEAR(knob.getValue(), 0.6, 1e-6);
    ASSERT_FALSE(label.isVisible());

    const auto valueEdit = rightButton.withFlags(juce::ModifierKeys::ctrlModifier);
    // As an ordinary drag these 60 pixels would change the value by 0.24.
    drag(knob, from.translated(0.0f, 30.0f), from.translated(0.0f, -30.0f), valueEdit);
    EXPECT_NEAR(knob.getValue(), 0.6, 1e-9) << "the value-edit press does not move the knob";
    EXPECT_TRUE(label.isVisible());
    EXPECT_TRUE(label.isBeingEdited());
    // Closes the editor and discards its text, so nothing is applied to the knob.
    label.hideEditor(true);

    // Without a label it does nothing at all.
    FilmStripKnob bare(strip, knobFrames, false, "Gain", false);
    bare.setValue(0.3, juce::dontSendNotification);
    drag(bare, from, from.translated(0.0f, -30.0f), valueEdit);
    EXPECT_NEAR(bare.getValue(), 0.3, 1e-9);
}

// ---- multi-state switch ---------------------------------------------------

namespace
{
class FilmStripMultiStateButtonTest : public FilmStripKnobTest
{
protected:
    // Replaces the knob's strip and does not call the base version; the rest of the fixture is
    // shared.
    void SetUp() override { strip = archiveImage("Amp 6", "ButtonAmp6123.png"); }
};
}

TEST_F(FilmStripMultiStateButtonTest, EveryStateShowsItsFrameInBothOrders)
{
    ASSERT_TRUE(strip.isValid());
    for (const bool reversed : {false, true})
        for (int state = 0; state < 3; ++state)
        {
            FilmStripMultiStateButton button(strip, 3, reversed, "Mode", false);
            ASSERT_EQ(button.getHeight(), strip.getHeight() / 3);
            // valueForState gives the middle of a state's band, such as 0.5 for state 1 of 3.
            button.setValue(FilmStripMultiStateButton::valueForState(state, 3), juce::dontSendNotification);
            EXPECT_EQ(button.getState(), state);
            // Reversing changes the picture, not the state: state 0 shows frame 2.
            EXPECT_EQ(shownFrameTag(snapshot(button)), reversed ? 2 - state : state)
                << "state " << state << " reversed " << reversed;
        }
}

TEST_F(FilmStripMultiStateButtonTest, EachClickStepsToTheMiddleOfTheNextState)
{
    struct Case
    {
        double start;
        double next;
    };
    // The state is the whole part of value * 3, held at 2, and a click goes to the middle of the
    // next band, (state + 0.5) / 3. 0.34 gives 1.02, state 1, and moves to 5/6. From the last
    // state it wraps to 1/6.
    const Case cases[] = {{0.0, 0.5}, {0.5, 5.0 / 6.0}, {5.0 / 6.0, 1.0 / 6.0}, {1.0, 1.0 / 6.0}, {0.34, 5.0 / 6.0}};
    for (const auto& c : cases)
    {
        FilmStripMultiStateButton button(strip, 3, false, "Mode", false);
        button.setValue(c.start, juce::dontSendNotification);
        click(button, centreOf(button), leftButton);
        EXPECT_NEAR(button.getValue(), c.next, 1e-6) << "from " << c.start;
    }
}

TEST_F(FilmStripMultiStateButtonTest, AClickIsOneGestureAndDragsDoubleClicksAndDisabledClicksDoNothing)
{
    Editor editor(app);
    FilmStripMultiStateButton button(strip, 3, false, "Mode", true);
    editor.addParameterControl(button, 1, -1);
    button.setValue(1.0 / 6.0, juce::dontSendNotification);
    // The starting value was set silently, and clearing removes whatever the binding wrote.
    app.clearLog();
    click(button, centreOf(button), leftButton);
    EXPECT_EQ(logOf(), (std::vector<std::string>{"begin 1", "host 1", "end 1"}));
    EXPECT_NEAR(app.hostValue(1), 0.5, 1e-6);

    const auto at = centreOf(button);
    // On a knob 80 pixels up would add 0.32; the switch has to ignore the movement.
    button.mouseDrag(mouseEvent(button, at.translated(0.0f, -80.0f), leftButton, at));
    button.mouseDoubleClick(mouseEvent(button, at, leftButton, at, 2));
    EXPECT_NEAR(button.getValue(), 0.5, 1e-6);

    // The events go straight to the button, so it must check its enabled state itself.
    button.setEnabled(false);
    click(button, at, leftButton);
    EXPECT_NEAR(button.getValue(), 0.5, 1e-6);
}
