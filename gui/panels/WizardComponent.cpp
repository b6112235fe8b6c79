/*
 * Describes the Amp 2 panel as one constant table and gives names to the controls that
 * BaseAmpComponent makes from it. The constructor hands the table to the base first, so the
 * reference members can then be bound by asking the base for each control by index. An index is a
 * row's place in the table, so rows and initialisers must be reordered together.
 */
#include "gui/panels/WizardComponent.h"

WizardComponent::WizardComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), presenceKnob(knob(4)), masterKnob(knob(5)), leadChannelButton(channelOnButton()),
      cleanChannelButton(channelOffButton()), leadIndicator(channelOnIndicator()),
      cleanIndicator(channelOffIndicator()), powerLed(powerControl(0)), powerSwitch(powerControl(1)),
      gainLabel(label(0)), bassLabel(label(1)), midsLabel(label(2)), trebleLabel(label(3)), presenceLabel(label(4)),
      masterLabel(label(5))
{}

WizardComponent::~WizardComponent() = default;

const BaseAmpComponent::PanelSpec& WizardComponent::panelSpec()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The closing list repeats the six knob parameters in another order, with gain fifth,
    // so a knob index does not fit it.
    static const PanelSpec spec{
        "Amp 2",
        "AmpSkin2.png",
        0.6f,
        0.0f,
        10.0f,
        {
            {"KnobAmp2Gain.png", HostParameters::amp2Gain, {946, 610}, {946, 520}},
            {"KnobAmp2Bass.png", HostParameters::amp2Bass, {554, 610}, {554, 520}},
            {"KnobAmp2Mids.png", HostParameters::amp2Mids, {652, 610}, {652, 520}},
            {"KnobAmp2Treble.png", HostParameters::amp2Treble, {750, 610}, {750, 520}},
            {"KnobAmp2Presence.png", HostParameters::amp2Presence, {848, 610}, {848, 520}},
            {"KnobAmp2Master.png", HostParameters::amp2Volume, {1044, 610}, {1044, 520}},
        },
        {},
        {
            {"ButtonAmp2PowerLED.png", true, 0.6f, {456, 610}},
            {"ButtonAmp2Powerswitch.png", false, 0.6f, {392, 610}},
        },
        {HostParameters::amp2Mode,
         "Lead Channel",
         "Clean Channel",
         "IndicatorAmp2Lead.png",
         "IndicatorAmp2Clean.png",
         {1146, 575},
         {1146, 646},
         false},
        {HostParameters::amp2Bass, HostParameters::amp2Mids, HostParameters::amp2Treble, HostParameters::amp2Presence,
         HostParameters::amp2Gain, HostParameters::amp2Volume},
    };
    return spec;
}
