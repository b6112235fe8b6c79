/*
 * Shows the delay's host parameters on a pedal panel and writes back what the user taps or types.
 * Refreshes pull the parameter values into the controls without notifications and use the sync
 * switch to choose between a time in milliseconds and a synced beat. Taps and typed times both go
 * through writeDelayTime, which converts milliseconds to the 0 to 1 parameter value with the same
 * range that delayTimeMs uses for display. Typed beat names are looked up in a fixed table whose
 * order matches equal steps of the tempo parameter. The tap detector is shared by all instances of
 * the panel.
 */
#include "gui/panels/DelayComponent.h"

#include "app/EditorConnection.h"
#include "app/RigdeckLookAndFeel.h"
#include "core/NumberText.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"

#include <cmath>

namespace
{
constexpr int knobFrames = 111;

juce::Image pedalKnobStrip()
{
    return PluginResourceLoader::loadCommonsImage("KnobXQPedals.png");
}

// The range of the delay time in ms: the chain's, read through the
// editor's connection, else the product's own 1 to 2000 ms.
Pyrix::ParameterRange delayTimeRange(const EditorConnection* connection)
{
    if (connection != nullptr)
        return connection->getDelayTimeRange();
    return Pyrix::ParameterRange(1.0f, 2000.0f, Pyrix::ParameterRange::Linear, true, true);
}

// The tap's and the field's mapping: clamped at both ends, linear between.
float normalisedDelayTime(float milliseconds, const Pyrix::ParameterRange& range)
{
    // With the range 1 to 2000, 500 ms gives 499 / 1999 = 0.2496, and 5000 ms gives 1. The two
    // early returns also keep a range whose ends are equal away from the division. The result
    // matches fromNormalised only while the range is linear.
    if (milliseconds >= range.end)
        return 1.0f;
    if (milliseconds <= range.start)
        return 0.0f;
    return (milliseconds - range.start) / (range.end - range.start);
}

// The bounds are fixed milliseconds, the same as the fallback in delayTimeRange; they are not
// taken from the editor's connection.
MidiLearnTarget tapTarget()
{
    MidiLearnTarget target;
    target.target = DelayComponent::timeParameter;
    target.minimum = 1.0f;
    target.maximum = 2000.0f;
    target.tap = true;
    return target;
}

void setUpField(AutoResizableLabel& field, juce::Component& panel)
{
    field.setFontWithHeightRatio(juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(14.0f), 0.6f);
    // The combo box colours are copied once here, so a later colour change on the panel does not
    // reach the field.
    field.setColour(juce::Label::outlineColourId, panel.findColour(juce::ComboBox::outlineColourId));
    field.setColour(juce::Label::backgroundColourId, panel.findColour(juce::ComboBox::backgroundColourId));
    // A single or double click starts editing. The last argument keeps the typed text when the
    // field loses focus, so clicking elsewhere commits it and runs onTextChange.
    field.setEditable(true, true, false);
    field.setMinimumHorizontalScale(1.0f);
    field.setJustificationType(juce::Justification::centred);
}
}

// The position in this table is the step number of the tempo parameter: seven note lengths from
// short to long, each as T, plain and D. Reordering or resizing it changes what stored parameter
// values mean, and the 21 in syncedBeatIndex and applySyncedBeatText has to follow. Being a local
// static, it is built on first use.
const std::array<juce::String, 21>& DelayComponent::getSyncedBeatNames()
{
    static const std::array<juce::String, 21> names{"1/32 T", "1/32",  "1/32 D", "1/16 T", "1/16",  "1/16 D", "1/8 T",
                                                    "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",
                                                    "1/2 D",  "1 T",   "1",      "1 D",    "2 T",   "2",      "2 D"};
    return names;
}

int DelayComponent::syncedBeatIndex(float value)
{
    // The negated test sends NaN to the first entry together with negative values.
    if (!(value >= 0.0f))
        return 0;
    // Cuts 0 to 1 into 21 equal steps: 0.5 * 21 = 10.5 gives index 10, "1/4". Exactly 1 would give
    // 21, one past the table, hence the cap at 20.
    const int k = static_cast<int>(value * 21.0f);
    return k > 20 ? 20 : k;
}

