/*
 * Builds the overdrive pedal: three knobs, a footswitch and an LED, each attached to a host
 * parameter in the constructor. User edits leave through those attachments, and
 * refreshFromProcessor() brings the current values back into the controls without notification.
 * layoutComponents() works in 650 x 650 design units over the picture that paint() stretches
 * across the panel. One status parameter drives both footswitch and LED, so the two are registered
 * and refreshed as a pair.
 */
#include "gui/panels/ScreamerComponent.h"

#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"

namespace
{
constexpr int knobFrames = 111;
constexpr float controlScale = 0.75f;

// Gives each value label a mapper of its own with the same 0 to 10 range and no unit; a change
// here alters the reading of all three knobs.
Pyrix::ParameterTextToValueMapper zeroToTen()
{
    return Pyrix::ParameterTextToValueMapper(0.0f, 10.0f, 0, 1, "");
}
}

ScreamerComponent::ScreamerComponent(Pyrix::juce_ext::AudioApplication* application_, const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_),
      driveKnob(PluginResourceLoader::loadCommonsImage("KnobXQPedals.png"), knobFrames, false, "", false),
      toneKnob(PluginResourceLoader::loadCommonsImage("KnobXQPedals.png"), knobFrames, false, "", false),
      levelKnob(PluginResourceLoader::loadCommonsImage("KnobXQPedals.png"), knobFrames, false, "", false),
      footswitchButton(PluginResourceLoader::loadCommonsImage("ButtonFootswitch.png"), false, "", false),
      ledButton(PluginResourceLoader::loadImage("Screamer", "ButtonLEDScreamer.png"), false, "", false)
{
    MidiLearnListener* listener = application;
    driveKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(driveParameter));
    toneKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(toneParameter));
    levelKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(levelParameter));
    // Only the footswitch takes the status parameter's MIDI-learn target; the LED follows that
    // parameter through its attachment below.
    footswitchButton.configureMidiLearn(listener, PanelSupport::parameterTarget(statusParameter));

    addParameterControl(driveKnob, driveParameter, -1);
    addParameterControl(toneKnob, toneParameter, -1);
    addParameterControl(levelKnob, levelParameter, -1);
    addParameterControl(footswitchButton, statusParameter, -1);
    addParameterControl(ledButton, statusParameter, -1);

    driveKnob.setValueLabel(&driveLabel, zeroToTen());
    toneKnob.setValueLabel(&toneLabel, zeroToTen());
    levelKnob.setValueLabel(&levelLabel, zeroToTen());
    // The index -1 puts a label in front of the children added before it. The label stays hidden
    // until something makes it visible.
    addChildComponent(driveLabel, -1);
    addChildComponent(toneLabel, -1);
    addChildComponent(levelLabel, -1);

    footswitchButton.setTitle("Overdrive Status");
    setDesignSize(650, 650);
}

ScreamerComponent::~ScreamerComponent() = default;

void ScreamerComponent::refreshFromProcessor()
{
    // The values come from the parameters, so notifying listeners would send them straight back as
    // edits.
    driveKnob.setValue(PanelSupport::parameterValue(processor, driveParameter), juce::dontSendNotification);
    toneKnob.setValue(PanelSupport::parameterValue(processor, toneParameter), juce::dontSendNotification);
    levelKnob.setValue(PanelSupport::parameterValue(processor, levelParameter), juce::dontSendNotification);
    // One reading serves both buttons, which keeps the LED in step with the footswitch.
    const bool on = PanelSupport::isOn(PanelSupport::parameterValue(processor, statusParameter));
    footswitchButton.setToggleState(on, juce::dontSendNotification);
    ledButton.setToggleState(on, juce::dontSendNotification);
}

void ScreamerComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    // The casts give the braced list a single element type; with knob and button pointers mixed,
    // the loop could not deduce one.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&driveKnob), static_cast<juce::Component*>(&toneKnob),
          static_cast<juce::Component*>(&levelKnob), static_cast<juce::Component*>(&footswitchButton),
          static_cast<juce::Component*>(&ledButton)})
        c->setTransform(juce::AffineTransform::scale(controlScale));
    // Drive at 245 and tone at 405 stand 80 either side of the centre line x 325, with level above
    // them on the line itself.
    helper->placeComponent(&driveKnob, 245, 325);
    helper->placeComponent(&levelKnob, 325, 175);
    helper->placeComponent(&toneKnob, 405, 325);
    helper->placeComponent(&footswitchButton, 325, 500);
    helper->placeComponent(&ledButton, 325, 425);
    helper->setScaledCentre(&toneLabel, 406, 261);
    helper->setScaledCentre(&driveLabel, 244, 261);
    helper->setScaledCentre(&levelLabel, 400, 145);
}

void ScreamerComponent::paint(juce::Graphics& g)
{
    // A missing picture is tolerated: drawStretched() then draws nothing and the controls stay
    // without a background.
    PanelSupport::drawStretched(g, PluginResourceLoader::loadImage("Screamer", "PedalScreamerB.png"), getWidth(),
                                getHeight());
}
