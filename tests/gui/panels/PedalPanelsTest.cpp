/*
 * Checks the overdrive, delay and reverb pedal panels, and the view that holds them, against the
 * parameters the host sees. Panels don't follow a parameter write by themselves here: a test sets
 * a value with setHostValue, calls refreshFromProcessor, and then reads the widgets. For the other
 * direction it works a widget and reads the host value or the events a ParameterRecorder caught.
 * The recorder is started after the set-up writes, so that its events come from the step under
 * test alone. Parameters are addressed by plain index, and those numbers have to agree with the
 * application's parameter order.
 */
#include "gui/views/PedalsViewComponent.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/DelayComponent.h"
#include "gui/panels/ReverbComponent.h"
#include "gui/panels/ScreamerComponent.h"

#include "support/PanelTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PyrixTest;

namespace
{
class PedalPanelsTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so JUCE is up before the
    // application is made and is shut down after it is gone. The panels hold a raw pointer to the
    // application; as locals of the test body they die before it does.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> app = makeProductApplication();
};

// One control of a pedal: where it shows, what it drives, whether it
// offers MIDI learn.
struct Control
{
    // Used only as the trace label, so that a failure inside the shared loop names the control.
    const char* what;
    juce::Component* component;
    int parameter;
    // Expected centre in panel coordinates at the 650-unit design size.
    juce::Point<int> centre;
    bool learnable;
};

template <typename Widget>
bool offersLearn(juce::Component* c)
{
    auto* w = dynamic_cast<Widget*>(c);
    return w != nullptr && w->getLearnTarget().target >= 0;
}

// Answers true only when the control has both a target and a listener to report to. A control that
// is no MidiConfigurableControl leaves target untouched, so the caller should preset it;
// checkControls uses -1.
bool learnTargetOf(juce::Component* c, int& target)
{
    if (auto* m = dynamic_cast<MidiConfigurableControl*>(c))
    {
        target = m->getLearnTarget().target;
        return target >= 0 && m->getLearnListener() != nullptr;
    }
    return false;
}

// Moves the control the way the user does and answers the parameter's new
// value: a knob to 0.8 by a drag step, a switch by a click.
void operate(juce::Component& c)
{
    if (auto* knob = dynamic_cast<FilmStripKnob*>(&c))
    {
        // The synchronous notification runs the knob's listeners before setValue returns, so the
        // recorder already holds the resulting events when operate comes back. A component that is
        // neither knob nor button is left alone, and checkControls then fails on its empty value
        // list.
        knob->setValue(0.8, juce::sendNotificationSync);
        return;
    }
    if (auto* button = dynamic_cast<juce::Button*>(&c))
        click(*button, button->getLocalBounds().getCentre().toFloat(), leftButton);
}

// Runs the same checks on each control in the list: visible, in place, learn target, and bound to
// its own parameter and no other. A failed ASSERT leaves only this function, so the remaining
// controls go unchecked while the calling test carries on. Controls must be visible on entry,
// which is why the delay test calls this once per sync state.
void checkControls(Pyrix::juce_ext::AudioApplication& app, const std::vector<Control>& controls)
{
    for (const auto& c : controls)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.component->isVisible());
        const auto centre = visibleCentre(*c.component);
        // One unit of tolerance absorbs the rounding of integer bounds.
        EXPECT_NEAR(centre.x, c.centre.x, 1);
        EXPECT_NEAR(centre.y, c.centre.y, 1);
        int target = -1;
        EXPECT_EQ(learnTargetOf(c.component, target), c.learnable);
        if (c.learnable)
        {
            EXPECT_EQ(target, c.parameter);
        }

        // Bound: working it changes exactly its parameter.
        setHostValue(app, c.parameter, 0.0f);
        // No refresh follows the host write, so a button could still show on from an earlier step,
        // and a click would then switch it off. Forcing it off silently makes the click yield 1.0.
        // This matters for the footswitch and the LED, which share one parameter.
        if (auto* b = dynamic_cast<juce::Button*>(c.component))
            b->setToggleState(false, juce::dontSendNotification);
        // Started after the reset to 0, so that write is not among the events and an unbound
        // control leaves the list empty.
        ParameterRecorder recorder(app);
        operate(*c.component);
        const auto values = recorder.valuesOf(c.parameter);
        ASSERT_FALSE(values.empty());
        EXPECT_FLOAT_EQ(values.back(), dynamic_cast<juce::Button*>(c.component) ? 1.0f : 0.8f);
        // Catches a control that also writes a neighbour's parameter.
        for (const auto& e : recorder.events)
            EXPECT_EQ(e.index, c.parameter);
    }
}
}

