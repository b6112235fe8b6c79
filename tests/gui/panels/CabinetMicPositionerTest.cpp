/*
 * Drives a microphone pad with synthetic mouse events and host parameter writes, then checks the
 * parameters, the pointer's place and the listener calls that result. The fixture binds four
 * consecutive parameters to axes 0 to 3, attaches a counting listener and centres the pointer, so
 * a test starts from X = Y = 0.5. After a host write the pad has to be refreshed or resized before
 * its pointer shows the new value. Positions are given in a 400 by 400 design space and scaled by
 * side / 400, which lets one table serve two pad sizes.
 */
#include "gui/panels/CabinetMicPositionerComponent.h"

#include "framework/MidiLearnHandler.h"
#include "support/PanelTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PyrixTest;

namespace
{
// A pad that counts the menus it would open (there is no desktop here).
class Pad : public CabinetMicPositionerComponent
{
public:
    using CabinetMicPositionerComponent::CabinetMicPositionerComponent;
    void showMidiLearnMenu() override { ++menusShown; }
    int menusShown = 0;
};

struct CountingListener : CabinetMicPositionerComponent::MicPositionListener
{
    void micPositionChanged(CabinetMicPositionerComponent*) override { ++changed; }
    void micDragStarted(CabinetMicPositionerComponent*) override { ++started; }
    void micDragEnded(CabinetMicPositionerComponent*) override { ++ended; }
    int changed = 0, started = 0, ended = 0;
};

// Parameter indices of the first cabinet's pad, in axis order. SetUp binds micX + axis, so they
// must stay consecutive; the second pad in the menu test uses 82 to 85 in the same way.
constexpr int micX = 72, micY = 73, micZ = 74, micW = 75;

class CabinetMicPositionerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Binding comes before centrePointer, because the refresh there can show X and Y only once
        // the pad knows their indices. Host writes and refreshes are not reported to the listener,
        // so its counts are still zero when a test begins.
        for (int axis = 0; axis < 4; ++axis)
            pad.bindParameter(micX + axis, axis);
        pad.addMicPositionListener(&listener);
        centrePointer();
    }

    void centrePointer()
    {
        // Z and W keep their values here, so a test may set them first. The drag tests need the
        // pointer in the middle because they press at design point (200, 200), and a press beside
        // the pointer starts no drag.
        for (int i : {micX, micY})
            setHostValue(*app, i, 0.5f);
        pad.refreshFromProcessor();
    }

    // The order of these members matters: JUCE has to be initialised before the application and
    // the pad exist, and the pad is given a raw pointer to the application, so it must be
    // destroyed first.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> app = makeProductApplication();
    Pad pad{app.get(), "CabinetMicPositionerView"};
    CountingListener listener;
};

// The position that a drag to the design point p writes.
std::pair<float, float> expectedPosition(float px, float py)
{
    // The 320 units from 40 to 360 map to 0..1 and anything outside is clamped; 120 gives 80 / 320
    // = 0.25. Clamping alone would still allow the corners of the square: (360, 360) becomes (1,
    // 1), which the circle then pulls back to 0.5 + 0.5 * 0.7071 = 0.853553 on both axes.
    auto axis = [](float p) { return p > 360.0f ? 1.0f : (p < 40.0f ? 0.0f : (p - 40.0f) / 320.0f); };
    float x = axis(px), y = axis(py);
    CabinetMicPositionerComponent::constrainToUnitCircle(x, y);
    return {x, y};
}
}

