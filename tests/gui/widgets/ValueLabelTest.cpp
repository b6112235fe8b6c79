/*
 * Checks how a value label and its knob work together, along with two smaller text widgets. A knob
 * change travels through a mapper to the label's text; typed text travels back through the mapper
 * to the knob and, when an editor is attached, to the host. The label stays hidden until the knob
 * is worked or an edit begins, unless told to stay visible. Typed keys take effect through a
 * posted message, so those tests run the message loop before they look at the result. Link and
 * lifetime tests check that neither side keeps following a partner it has lost.
 */
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/TextButtonMidiAware.h"

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "framework/juce_ext/support/TestApplication.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace PyrixTest;

namespace
{
// Makes the editor base class constructible with nothing but the application and a fixed name.
class Editor : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    explicit Editor(TestApplication& app) : AudioApplicationEditor(app, "Panel") {}
};

// The resulting mapper turns the knob's 0 to 1 into display units: with -12 to 12 and one decimal,
// 0.75 becomes -12 + 0.75 * 24 = "6.0", followed by a space and the unit if there is one.
Pyrix::ParameterTextToValueMapper mapper(float minimum, float maximum, int decimals, const char* unit)
{
    return Pyrix::ParameterTextToValueMapper(minimum, maximum, 0, decimals, Pyrix::String(unit));
}

// A panel holding a knob and its value label, as the views do.
class ValueLabelTest : public ::testing::Test
{
protected:
    ValueLabelTest()
    {
        panel.setSize(400, 300);
        panel.addAndMakeVisible(knob);
        // Added without being shown, so a later isVisible() that is true was caused by the knob or
        // by the test itself.
        panel.addChildComponent(label);
        knob.setValueLabel(&label, mapper(0.0f, 1.0f, 2, ""));
    }

    // Opens the label's editor, types the text and presses the key.
    void type(const juce::String& text, int key)
    {
        label.setVisible(true);
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        // A failed assertion here leaves only this helper; the calling test carries on with its
        // own checks.
        ASSERT_NE(editor, nullptr);
        editor->setText(text, false);
        editor->keyPressed(juce::KeyPress(key));
        // The editor tells its listeners through a posted message.
        runMessageLoop(20);
    }

    // Members are destroyed from the bottom up: the panel lets go of its children first, then the
    // label goes, then the knob, and JUCE is shut down last.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    FilmStripKnob knob{commonsImage("KnobDefault.png"), 111, false, "Gain", false};
    KnobListeningValueLabel label;
    juce::Component panel;
};
}

TEST_F(ValueLabelTest, ShowsTheValueAndTakesATypedOneWithACommaAsDecimalPoint)
{
    // Synchronous notification updates the label inside this call, so the text can be read on the
    // next line.
    knob.setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "0.50");
    type("0,25", juce::KeyPress::returnKey);
    EXPECT_NEAR(knob.getValue(), 0.25, 1e-6);
    EXPECT_EQ(label.getText(), "0.25");
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_FALSE(label.isVisible());
}

TEST_F(ValueLabelTest, AUnitFollowsTheNumberAndTheEditorStartsWithTheNumberAlone)
{
    struct Case
    {
        float minimum, maximum;
        int decimals;
        const char* unit;
        double value;
        const char* shown;
        const char* edited;
    };
    const Case cases[] = {{0.0f, 10.0f, 1, "", 0.5, "5.0", "5.0"},
                          {-12.0f, 12.0f, 1, "dB", 0.75, "6.0 dB", "6.0"},
                          {50.0f, 150.0f, 0, "%", 0.5, "100 %", "100"}};
    for (const auto& c : cases)
    {
        // Attaching the same pair again swaps in the new range, decimals and unit.
        knob.setValueLabel(&label, mapper(c.minimum, c.maximum, c.decimals, c.unit));
        knob.setValue(c.value, juce::sendNotificationSync);
        EXPECT_EQ(label.getText(), c.shown);
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(label.getCurrentTextEditor()->getText(), c.edited);
        // Discards the editor's contents, so the value of this case is not written back before the
        // next one.
        label.hideEditor(true);
    }
    // Typed in display units.
    type("75", juce::KeyPress::returnKey);
    // The last case's mapper is still attached, so 75 on the scale from 50 to 150 is (75 - 50) /
    // 100 = 0.25.
    EXPECT_NEAR(knob.getValue(), 0.25, 1e-6);
    EXPECT_EQ(label.getText(), "75 %");
}