TEST_F(PedalPanelsTest, OverdriveControlsSitAtTheirPlacesAndDriveTheirParameters)
{
    ScreamerComponent pedal(app.get(), "Screamer Pedal");
    // The centres below are given for a 650-wide panel, so at another size all of them would fail
    // for one reason; stopping here keeps the report short.
    ASSERT_EQ(pedal.getWidth(), 650);
    // Footswitch and LED both drive parameter 17, but only the footswitch offers MIDI learn.
    checkControls(*app, {{"drive", &pedal.driveKnob, 21, {245, 325}, true},
                         {"tone", &pedal.toneKnob, 22, {405, 325}, true},
                         {"level", &pedal.levelKnob, 23, {325, 175}, true},
                         {"footswitch", &pedal.footswitchButton, 17, {325, 500}, true},
                         {"led", &pedal.ledButton, 17, {325, 425}, false}});
    EXPECT_EQ(pedal.footswitchButton.getTitle(), "Overdrive Status");
    EXPECT_EQ(pedal.driveLabel.getBounds().getCentre(), juce::Point<int>(244, 261));
    EXPECT_EQ(pedal.levelLabel.getBounds().getCentre(), juce::Point<int>(400, 145));
}

TEST_F(PedalPanelsTest, DelayControlsSitAtTheirPlacesAndDriveTheirParameters)
{
    DelayComponent pedal(app.get(), "Delay Pedal");
    // Parameter 8 is the tempo sync. It has to be off, and the panel refreshed, before the time
    // knob is visible; with sync on the tempo knob stands at the same centre, (245, 325), and is
    // checked in the second call.
    setHostValue(*app, 8, 0.0f);
    pedal.refreshFromProcessor();
    checkControls(*app, {{"time", &pedal.delayTimeKnob, 6, {245, 325}, true},
                         {"mix", &pedal.mixKnob, 10, {325, 175}, true},
                         {"feedback", &pedal.feedbackKnob, 9, {405, 325}, true},
                         {"pre/post", &pedal.prePostButton, 11, {325, 325}, true},
                         {"footswitch", &pedal.footswitchButton, 5, {325, 500}, true},
                         {"led", &pedal.ledButton, 5, {325, 425}, false}});
    setHostValue(*app, 8, 1.0f);
    pedal.refreshFromProcessor();
    checkControls(*app, {{"tempo", &pedal.delayTempoKnob, 7, {245, 325}, true}});
    // The sync switch last: clicking it turns sync on.
    setHostValue(*app, 8, 0.0f);
    checkControls(*app, {{"bpm sync", &pedal.bpmSyncButton, 8, {413, 140}, true}});
    EXPECT_EQ(pedal.footswitchButton.getTitle(), "Delay Status");
    // The tap button and the time box stand above the pedal's top edge (37
    // units down the panel at the design size), inside the panel.
    for (const juce::Component* above : {static_cast<const juce::Component*>(&pedal.tapButton),
                                         static_cast<const juce::Component*>(&pedal.delayTimeMsLabel),
                                         static_cast<const juce::Component*>(&pedal.syncedBeatLabel)})
    {
        const juce::Rectangle<int> shown = above->getBoundsInParent();
        EXPECT_GE(shown.getY(), 0) << above->getName();
        // The limit scales with the panel: at a height of 650 it is 37, at 325 it would be 37 *
        // 325 / 650 = 18 in integer arithmetic.
        EXPECT_LE(shown.getBottom(), 37 * pedal.getHeight() / 650) << above->getName();
    }
    EXPECT_EQ(visibleCentre(pedal.tapButton).x, 244);
    EXPECT_EQ(visibleCentre(pedal.delayTimeMsLabel).x, 406);
    // The tap button learns for parameter 6, the one the time knob drives, but as a tap target.
    // Its maximum of 2000 equals the longest time the millisecond field accepts.
    EXPECT_EQ(pedal.tapButton.getLearnTarget().target, 6);
    EXPECT_TRUE(pedal.tapButton.getLearnTarget().tap);
    EXPECT_FLOAT_EQ(pedal.tapButton.getLearnTarget().maximum, 2000.0f);
}