TEST_F(CabinetMicPositionerTest, ADragSetsThePositionToTheMappedPointAlongTheWay)
{
    // Design point of the mouse -> X, Y written (the circle of radius 160
    // about (200, 200) bounds them).
    struct Case
    {
        float px, py;
        float x, y;
    };
    // The rows are steps of one continuous drag. The first stays at the centre, and (0, 200) gives
    // the same position as (40, 200) before it, yet the counts below expect a gesture and a change
    // for these steps too.
    const Case table[] = {{200, 200, 0.5f, 0.5f}, {120, 120, 0.25f, 0.25f},         {40, 200, 0.0f, 0.5f},
                          {0, 200, 0.0f, 0.5f},   {360, 200, 1.0f, 0.5f},           {600, 200, 1.0f, 0.5f},
                          {200, 40, 0.5f, 0.0f},  {360, 360, 0.853553f, 0.853553f}, {40, 40, 0.146447f, 0.146447f},
                          {280, 200, 0.75f, 0.5f}};
    for (const int side : {400, 800})
    {
        SCOPED_TRACE(side);
        pad.setSize(side, side);
        centrePointer();
        const float s = static_cast<float>(side) / 400.0f;
        const juce::Point<float> press(200.0f * s, 200.0f * s);
        ParameterRecorder recorder(*app);
        pad.mouseDown(mouseEvent(pad, press, leftButton, press));
        for (const auto& c : table)
        {
            const juce::Point<float> at(c.px * s, c.py * s);
            pad.mouseDrag(mouseEvent(pad, at, leftButton, press));
            EXPECT_NEAR(hostValue(*app, micX), c.x, 1e-5f) << c.px << "," << c.py;
            EXPECT_NEAR(hostValue(*app, micY), c.y, 1e-5f) << c.px << "," << c.py;
            const auto e = expectedPosition(c.px, c.py);
            EXPECT_NEAR(e.first, c.x, 1e-5f);
            EXPECT_NEAR(e.second, c.y, 1e-5f);
        }
        pad.mouseUp(mouseEvent(pad, press, leftButton, press));
        // One gesture per axis and step; distance and angle untouched.
        const int steps = static_cast<int>(std::size(table));
        EXPECT_EQ(recorder.gesturesOf(micX), steps);
        EXPECT_EQ(recorder.gesturesOf(micY), steps);
        EXPECT_TRUE(recorder.valuesOf(micZ).empty());
        EXPECT_TRUE(recorder.valuesOf(micW).empty());
    }
    // Ten steps at two sizes make 20 changes, while the press and the release are reported once
    // per size.
    EXPECT_EQ(listener.changed, 2 * static_cast<int>(std::size(table)));
    EXPECT_EQ(listener.started, 2);
    EXPECT_EQ(listener.ended, 2);
}

TEST_F(CabinetMicPositionerTest, ThePointerFollowsHostChanges)
{
    struct Case
    {
        float x, y, z, w;
        int cx, cy;
        int side;
        int frame;
    };
    // The centre lies at 40 + 320 * value after the circle limit, the width is 64 + 32 * Z and the
    // knob frame is 44 * W. X = Y = 1 is limited to 0.853553 and so shown at 40 + 273.1 = 313; Z =
    // 0.5 gives 80 and W = 0.25 gives frame 11.
    const Case cases[] = {{0.5f, 0.5f, 0.0f, 0.0f, 200, 200, 64, 0},
                          {1.0f, 0.5f, 1.0f, 1.0f, 360, 200, 96, 44},
                          {1.0f, 1.0f, 0.0f, 0.5f, 313, 313, 64, 22},
                          {0.0f, 0.5f, 0.5f, 0.25f, 40, 200, 80, 11},
                          {0.25f, 0.25f, 0.0f, 0.0f, 120, 120, 64, 0}};
    for (const int side : {400, 800})
    {
        pad.setSize(side, side);
        const double s = side / 400.0;
        for (const auto& c : cases)
        {
            setHostValue(*app, micX, c.x);
            setHostValue(*app, micY, c.y);
            setHostValue(*app, micZ, c.z);
            setHostValue(*app, micW, c.w);
            ParameterRecorder recorder(*app);
            pad.refreshFromProcessor();
            const auto bounds = pad.pointer.getBoundsInParent();
            EXPECT_NEAR(bounds.getCentreX(), c.cx * s, 1.0) << c.x << "," << c.y << " at " << side;
            EXPECT_NEAR(bounds.getCentreY(), c.cy * s, 1.0) << c.x << "," << c.y << " at " << side;
            EXPECT_NEAR(bounds.getWidth(), c.side * s, 1.0) << c.z;
            EXPECT_EQ(pad.pointer.knob.getFrameIndex(), c.frame) << c.w;
            EXPECT_TRUE(recorder.events.empty()) << "showing writes nothing";
        }
    }
    // The parameters keep values outside the circle; only the display moves.
    setHostValue(*app, micX, 1.0f);
    setHostValue(*app, micY, 1.0f);
    pad.refreshFromProcessor();
    EXPECT_FLOAT_EQ(hostValue(*app, micX), 1.0f);
}