// One detector for the whole process: taps on different delay panels feed the same tap history.
Pyrix::TapTempoDetector& DelayComponent::getTapTempoDetector()
{
    static Pyrix::TapTempoDetector detector(3, 3000, 2.0, 960.0);
    return detector;
}

DelayComponent::DelayComponent(Pyrix::juce_ext::AudioApplication* application_, const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_),
      delayTimeKnob(pedalKnobStrip(), knobFrames, false, "", false),
      delayTempoKnob(pedalKnobStrip(), knobFrames, false, "", false),
      mixKnob(pedalKnobStrip(), knobFrames, false, "", false),
      feedbackKnob(pedalKnobStrip(), knobFrames, false, "", false),
      bpmSyncButton(PluginResourceLoader::loadImage("Delay", "ButtonDelayBPM.png"), false, "", false),
      prePostButton(PluginResourceLoader::loadCommonsImage("ButtonPrePost.png"), true, "", false),
      footswitchButton(PluginResourceLoader::loadCommonsImage("ButtonFootswitch.png"), false, "", false),
      ledButton(PluginResourceLoader::loadImage("Delay", "ButtonLEDDelay.png"), false, "", false), tapButton(""),
      delayTimeMsLabel("", ""), syncedBeatLabel("", ""), bpmSyncCaption("", "")
{
    // The application itself receives the MIDI-learn requests of the controls. The LED gets no
    // target of its own, since it shows the same parameter as the footswitch.
    MidiLearnListener* listener = application;
    delayTimeKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(timeParameter));
    delayTempoKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(tempoParameter));
    mixKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(mixParameter));
    feedbackKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(feedbackParameter));
    bpmSyncButton.configureMidiLearn(listener, PanelSupport::parameterTarget(syncParameter));
    prePostButton.configureMidiLearn(listener, PanelSupport::parameterTarget(positionParameter));
    footswitchButton.configureMidiLearn(listener, PanelSupport::parameterTarget(statusParameter));
    tapButton.configureMidiLearn(listener, tapTarget());

    tapButton.setButtonText("TAP");
    setUpField(delayTimeMsLabel, *this);
    setUpField(syncedBeatLabel, *this);

    bpmSyncCaption.setFontWithHeightRatio(juce::Font(RigdeckLookAndFeel::getInterItalicTypeface()).withHeight(12.0f),
                                          1.0f);
    bpmSyncCaption.setText("BPM SYNC", juce::dontSendNotification);
    bpmSyncCaption.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    bpmSyncCaption.setColour(juce::Label::textColourId, juce::Colour(185, 185, 186));
    bpmSyncCaption.setMinimumHorizontalScale(0.6f);
    bpmSyncCaption.setJustificationType(juce::Justification::centred);
    // A caption: clicks go to what lies below it.
    bpmSyncCaption.setInterceptsMouseClicks(false, false);
    // Keeps the caption out of the accessibility tree, so screen readers do not announce it as a
    // separate element.
    bpmSyncCaption.setAccessible(false);

    // These callbacks capture the panel without a guard; that holds because the controls are its
    // members and are destroyed with it.
    tapButton.onClick = [this] { tap(); };
    delayTimeMsLabel.onTextChange = [this] { applyDelayTimeText(); };
    syncedBeatLabel.onTextChange = [this] { applySyncedBeatText(); };

    addParameterControl(delayTimeKnob, timeParameter, -1);
    addParameterControl(delayTempoKnob, tempoParameter, -1);
    addParameterControl(mixKnob, mixParameter, -1);
    addParameterControl(feedbackKnob, feedbackParameter, -1);
    addParameterControl(bpmSyncButton, syncParameter, -1);
    addParameterControl(prePostButton, positionParameter, -1);
    // The footswitch and the LED are both tied to the status parameter, so they show the same
    // state.
    addParameterControl(footswitchButton, statusParameter, -1);
    addParameterControl(ledButton, statusParameter, -1);
    // The tap button has no parameter to display; its effect goes through tap() to the time
    // parameter.
    addControl(tapButton, -1);

    // Both fields start hidden; the first refresh shows the one that fits the sync state.
    addChildComponent(delayTimeMsLabel);
    addChildComponent(syncedBeatLabel);
    addAndMakeVisible(bpmSyncCaption);

    const Pyrix::ParameterTextToValueMapper percent(0.0f, 100.0f, 0, 1, "%");
    mixKnob.setValueLabel(&mixLabel, percent);
    feedbackKnob.setValueLabel(&feedbackLabel, percent);
    addChildComponent(mixLabel);
    addChildComponent(feedbackLabel);

    // Titles for assistive technology, as these controls carry no descriptive text of their own.
    footswitchButton.setTitle("Delay Status");
    delayTimeMsLabel.setTitle("Delay Time Millisecond Value");
    syncedBeatLabel.setTitle("Delay Time Synced Beat Value");
    setDesignSize(650, 650);
}