TEST_F(PedalPanelsTest, ReverbControlsSitAtTheirPlacesAndDriveTheirParameters)
{
    ReverbComponent pedal(app.get(), "Reverb Pedal");
    checkControls(*app, {{"wet", &pedal.wetLevelKnob, 13, {245, 325}, true},
                         {"time", &pedal.reverbTimeKnob, 15, {325, 175}, true},
                         {"pre-delay", &pedal.preDelayKnob, 14, {405, 325}, true},
                         {"pre/post", &pedal.prePostButton, 16, {325, 325}, true},
                         {"footswitch", &pedal.footswitchButton, 12, {325, 500}, true},
                         {"led", &pedal.ledButton, 12, {325, 425}, false}});
    EXPECT_EQ(pedal.footswitchButton.getTitle(), "Reverb Status");
}

TEST_F(PedalPanelsTest, FootswitchAndLedFollowTheStatusParameter)
{
    ScreamerComponent overdrive(app.get(), "Screamer Pedal");
    DelayComponent delay(app.get(), "Delay Pedal");
    ReverbComponent reverb(app.get(), "Reverb Pedal");
    // Holds the panel and buttons through their base classes, so one loop can run over three
    // different pedal types.
    struct Pedal
    {
        const char* name;
        Pyrix::juce_ext::AudioApplicationEditor* panel;
        juce::Button* footswitch;
        juce::Button* led;
        int status;
    };
    const Pedal pedals[] = {{"overdrive", &overdrive, &overdrive.footswitchButton, &overdrive.ledButton, 17},
                            {"delay", &delay, &delay.footswitchButton, &delay.ledButton, 5},
                            {"reverb", &reverb, &reverb.footswitchButton, &reverb.ledButton, 12}};
    struct Case
    {
        float value;
        bool on;
    };
    // The pair 0.49 and 0.5 pins the switching point: 0.5 itself already counts as on.
    const Case cases[] = {{0.0f, false}, {0.49f, false}, {0.5f, true}, {1.0f, true}};
    for (const auto& p : pedals)
    {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases)
        {
            setHostValue(*app, p.status, c.value);
            ParameterRecorder recorder(*app);
            p.panel->refreshFromProcessor();
            EXPECT_EQ(p.footswitch->getToggleState(), c.on) << c.value;
            EXPECT_EQ(p.led->getToggleState(), c.on) << c.value;
            EXPECT_TRUE(recorder.events.empty()) << "a refresh writes nothing back";
        }
        // At 0.5 both show on; a click on either writes 0, the other follows
        // at the next refresh.
        for (juce::Button* clicked : {p.footswitch, p.led})
        {
            setHostValue(*app, p.status, 0.5f);
            p.panel->refreshFromProcessor();
            ParameterRecorder recorder(*app);
            click(*clicked, clicked->getLocalBounds().getCentre().toFloat(), leftButton);
            EXPECT_FLOAT_EQ(hostValue(*app, p.status), 0.0f);
            // The host must see the click as one complete gesture, not as several edits.
            EXPECT_EQ(recorder.gesturesOf(p.status), 1);
            juce::Button* other = clicked == p.footswitch ? p.led : p.footswitch;
            // The other button still shows on although the parameter is already 0. The two are not
            // linked directly; they meet through the parameter at the next refresh.
            EXPECT_TRUE(other->getToggleState());
            p.panel->refreshFromProcessor();
            EXPECT_FALSE(other->getToggleState());
        }
    }
}