TEST_F(CabinetMicPositionerTest, VerticalDragsSetDistanceAndAngle)
{
    struct Case
    {
        int side;
        juce::ModifierKeys mods;
        float dy;
        int index;
        float start, expected;
    };
    const auto ctrlLeft = leftButton.withFlags(juce::ModifierKeys::ctrlModifier);
    // Here dy is in screen pixels, and 80 design units cover a whole range. Dragging down raises
    // Z, while dragging up raises W. At side 800, 160 pixels are 80 units and take Z from 0 to 1.
    // Results are clamped: 200 units from 0.5 would reach 3.0 and stop at 1, and -40 from 0.25
    // would reach -0.25 and stop at 0.
    const Case cases[] = {{400, ctrlLeft, 80.0f, micZ, 0.0f, 1.0f},     {400, ctrlLeft, 40.0f, micZ, 0.25f, 0.75f},
                          {400, ctrlLeft, 200.0f, micZ, 0.5f, 1.0f},    {400, ctrlLeft, -40.0f, micZ, 0.25f, 0.0f},
                          {400, rightButton, -40.0f, micW, 0.0f, 0.5f}, {400, rightButton, 40.0f, micW, 0.75f, 0.25f},
                          {800, ctrlLeft, 160.0f, micZ, 0.0f, 1.0f},    {800, rightButton, -80.0f, micW, 0.0f, 0.5f}};
    for (const auto& c : cases)
    {
        pad.setSize(c.side, c.side);
        setHostValue(*app, c.index, c.start);
        centrePointer();
        const float s = static_cast<float>(c.side) / 400.0f;
        const juce::Point<float> press(200.0f * s, 200.0f * s);
        ParameterRecorder recorder(*app);
        pad.mouseDown(mouseEvent(pad, press, c.mods, press));
        pad.mouseDrag(mouseEvent(pad, press.translated(0.0f, c.dy), c.mods, press));
        pad.mouseUp(mouseEvent(pad, press.translated(0.0f, c.dy), c.mods, press));
        EXPECT_NEAR(hostValue(*app, c.index), c.expected, 1e-6f) << c.side << " dy " << c.dy;
        EXPECT_TRUE(recorder.valuesOf(micX).empty());
        EXPECT_TRUE(recorder.valuesOf(micY).empty());
    }
    EXPECT_EQ(pad.menusShown, 0) << "a right-button drag opens no menu";
}

TEST_F(CabinetMicPositionerTest, DoubleClickResetsInFourGesturesAndOneReport)
{
    setHostValue(*app, micZ, 0.7f);
    setHostValue(*app, micW, 0.7f);
    setHostValue(*app, micX, 0.6f);
    pad.refreshFromProcessor();
    const auto at = pad.pointer.getBoundsInParent().getCentre().toFloat();
    ParameterRecorder recorder(*app);
    pad.mouseDoubleClick(mouseEvent(pad, at, leftButton, at, 2));
    // Y already holds 0.5 and still gets its gesture, so the reset writes the four axes whatever
    // they hold, and reports to the listener once after or during those writes rather than per
    // axis.
    const std::pair<int, float> expected[] = {{micX, 0.5f}, {micY, 0.5f}, {micZ, 0.0f}, {micW, 0.0f}};
    for (const auto& [index, value] : expected)
    {
        EXPECT_FLOAT_EQ(hostValue(*app, index), value) << index;
        EXPECT_EQ(recorder.gesturesOf(index), 1) << index;
    }
    EXPECT_EQ(listener.changed, 1);
}