DelayComponent::~DelayComponent() = default;

void DelayComponent::setEditorConnection(const EditorConnection* connection_)
{
    // Stored as a plain pointer and used again at each refresh, so it has to stay valid until it
    // is replaced or set to null. Null selects the built-in range of 1 to 2000 ms.
    connection = connection_;
}

float DelayComponent::delayTimeMs() const
{
    // The pre-amp left delay's time in ms: its range applied to the value
    // that the host parameter hands it. Read from the host parameter, which
    // any thread may read, rather than from the delay, which the audio
    // thread may be changing at this moment.
    return delayTimeRange(connection).fromNormalised(PanelSupport::parameterValue(processor, timeParameter));
}

juce::String DelayComponent::delayTimeText() const
{
    // Cuts the fraction off instead of rounding: 499.9 ms is shown as "499 ms".
    return juce::String(static_cast<int>(std::trunc(delayTimeMs()))) + " ms";
}

void DelayComponent::writeDelayTime(float milliseconds)
{
    // Times outside the range are clamped by normalisedDelayTime, so callers can pass a raw tap
    // interval or typed number.
    PanelSupport::setParameterInGesture(processor, timeParameter,
                                        normalisedDelayTime(milliseconds, delayTimeRange(connection)));
}

void DelayComponent::refreshFromProcessor()
{
    // Notifications are off throughout the refresh: otherwise showing a value that came from the
    // host could be taken for a user edit and written back.
    delayTimeKnob.setValue(PanelSupport::parameterValue(processor, timeParameter), juce::dontSendNotification);
    delayTempoKnob.setValue(PanelSupport::parameterValue(processor, tempoParameter), juce::dontSendNotification);
    mixKnob.setValue(PanelSupport::parameterValue(processor, mixParameter), juce::dontSendNotification);
    feedbackKnob.setValue(PanelSupport::parameterValue(processor, feedbackParameter), juce::dontSendNotification);

    prePostButton.setToggleState(PanelSupport::isOn(PanelSupport::parameterValue(processor, positionParameter)),
                                 juce::dontSendNotification);
    const bool status = PanelSupport::isOn(PanelSupport::parameterValue(processor, statusParameter));
    footswitchButton.setToggleState(status, juce::dontSendNotification);
    ledButton.setToggleState(status, juce::dontSendNotification);
    const bool sync = PanelSupport::isOn(PanelSupport::parameterValue(processor, syncParameter));
    bpmSyncButton.setToggleState(sync, juce::dontSendNotification);

    // The time and tempo knobs share one position, as do the two text fields, so exactly one of
    // each pair may be visible.
    delayTimeKnob.setVisible(!sync);
    delayTimeMsLabel.setVisible(!sync);
    delayTempoKnob.setVisible(sync);
    syncedBeatLabel.setVisible(sync);
    // With sync on, the delay time is not the value on show, so tapping is disabled.
    tapButton.setEnabled(!sync);

    // While the user is typing, the field is left alone; otherwise the next refresh would replace
    // the unfinished text. The beat field below follows the same rule.
    if (!delayTimeMsLabel.isBeingEdited())
    {
        const auto text = delayTimeText();
        delayTimeMsLabel.setText(text, juce::dontSendNotification);
        delayTimeMsLabel.setDescription(text);
    }
    if (!syncedBeatLabel.isBeingEdited())
    {
        const auto& name = getSyncedBeatNames()[static_cast<size_t>(
            syncedBeatIndex(PanelSupport::parameterValue(processor, tempoParameter)))];
        syncedBeatLabel.setText(name, juce::dontSendNotification);
        syncedBeatLabel.setDescription(name);
    }
}

void DelayComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    // Placement needs the resize helper; without one the controls keep their present bounds.
    if (helper == nullptr)
        return;
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &delayTimeKnob, &delayTempoKnob, &mixKnob, &feedbackKnob, &bpmSyncButton, &footswitchButton, &ledButton})
        c->setTransform(juce::AffineTransform::scale(0.75f));
    prePostButton.setTransform(juce::AffineTransform::scale(0.8f));

    // The tap button and the time box sit in the strip above the pedal's
    // top edge (the body starts 37 units down the panel), clear of the edge
    // and of the maker's badge.
    tapButton.setSize(98, 28);
    delayTimeMsLabel.setSize(98, 28);
    syncedBeatLabel.setSize(98, 28);
    bpmSyncCaption.setSize(65, 15);

    // Same coordinates for both knobs on purpose: the sync state decides which one is seen. The
    // two text fields further down are stacked the same way.
    helper->placeComponent(&delayTimeKnob, 245, 325);
    helper->placeComponent(&delayTempoKnob, 245, 325);
    helper->placeComponent(&mixKnob, 325, 175);
    helper->placeComponent(&feedbackKnob, 405, 325);
    helper->placeComponent(&bpmSyncButton, 413, 140);
    helper->placeComponent(&prePostButton, 325, 325);
    helper->placeComponent(&footswitchButton, 325, 500);
    helper->placeComponent(&ledButton, 325, 425);
    helper->setScaledCentre(&mixLabel, 250, 145);
    helper->setScaledCentre(&feedbackLabel, 406, 261);
    // Centred at 16 with a height of 28, the button covers 2 to 30 vertically and ends above the
    // pedal body at 37.
    helper->placeComponent(&tapButton, 244, 16);
    helper->placeComponent(&delayTimeMsLabel, 406, 16);
    helper->placeComponent(&syncedBeatLabel, 406, 16);
    helper->placeComponent(&bpmSyncCaption, bpmSyncCaptionX, bpmSyncCaptionY);
}

void DelayComponent::paint(juce::Graphics& g)
{
    // Drawn to the panel's current size, so the picture scales along with the controls placed by
    // the resize helper.
    PanelSupport::drawStretched(g, PluginResourceLoader::loadImage("Delay", "PedalDelay.png"), getWidth(), getHeight());
}

void DelayComponent::tap()
{
    auto& detector = getTapTempoDetector();
    // The interval is read only after the detector reports a usable one; until then a tap leaves
    // the delay time unchanged.
    if (!detector.tapNow())
        return;
    writeDelayTime(static_cast<float>(detector.getIntervalMs()));
}

void DelayComponent::applyDelayTimeText()
{
    const auto text = delayTimeMsLabel.getText();
    // Kept in a local so that the pointer from c_str() stays valid for both the check and the
    // parse.
    const auto utf8 = text.toStdString();
    // An accepted number is written to the parameter, and the next refresh puts it back into the
    // field with its unit. Rejected text changes no parameter and is replaced at once by the
    // current time.
    if (Pyrix::isDoubleText(utf8.c_str()))
        writeDelayTime(Pyrix::parseFloat(utf8.c_str()));
    else
        delayTimeMsLabel.setText(delayTimeText(), juce::dontSendNotification);
}

void DelayComponent::applySyncedBeatText()
{
    const auto text = syncedBeatLabel.getText();
    const auto& names = getSyncedBeatNames();
    // The match is exact, including case and the space before T or D.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
        {
            // Aims at the middle of the step, so rounding cannot tip it into a neighbour. For
            // "1/4", i = 10 gives 10 / 21 + 1 / 42 = 0.5, which syncedBeatIndex turns back into
            // 10.
            const float value = static_cast<float>(i) * (1.0f / 21.0f) + 1.0f / 42.0f;
            PanelSupport::setParameterInGesture(processor, tempoParameter, value);
            return;
        }
    // Reached only when no name matched: the field returns to the beat the parameter currently
    // holds.
    syncedBeatLabel.setText(
        names[static_cast<size_t>(syncedBeatIndex(PanelSupport::parameterValue(processor, tempoParameter)))],
        juce::dontSendNotification);
}