TEST_F(PedalPanelsTest, KnobLabelsReadTheirPedalsScale)
{
    ScreamerComponent overdrive(app.get(), "Screamer Pedal");
    DelayComponent delay(app.get(), "Delay Pedal");
    ReverbComponent reverb(app.get(), "Reverb Pedal");
    struct Case
    {
        FilmStripKnob* knob;
        double value;
        const char* text;
    };
    // Each knob runs from 0 to 1 and its label converts that to the pedal's own unit: 0.5 reads
    // 5.0 on the drive knob, 50.0 % on the mix knob and 100 ms on the pre-delay knob.
    const Case cases[] = {{&overdrive.driveKnob, 0.5, "5.0"},    {&overdrive.levelKnob, 1.0, "10.0"},
                          {&delay.mixKnob, 0.5, "50.0 %"},       {&delay.feedbackKnob, 0.25, "25.0 %"},
                          {&reverb.preDelayKnob, 0.5, "100 ms"}, {&reverb.reverbTimeKnob, 0.25, "2.5"},
                          {&reverb.wetLevelKnob, 1.0, "100.0 %"}};
    for (const auto& c : cases)
    {
        c.knob->setValue(c.value, juce::sendNotificationSync);
        ASSERT_NE(c.knob->getValueLabel(), nullptr);
        EXPECT_EQ(c.knob->getValueLabel()->getText(), c.text);
        // The label's text is kept up to date even though the label itself is hidden.
        EXPECT_FALSE(c.knob->getValueLabel()->isVisible());
    }
}

TEST_F(PedalPanelsTest, TempoSyncSwapsTheTimeControlsForTheNoteValueControls)
{
    DelayComponent pedal(app.get(), "Delay Pedal");
    // The second false checks the way back, that switching sync off restores the time controls
    // after they were hidden.
    for (const bool sync : {false, true, false})
    {
        setHostValue(*app, 8, sync ? 1.0f : 0.0f);
        pedal.refreshFromProcessor();
        EXPECT_EQ(pedal.delayTimeKnob.isVisible(), !sync);
        EXPECT_EQ(pedal.delayTimeMsLabel.isVisible(), !sync);
        EXPECT_EQ(pedal.delayTempoKnob.isVisible(), sync);
        EXPECT_EQ(pedal.syncedBeatLabel.isVisible(), sync);
        EXPECT_TRUE(pedal.tapButton.isVisible());
        // With sync on the tap button stays in view but is disabled, unlike the time knob and time
        // box, which disappear.
        EXPECT_EQ(pedal.tapButton.isEnabled(), !sync);
        EXPECT_EQ(pedal.bpmSyncButton.getToggleState(), sync);
    }
}

