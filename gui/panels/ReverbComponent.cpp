/*
 * Builds the reverb pedal from three film-strip knobs and three toggle buttons, each tied to a
 * host parameter. The constructor wires the controls to their parameters and, the LED apart, to
 * MIDI learn. refreshFromProcessor() carries values the other way, from the parameters to the
 * controls, while layoutComponents() places everything in 650 x 650 design units and paint() draws
 * the pedal picture. The footswitch and the LED share the status parameter, so a refresh has to
 * set both.
 */
#include "gui/panels/ReverbComponent.h"

#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"

namespace
{
constexpr int knobFrames = 111;

juce::Image pedalKnobStrip()
{
    return PluginResourceLoader::loadCommonsImage("KnobXQPedals.png");
}
}

ReverbComponent::ReverbComponent(Pyrix::juce_ext::AudioApplication* application_, const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_),
      wetLevelKnob(pedalKnobStrip(), knobFrames, false, "", false),
      reverbTimeKnob(pedalKnobStrip(), knobFrames, false, "", false),
      preDelayKnob(pedalKnobStrip(), knobFrames, false, "", false),
      prePostButton(PluginResourceLoader::loadCommonsImage("ButtonPrePost.png"), true, "", false),
      footswitchButton(PluginResourceLoader::loadCommonsImage("ButtonFootswitch.png"), false, "", false),
      ledButton(PluginResourceLoader::loadImage("Reverb", "ButtonLEDReverb.png"), false, "", false)
{
    MidiLearnListener* listener = application;
    wetLevelKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(wetLevelParameter));
    reverbTimeKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(timeParameter));
    preDelayKnob.configureMidiLearn(listener, PanelSupport::parameterTarget(preDelayParameter));
    // The LED gets no MIDI-learn target of its own, because the footswitch already stands for the
    // same status parameter.
    footswitchButton.configureMidiLearn(listener, PanelSupport::parameterTarget(statusParameter));
    prePostButton.configureMidiLearn(listener, PanelSupport::parameterTarget(positionParameter));

    addParameterControl(wetLevelKnob, wetLevelParameter, -1);
    addParameterControl(reverbTimeKnob, timeParameter, -1);
    addParameterControl(preDelayKnob, preDelayParameter, -1);
    addParameterControl(prePostButton, positionParameter, -1);
    addParameterControl(footswitchButton, statusParameter, -1);
    addParameterControl(ledButton, statusParameter, -1);

    // The knobs are set with the normalised parameter value, so the displayed range and unit come
    // from these mappers: 0 to 200 ms here, then 0 to 100 % and 0 to 10 without a unit.
    preDelayKnob.setValueLabel(&preDelayLabel, Pyrix::ParameterTextToValueMapper(0.0f, 200.0f, 0, 0, "ms"));
    wetLevelKnob.setValueLabel(&wetLevelLabel, Pyrix::ParameterTextToValueMapper(0.0f, 100.0f, 0, 1, "%"));
    reverbTimeKnob.setValueLabel(&reverbTimeLabel, Pyrix::ParameterTextToValueMapper(0.0f, 10.0f, 0, 1, ""));
    // addChildComponent() attaches a label without making it visible, unlike addAndMakeVisible().
    addChildComponent(preDelayLabel);
    addChildComponent(wetLevelLabel);
    addChildComponent(reverbTimeLabel);

    footswitchButton.setTitle("Reverb Status");
    setDesignSize(650, 650);
}

ReverbComponent::~ReverbComponent() = default;

void ReverbComponent::refreshFromProcessor()
{
    // No notification is sent, since the value has just come from the parameter; passing it on
    // would turn a plain refresh into a new edit.
    wetLevelKnob.setValue(PanelSupport::parameterValue(processor, wetLevelParameter), juce::dontSendNotification);
    reverbTimeKnob.setValue(PanelSupport::parameterValue(processor, timeParameter), juce::dontSendNotification);
    preDelayKnob.setValue(PanelSupport::parameterValue(processor, preDelayParameter), juce::dontSendNotification);
    prePostButton.setToggleState(PanelSupport::isOn(PanelSupport::parameterValue(processor, positionParameter)),
                                 juce::dontSendNotification);
    // Read once for both controls, so the footswitch and the LED cannot end up in different
    // states. A value of 0.5 is on, 0.49 is off.
    const bool status = PanelSupport::isOn(PanelSupport::parameterValue(processor, statusParameter));
    footswitchButton.setToggleState(status, juce::dontSendNotification);
    ledButton.setToggleState(status, juce::dontSendNotification);
}

void ReverbComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    for (juce::Component* c : std::initializer_list<juce::Component*>{&wetLevelKnob, &reverbTimeKnob, &preDelayKnob,
                                                                      &footswitchButton, &ledButton})
        c->setTransform(juce::AffineTransform::scale(0.75f));
    // Kept out of the loop because its scale differs: a picture 100 wide shows at 80 here, but at
    // 75 for the other controls.
    prePostButton.setTransform(juce::AffineTransform::scale(0.8f));
    // The layout mirrors about x 325, half the design width: wet level at 245 and pre-delay at 405
    // each stand 80 away from it.
    helper->placeComponent(&wetLevelKnob, 245, 325);
    helper->placeComponent(&reverbTimeKnob, 325, 175);
    helper->placeComponent(&preDelayKnob, 405, 325);
    helper->placeComponent(&prePostButton, 325, 325);
    helper->placeComponent(&footswitchButton, 325, 500);
    helper->placeComponent(&ledButton, 325, 425);
    helper->setScaledCentre(&wetLevelLabel, 244, 261);
    helper->setScaledCentre(&preDelayLabel, 406, 261);
    helper->setScaledCentre(&reverbTimeLabel, 400, 145);
}

void ReverbComponent::paint(juce::Graphics& g)
{
    // Using the current size rather than the design size keeps the picture filling the panel when
    // it is resized.
    PanelSupport::drawStretched(g, PluginResourceLoader::loadImage("Reverb", "PedalReverb.png"), getWidth(),
                                getHeight());
}