TEST_F(CabinetMicPositionerTest, APressBesideThePointerChangesNothingButItsReleaseIsReported)
{
    // SetUp has already added this listener. The second call has to be ignored, or the single
    // release below would be counted twice.
    pad.addMicPositionListener(&listener);
    ParameterRecorder recorder(*app);
    const juce::Point<float> corner(5.0f, 5.0f);
    drag(pad, corner, {200.0f, 200.0f}, leftButton);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(listener.started, 0);
    EXPECT_EQ(listener.changed, 0);
    EXPECT_EQ(listener.ended, 1) << "a listener added twice is called once";
}

TEST_F(CabinetMicPositionerTest, RightClickOpensTheLearnMenuWhoseItemsLearnXOrY)
{
    const auto at = pad.pointer.getBoundsInParent().getCentre().toFloat();
    click(pad, at, rightButton);
    EXPECT_EQ(pad.menusShown, 1);
    click(pad, {5.0f, 5.0f}, rightButton);
    EXPECT_EQ(pad.menusShown, 1) << "only on the pointer";

    const auto menu = CabinetMicPositionerComponent::createMidiLearnMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.add(it.getItem().isSeparator ? "-" : it.getItem().text + "=" + juce::String(it.getItem().itemID));
    EXPECT_EQ(texts.joinIntoString("|"), "X Position MIDI Learn - Preset=1|X Position MIDI Learn - Global=2|-|"
                                         "Y Position MIDI Learn - Preset=3|Y Position MIDI Learn - Global=4");

    // The second cabinet's pad: item 4 learns "Cab2 Mic Y" globally.
    Pad second(app.get(), "CabinetMicPositionerView");
    for (int axis = 0; axis < 4; ++axis)
        second.bindParameter(82 + axis, axis);
    auto* handler = app->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    struct Case
    {
        Pad* pad;
        int item;
        int scope;
        int target;
    };
    // Items 1 and 2 learn X, items 3 and 4 learn Y; the first of each pair has scope 0 (preset),
    // the second scope 1 (global). The target is the index bound to that axis, so item 4 on the
    // second pad gives 82 + 1 = 83.
    for (const auto& c :
         {Case{&pad, 1, 0, micX}, Case{&pad, 3, 0, micY}, Case{&second, 2, 1, 82}, Case{&second, 4, 1, 83}})
    {
        c.pad->handleMidiLearnMenuResult(c.item);
        ASSERT_TRUE(handler->isLearning()) << c.item;
        EXPECT_EQ(handler->getLearnTemplate().scope, c.scope) << c.item;
        EXPECT_EQ(handler->getLearnTemplate().target, c.target) << c.item;
        // Learning is ended between cases so that the next isLearning check depends on its own
        // item, and so that the dismissed menu below starts from an idle handler.
        app->stopMidiLearn();
    }
    pad.handleMidiLearnMenuResult(0);
    EXPECT_FALSE(handler->isLearning()) << "a dismissed menu learns nothing";
}

TEST_F(CabinetMicPositionerTest, AfterAResizeThePointerFollowsAValueThatReturnsToAnEarlierOne)
{
    // Shown at 0.5; the host moves X to 0.75; the pad is resized (its layout
    // places the pointer at 0.75); the host moves X back to 0.5.
    setHostValue(*app, micX, 0.5f);
    pad.refreshFromProcessor();
    setHostValue(*app, micX, 0.75f);
    pad.setSize(800, 800);
    // At side 800, X = 0.75 lies at (40 + 240) * 2 = 560 and 0.5 at 400. A refresh that compared
    // just with the value of its own last run would see 0.5 twice and leave the pointer at 560.
    EXPECT_NEAR(pad.pointer.getBoundsInParent().getCentreX(), 560, 1);
    setHostValue(*app, micX, 0.5f);
    pad.refreshFromProcessor();
    EXPECT_NEAR(pad.pointer.getBoundsInParent().getCentreX(), 400, 1);
}