TEST_F(PedalPanelsTest, NoteValueFieldShowsAndTakesTheTempoSteps)
{
    DelayComponent pedal(app.get(), "Delay Pedal");
    struct Shown
    {
        float value;
        const char* name;
    };
    // The range is cut into 21 equal steps, the step being the whole part of value * 21. So 0.0476
    // gives 0.9996, step 0, and 0.0477 gives 1.0017, step 1; 0.5 gives 10.5, step 10. A value of
    // 1.0 would give 21 and is held at the last step, 20.
    for (const auto& c : {Shown{0.0f, "1/32 T"}, Shown{0.5f, "1/4"}, Shown{1.0f, "2 D"}, Shown{0.99f, "2 D"},
                          Shown{0.0476f, "1/32 T"}, Shown{0.0477f, "1/32"}})
    {
        setHostValue(*app, 7, c.value);
        pedal.refreshFromProcessor();
        EXPECT_EQ(pedal.syncedBeatLabel.getText(), c.name) << c.value;
    }
    struct Typed
    {
        const char* text;
        bool accepted;
        float value;
    };
    // An accepted name writes the middle of its step, step / 21 + 1 / 42: step 10 gives 0.5 and
    // step 20 gives 41 / 42. The middle keeps the value clear of the step edges when it is read
    // back. Names must match exactly, so a lower-case t or a missing space is refused.
    const Typed typed[] = {
        {"1/4", true, 0.5f},    {"1/32 T", true, 1.0f / 42.0f}, {"2 D", true, 20.0f / 21.0f + 1.0f / 42.0f},
        {"1/4 t", false, 0.0f}, {"1/4T", false, 0.0f},          {"", false, 0.0f}};
    for (const auto& t : typed)
    {
        // 0.3 lies in step 6, which none of the accepted names stands for, so each accepted entry
        // is a real change of text and value.
        setHostValue(*app, 7, 0.3f);
        pedal.refreshFromProcessor();
        const auto before = pedal.syncedBeatLabel.getText();
        ParameterRecorder recorder(*app);
        pedal.syncedBeatLabel.setText(t.text, juce::sendNotificationSync);
        if (t.accepted)
        {
            EXPECT_NEAR(hostValue(*app, 7), t.value, 1e-6f) << t.text;
            EXPECT_EQ(recorder.gesturesOf(7), 1);
            pedal.refreshFromProcessor();
            EXPECT_EQ(pedal.syncedBeatLabel.getText(), t.text);
        }
        else
        {
            EXPECT_TRUE(recorder.events.empty()) << t.text;
            // A refused entry writes nothing and the field returns to the text it had before.
            EXPECT_EQ(pedal.syncedBeatLabel.getText(), before) << t.text;
        }
    }
}

TEST_F(PedalPanelsTest, MillisecondFieldShowsAndTakesTheDelayTime)
{
    DelayComponent pedal(app.get(), "Delay Pedal");
    struct Typed
    {
        const char* text;
        bool accepted;
        float value;
    };
    // The parameter maps 0..1 onto 1..2000 ms, so a typed time becomes (ms - 1) / 1999: 1000.5
    // gives 999.5 / 1999 = 0.5. Numbers outside the range are clamped, 5000 to 1.0 and -3 to 0.0.
    // Text that is not purely a number is refused, including the "350 ms" form the field itself
    // displays.
    const Typed typed[] = {{"5000", true, 1.0f},
                           {"2000", true, 1.0f},
                           {"0", true, 0.0f},
                           {"-3", true, 0.0f},
                           {"1000.5", true, 999.5f / 1999.0f},
                           {"abc", false, 0.0f},
                           {"", false, 0.0f},
                           {"350 ms", false, 0.0f}};
    for (const auto& t : typed)
    {
        // Stands for 1 + 0.25 * 1999 = 500.75 ms, a time that none of the entries repeats.
        setHostValue(*app, 6, 0.25f);
        pedal.refreshFromProcessor();
        const auto before = pedal.delayTimeMsLabel.getText();
        ParameterRecorder recorder(*app);
        pedal.delayTimeMsLabel.setText(t.text, juce::sendNotificationSync);
        if (t.accepted)
        {
            EXPECT_NEAR(hostValue(*app, 6), t.value, 1e-6f) << t.text;
            EXPECT_EQ(recorder.gesturesOf(6), 1) << t.text;
        }
        else
        {
            EXPECT_TRUE(recorder.events.empty()) << t.text;
            EXPECT_EQ(pedal.delayTimeMsLabel.getText(), before) << t.text;
        }
    }
    // The field shows the delay's own time in whole milliseconds, truncated.
    setHostValue(*app, 6, 349.9f / 1999.0f);
    pedal.refreshFromProcessor();
    const float ms = app->getChain().getPreDelay(0).getPlainValue(1);
    EXPECT_EQ(pedal.delayTimeMsLabel.getText(), juce::String(static_cast<int>(std::trunc(ms))) + " ms");
    EXPECT_EQ(pedal.delayTimeMsLabel.getText(), "350 ms");
}