TEST_F(ValueLabelTest, EscapeFocusLossBadOrEmptyTextLeaveTheValueAndHideTheLabel)
{
    knob.setValue(0.4, juce::sendNotificationSync);
    type("0.9", juce::KeyPress::escapeKey);
    // The tight tolerance proves that the value was not touched at all: 0.4 passed through a float
    // comes back about 6e-9 off and would fail.
    EXPECT_NEAR(knob.getValue(), 0.4, 1e-9);
    EXPECT_FALSE(label.isVisible());
    EXPECT_FALSE(label.isBeingEdited());

    for (const char* text : {"abc", ""})
    {
        type(text, juce::KeyPress::returnKey);
        EXPECT_NEAR(knob.getValue(), 0.4, 1e-9) << "'" << text << "'";
        EXPECT_FALSE(label.isVisible());
    }

    label.setVisible(true);
    label.showEditor();
    label.getCurrentTextEditor()->setText("0.7", false);
    // Called directly, so the test does not depend on real keyboard focus, which needs a window on
    // the desktop.
    label.textEditorFocusLost(*label.getCurrentTextEditor());
    EXPECT_NEAR(knob.getValue(), 0.4, 1e-9);
    EXPECT_FALSE(label.isVisible());
}

TEST_F(ValueLabelTest, ATypedValueReachesTheHostAsOneGesture)
{
    TestApplication app;
    Editor editor(app);
    editor.addParameterControl(knob, 1, -1);
    // Drops whatever attaching the knob logged, so the log below holds the typed edit alone.
    app.clearLog();
    type("0.8", juce::KeyPress::returnKey);
    // The host must see the change between a begin and an end; a typed value has no drag to supply
    // them.
    EXPECT_EQ(app.log, (std::vector<std::string>{"begin 1", "host 1", "end 1"}));
    EXPECT_NEAR(app.hostValue(1), 0.8f, 1e-6);
}

TEST_F(ValueLabelTest, ShownWhileTheKnobIsWorkedUnlessKeptVisible)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown(mouseEvent(knob, centre, leftButton));
    EXPECT_TRUE(label.isVisible()) << "a press starts the drag gesture";
    knob.mouseUp(mouseEvent(knob, centre, leftButton));
    EXPECT_FALSE(label.isVisible());

    wheel(knob, 0.1f);
    EXPECT_TRUE(label.isVisible());
    // No button was held during the wheel turn, so there is no release to hide the label; the
    // pointer leaving the knob does it.
    knob.mouseExit(mouseEvent(knob, {-5.0f, -5.0f}, {}));
    EXPECT_FALSE(label.isVisible());

    // The pointer may leave the knob while a value is typed.
    knob.mouseDown(mouseEvent(knob, centre, rightButton.withFlags(juce::ModifierKeys::ctrlModifier)));
    // The ctrl right press opened the label's editor. From now until it closes, leaving the knob
    // must not hide the label, or the text being typed would be lost.
    ASSERT_TRUE(label.isBeingEdited());
    knob.mouseExit(mouseEvent(knob, {-5.0f, -5.0f}, {}));
    EXPECT_TRUE(label.isVisible());
    label.hideEditor(true);
    EXPECT_FALSE(label.isVisible());

    // The next three steps, the end of a drag, the pointer leaving and a committed text, each hide
    // the label when this flag is off.
    label.setKeepVisible(true);
    drag(knob, centre, centre.translated(0.0f, -10.0f), leftButton);
    knob.mouseExit(mouseEvent(knob, {-5.0f, -5.0f}, {}));
    type("0.1", juce::KeyPress::returnKey);
    EXPECT_TRUE(label.isVisible());
    EXPECT_NEAR(knob.getValue(), 0.1, 1e-6);
}

TEST_F(ValueLabelTest, AttachingToASecondKnobStopsFollowingTheFirst)
{
    FilmStripKnob second(commonsImage("KnobDefault.png"), 111, false, "Bass", false);
    panel.addAndMakeVisible(second);
    label.valueToTextFunction = [](float v) { return v < 0.001f ? juce::String("OFF") : juce::String(v, 3); };
    knob.setValue(0.5, juce::sendNotificationSync);
    // Going through 0.5 first makes this a real change whatever the knob started with, so a
    // notification is sent.
    knob.setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "OFF");

    // Sent without notification, so the label can only show 3.0 by reading the knob's current
    // value when it is attached.
    second.setValue(0.3, juce::dontSendNotification);
    second.setValueLabel(&label, mapper(0.0f, 10.0f, 1, ""));
    EXPECT_EQ(label.valueToTextFunction, nullptr) << "attaching clears the label's own text function";
    EXPECT_EQ(label.getText(), "3.0");
    // A label follows one knob at a time: attaching it to the second also clears the first knob's
    // pointer to it.
    EXPECT_EQ(knob.getValueLabel(), nullptr);
    EXPECT_EQ(second.getValueLabel(), &label);

    knob.setValue(0.9, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "3.0");
    second.setValue(0.6, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "6.0");
    type("2", juce::KeyPress::returnKey);
    // The typed text goes through the second knob's mapper, 2 / 10 = 0.2, and the first knob keeps
    // its 0.9.
    EXPECT_NEAR(second.getValue(), 0.2, 1e-6);
    EXPECT_NEAR(knob.getValue(), 0.9, 1e-9);
}

