/*
 * Sets up the Amp 1 panel by passing a static table to the base class and binding named references
 * to the controls by row number. It has seven knobs, the mode parameter being a continuous control
 * here, and neither toggle switches nor channel buttons.
 */
#include "gui/panels/UberschallComponent.h"

// Contour is index 6 because its row comes last in the table, although at x 942 it stands between
// presence at 847 and gain at 1037. Row order and these indexes must change together.
UberschallComponent::UberschallComponent(Pyrix::juce_ext::AudioApplication* processor,
                                         const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), presenceKnob(knob(4)), masterKnob(knob(5)), contourKnob(knob(6)), powerLed(powerControl(0)),
      powerSwitch(powerControl(1)), gainLabel(label(0)), bassLabel(label(1)), midsLabel(label(2)),
      trebleLabel(label(3)), presenceLabel(label(4)), masterLabel(label(5)), contourLabel(label(6))
{}

UberschallComponent::~UberschallComponent() = default;

const BaseAmpComponent::PanelSpec& UberschallComponent::panelSpec()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The function is static because the constructor needs the table before the base
    // exists.
    static const PanelSpec spec{
        "Amp 1",
        "AmpSkin1.png",
        0.62f,
        0.0f,
        10.0f,
        {
            {"KnobAmp1Gain.png", HostParameters::amp1Gain, {1037, 603}, {1037, 662}},
            {"KnobAmp1Bass.png", HostParameters::amp1Bass, {562, 603}, {562, 662}},
            {"KnobAmp1Middle.png", HostParameters::amp1Mids, {657, 603}, {657, 662}},
            {"KnobAmp1Treble.png", HostParameters::amp1Treble, {752, 603}, {752, 662}},
            {"KnobAmp1Presence.png", HostParameters::amp1Presence, {847, 603}, {847, 662}},
            {"KnobAmp1Master.png", HostParameters::amp1Volume, {1132, 603}, {1132, 662}},
            {"KnobAmp1Contour.png", HostParameters::amp1Mode, {942, 603}, {942, 662}},
        },
        {},
        {
            {"ButtonAmp1PowerLED.png", true, 0.62f, {467, 603}},
            {"ButtonAmp1PowerSwitch.png", true, 0.62f, {372, 603}},
        },
        {},
        // "Amp1 Mode" is the Contour knob here and is reset with the others.
        {HostParameters::amp1Bass, HostParameters::amp1Mids, HostParameters::amp1Treble, HostParameters::amp1Presence,
         HostParameters::amp1Mode, HostParameters::amp1Gain, HostParameters::amp1Volume},
    };
    return spec;
}