TEST_F(PedalPanelsTest, BpmSyncCaptionAndItsSwitchAreBothVisibleAndTheSwitchTakesItsClicks)
{
    DelayComponent pedal(app.get(), "Delay Pedal");
    // getComponentAt finds nothing in an invisible component, and a JUCE component starts out
    // invisible.
    pedal.setVisible(true);
    for (const int width : {650, 325, 1300})
    {
        pedal.setSize(width, width);
        SCOPED_TRACE(width);
        const auto button = pedal.bpmSyncButton.getBoundsInParent();
        const auto caption = pedal.bpmSyncCaption.getBoundsInParent();
        ASSERT_FALSE(button.isEmpty());
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_FALSE(button.intersects(caption)) << button.toString() << " / " << caption.toString();
        EXPECT_TRUE(pedal.bpmSyncCaption.isVisible());
        // Proves that no sibling, the caption included, covers the middle of the switch and takes
        // its clicks.
        EXPECT_EQ(pedal.getComponentAt(button.getCentre()), &pedal.bpmSyncButton);
        // Caption and switch belong together: the caption sits right above.
        EXPECT_NEAR(caption.getCentreX(), button.getCentreX(), 2);
        EXPECT_LE(caption.getBottom(), button.getY());
        // The gap allowed between caption and switch grows with the panel: 10 at width 650, 5 at
        // 325 and 20 at 1300.
        EXPECT_GE(caption.getBottom(), button.getY() - width / 65);
    }
}

TEST_F(PedalPanelsTest, TapsSetTheDelayTimeFromTheThirdTapOn)
{
    // The detector is shared by every delay pedal: times are fed to it as
    // the button's action does, with fixed timestamps.
    auto& detector = DelayComponent::getTapTempoDetector();
    const std::int64_t start = 1000000;
    // Two taps give one gap, which is not yet enough; the third brings the second gap and the
    // first usable interval. Both gaps are 500 ms, so the expected interval is the same whether
    // the detector averages them or takes the latest.
    EXPECT_FALSE(detector.tap(start));
    EXPECT_FALSE(detector.tap(start + 500));
    EXPECT_TRUE(detector.tap(start + 1000));
    EXPECT_NEAR(detector.getIntervalMs(), 500.0, 1e-9);
}

TEST_F(PedalPanelsTest, AutomationShowsAtTheNextRefreshWithoutWritingBack)
{
    ReverbComponent reverb(app.get(), "Reverb Pedal");
    const std::pair<FilmStripKnob*, int> knobs[] = {
        {&reverb.wetLevelKnob, 13}, {&reverb.preDelayKnob, 14}, {&reverb.reverbTimeKnob, 15}};
    // Yields 0.125, 0.25 and 0.375 for parameters 13, 14 and 15. The values differ, so swapped
    // bindings would show, and they are exact in binary, so the comparison as doubles holds.
    for (const auto& [knob, index] : knobs)
        setHostValue(*app, index, 0.125f * static_cast<float>(index - 12));
    ParameterRecorder recorder(*app);
    reverb.refreshFromProcessor();
    for (const auto& [knob, index] : knobs)
        EXPECT_DOUBLE_EQ(knob->getValue(), static_cast<double>(0.125f * static_cast<float>(index - 12)));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(PedalPanelsTest, PedalsViewPlacesThePedalsAndScalesThem)
{
    PedalsViewComponent view(app.get(), "Pedals View");
    EXPECT_EQ(view.screamerPanel.getName(), "Screamer Pedal");
    EXPECT_EQ(view.delayPanel.getName(), "Delay Pedal");
    EXPECT_EQ(view.reverbPanel.getName(), "Reverb Pedal");
    struct Case
    {
        int width;
        int centres[3];
        int y;
        int side;
    };
    // The second case is the first scaled by 1200 / 1600 = 0.75: the side 650 becomes 487.5,
    // expected as 488, and the centre height 450 becomes 337.5, expected as 338.
    for (const auto& c : {Case{1600, {267, 800, 1334}, 450, 650}, Case{1200, {200, 600, 1000}, 338, 488}})
    {
        view.setSize(c.width, c.width * 9 / 16);
        const juce::Component* panels[] = {&view.screamerPanel, &view.delayPanel, &view.reverbPanel};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(panels[i]->getBounds().getCentreX(), c.centres[i]) << c.width;
            EXPECT_NEAR(panels[i]->getBounds().getCentreY(), c.y, 1) << c.width;
            EXPECT_EQ(panels[i]->getWidth(), c.side) << c.width;
        }
    }
    view.setSize(1600, 900);
    view.setVisible(true);
    // Where pedals overlap, the later one lies on top and takes the mouse.
    EXPECT_EQ(view.getIndexOfChildComponent(&view.reverbPanel), 2);
    // At this size the delay spans x 475 to 1125 and the reverb starts at 1009, so 1050 lies in
    // both. The overdrive ends at 592, which puts 520 below in both it and the delay. The hit may
    // be a control inside the pedal, hence the isParentOf alternative.
    auto* atOverlap = view.getComponentAt(juce::Point<int>(1050, 200));
    EXPECT_TRUE(atOverlap == &view.reverbPanel || view.reverbPanel.isParentOf(atOverlap));
    atOverlap = view.getComponentAt(juce::Point<int>(520, 200));
    EXPECT_TRUE(atOverlap == &view.delayPanel || view.delayPanel.isParentOf(atOverlap));
}