TEST_F(ValueLabelTest, ALabelWithoutAKnobOnlyClosesItsEditor)
{
    KnobListeningValueLabel alone;
    panel.addChildComponent(alone);
    alone.setText("12", juce::dontSendNotification);
    alone.setVisible(true);
    alone.showEditor();
    ASSERT_NE(alone.getCurrentTextEditor(), nullptr);
    // With no knob there is no mapper to strip a unit, and the editor starts with the label's text
    // as it is.
    EXPECT_EQ(alone.getCurrentTextEditor()->getText(), "12");
    alone.getCurrentTextEditor()->setText("0.3", false);
    alone.getCurrentTextEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    runMessageLoop(20);
    EXPECT_FALSE(alone.isBeingEdited());
    EXPECT_FALSE(alone.isVisible());
    // The test never sizes this label, so these are the dimensions it gives itself.
    EXPECT_EQ(alone.getWidth(), 48);
    EXPECT_EQ(alone.getHeight(), 20);
}

TEST(AutoResizableLabelTest, TheFontHeightFollowsTheLabelHeight)
{
    // A plain TEST has no fixture, so each one sets up JUCE itself, ahead of any component.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    AutoResizableLabel label("Caption", "GAIN");
    EXPECT_FLOAT_EQ(label.getHeightRatio(), 1.0f);
    label.setSize(100, 30);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 30.0f);
    label.setSize(100, 24);
    // The font's own height of 10 is overridden by 0.5 * 24 = 12; only its style is kept.
    label.setFontWithHeightRatio(juce::Font(10.0f, juce::Font::bold), 0.5f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 12.0f);
    EXPECT_TRUE(label.getFont().isBold());
    // Resizing alone must apply the stored ratio again, 0.5 * 40 = 20, without losing the bold
    // style.
    label.setSize(200, 40);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 20.0f);
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_EQ(label.getText(), "GAIN");
}

namespace
{
// Counts menu requests in place of a popup, as the image button tests do.
struct ProbeTextButton : TextButtonMidiAware
{
    using TextButtonMidiAware::TextButtonMidiAware;
    void showMenu() override { ++menusShown; }
    int menusShown = 0;
};
}

TEST(TextButtonMidiAwareTest, TheMenuTriggerNeverClicksItOnceTheMenuHasItems)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RecordingLearnListener listener;
    ProbeTextButton tap("Tap");
    tap.setSize(60, 30);
    tap.setVisible(true);
    int clicks = 0;
    tap.onClick = [&] { ++clicks; };
    const juce::Point<float> at(30.0f, 15.0f);

    click(tap, at, rightButton);
    EXPECT_EQ(clicks, 1) << "without items a right click is a click";
    EXPECT_EQ(tap.menusShown, 0);

    // Gives the menu its items, which changes what the next right click does.
    tap.configureMidiLearn(&listener, MidiLearnTarget{0x10004, 0.0f, 1.0f, {}, true});
    click(tap, at, rightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tap.menusShown, 1);
    click(tap, at, leftButton);
    EXPECT_EQ(clicks, 2);
    // With alt held, the right click counts as a click again and opens no menu, even though the
    // menu has items.
    click(tap, at, rightButton.withFlags(juce::ModifierKeys::altModifier));
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(tap.menusShown, 1);
}

TEST(ValueLabelLifetimeTest, LabelAndKnobMayGoInEitherOrder)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto strip = commonsImage("KnobDefault.png");
    {
        FilmStripKnob knob(strip, 111, false, "Gain", false);
        auto label = std::make_unique<KnobListeningValueLabel>();
        knob.setValueLabel(label.get(), mapper(0.0f, 1.0f, 2, ""));
        // The label goes while the knob still points to it, so its destruction has to clear that
        // pointer.
        label.reset();
        EXPECT_EQ(knob.getValueLabel(), nullptr);
        // Neither a value change nor a wheel turn reaches the label that went.
        knob.setValue(0.7, juce::sendNotificationSync);
        wheel(knob, 0.1f);
        knob.mouseExit(mouseEvent(knob, {-5.0f, -5.0f}, {}));
    }
    {
        auto knob = std::make_unique<FilmStripKnob>(strip, 111, false, "Gain", false);
        KnobListeningValueLabel label;
        knob->setValueLabel(&label, mapper(0.0f, 1.0f, 2, ""));
        // The reverse order: the label outlives its knob and must forget it.
        knob.reset();
        EXPECT_EQ(label.getKnob(), nullptr);
        label.showEditor();
        ASSERT_NE(label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText("0.5", false);
        // Committing text with no knob left has nowhere to put the value, so it just closes the
        // editor.
        label.textEditorReturnKeyPressed(*label.getCurrentTextEditor());
        EXPECT_FALSE(label.isBeingEdited());
    }
}
