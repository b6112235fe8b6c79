/*
 * Describes a six-knob amplifier panel as a table and names the controls the base class builds
 * from it. References are bound by row position, so the table's order and the constructor's
 * indexes must change together.
 */
#include "gui/panels/BassmanComponent.h"

// The knob and label indexes run in parallel: presence is 4 and master is 5 in both.
BassmanComponent::BassmanComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), presenceKnob(knob(4)), masterKnob(knob(5)), brightSwitch(toggleSwitch(0)),
      powerLed(powerControl(0)), powerSwitch(powerControl(1)), gainLabel(label(0)), bassLabel(label(1)),
      midsLabel(label(2)), trebleLabel(label(3)), presenceLabel(label(4)), masterLabel(label(5))
{}

BassmanComponent::~BassmanComponent() = default;

const BaseAmpComponent::PanelSpec& BassmanComponent::panelSpec()
{
    // Kept for the life of the program, as the base class refers to it. The empty braces leave the
    // channel at noChannel, so no channel buttons exist and amp5Mode is driven by the one switch
    // instead. That switch's parameter is absent from the reset list, so a click on a power
    // control leaves it alone.
    static const PanelSpec spec{
        "Amp 5",
        "AmpSkin5.png",
        0.667f,
        1.0f,
        12.0f,
        {
            {"KnobAmp5Gain.png", HostParameters::amp5Gain, {978, 672}, {978, 572}},
            {"KnobAmp5Bass.png", HostParameters::amp5Bass, {502, 672}, {502, 572}},
            {"KnobAmp5Mids.png", HostParameters::amp5Mids, {621, 672}, {621, 572}},
            {"KnobAmp5Treble.png", HostParameters::amp5Treble, {740, 672}, {740, 572}},
            {"KnobAmp5Presence.png", HostParameters::amp5Presence, {859, 672}, {859, 572}},
            {"KnobAmp5Master.png", HostParameters::amp5Volume, {1097, 672}, {1097, 572}},
        },
        {
            {"ButtonAmp5BrightNormal.png", SwitchKind::twoPosition, true, HostParameters::amp5Mode, {1248, 672}},
        },
        {
            {"ButtonAmp5PowerLED.png", true, 0.667f, {398, 672}},
            {"ButtonAmp5PowerSwitch.png", false, 0.667f, {335, 672}},
        },
        {},
        {HostParameters::amp5Bass, HostParameters::amp5Mids, HostParameters::amp5Treble, HostParameters::amp5Presence,
         HostParameters::amp5Gain, HostParameters::amp5Volume},
    };
    return spec;
}