TEST_F(PedalPanelsTest, AHiddenViewRefreshesNoPedal)
{
    PedalsViewComponent view(app.get(), "Pedals View");
    setHostValue(*app, 17, 1.0f);
    // Refreshing the panel directly gives a known on state. The parameter then goes to 0, so a
    // refresh let through by the hidden view's tick would turn the footswitch off and be noticed.
    view.screamerPanel.refreshFromProcessor();
    ASSERT_TRUE(view.screamerPanel.footswitchButton.getToggleState());
    setHostValue(*app, 17, 0.0f);
    view.setVisible(false);
    view.tick(true);
    EXPECT_TRUE(view.screamerPanel.footswitchButton.getToggleState()) << "not showing: no refresh";
}

TEST_F(PedalPanelsTest, Screenshots)
{
    PedalsViewComponent view(app.get(), "Pedals View");
    view.setSize(1600, 900);
    setHostValue(*app, 17, 1.0f);
    setHostValue(*app, 5, 1.0f);
    setHostValue(*app, 12, 0.0f);
    for (auto* panel : std::initializer_list<Pyrix::juce_ext::AudioApplicationEditor*>{
             &view.screamerPanel, &view.delayPanel, &view.reverbPanel})
        panel->refreshFromProcessor();
    // As the editor shows it: over the editor's background.
    auto onBackground = [&view] {
        juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g(image);
        g.drawImage(PluginResourceLoader::loadCommonsImage("Background.png"), image.getBounds().toFloat());
        g.drawImageAt(snapshot(view), 0, 0);
        return image;
    };
    // The opacity check uses this plain snapshot; on the composed picture the background could
    // supply the alpha and hide a missing pedal body.
    const auto shot = snapshot(view);
    writeScreenshot(onBackground(), "PedalsView");
    // The pedal bodies are drawn: the middle of each pedal is opaque.
    for (const int x : {267, 800, 1334})
        EXPECT_EQ(shot.getPixelAt(x, 620).getAlpha(), 255) << x;

    // Sync goes on only after the first picture, so the overall view shows the time controls and
    // this close-up the note value controls.
    setHostValue(*app, 8, 1.0f);
    view.delayPanel.refreshFromProcessor();
    writeScreenshot(snapshot(view.delayPanel), "DelayPedalSynced");
    view.setSize(1200, 675);
    writeScreenshot(onBackground(), "PedalsViewScaled");
}
