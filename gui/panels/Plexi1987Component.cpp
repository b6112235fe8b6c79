/*
 * Describes the Amp 3 panel as one static table, hands it to BaseAmpComponent and then gives the
 * controls held by the base names of their own. The members are references, so the class owns no
 * controls itself, and the row order of the table ties each name to its parameter.
 */
#include "gui/panels/Plexi1987Component.h"

// The base is constructed before the members, so the accessors can be called when the references
// bind. The indexes follow the rows of panelSpec(): knob(5) is the sixth row, amp3Volume, hence
// masterKnob.
Plexi1987Component::Plexi1987Component(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), presenceKnob(knob(4)), masterKnob(knob(5)), brightChannelButton(channelOnButton()),
      normalChannelButton(channelOffButton()), brightIndicator(channelOnIndicator()),
      normalIndicator(channelOffIndicator()), powerLed(powerControl(0)), powerSwitch(powerControl(1)),
      gainLabel(label(0)), bassLabel(label(1)), midsLabel(label(2)), trebleLabel(label(3)), presenceLabel(label(4)),
      masterLabel(label(5))
{}

Plexi1987Component::~Plexi1987Component() = default;

const BaseAmpComponent::PanelSpec& Plexi1987Component::panelSpec()
{
    // The gain row comes first although it stands at x 940, right of presence at 847. Sorting the
    // rows by position would bind the constructor's references to the wrong knobs.
    static const PanelSpec spec{
        "Amp 3",
        "AmpSkin3.png",
        0.6667f,
        0.0f,
        10.0f,
        {
            {"KnobAmp3Gain.png", HostParameters::amp3Gain, {940, 622}, {940, 530}},
            {"KnobAmp3Bass.png", HostParameters::amp3Bass, {568, 622}, {568, 530}},
            {"KnobAmp3Mids.png", HostParameters::amp3Mids, {661, 622}, {661, 530}},
            {"KnobAmp3Treble.png", HostParameters::amp3Treble, {754, 622}, {754, 530}},
            {"KnobAmp3Presence.png", HostParameters::amp3Presence, {847, 622}, {847, 530}},
            {"KnobAmp3Master.png", HostParameters::amp3Volume, {1033, 622}, {1033, 530}},
        },
        {},
        {
            {"ButtonAmp3PowerLED.png", true, 0.62f, {475, 622}},
            {"ButtonAmp3PowerSwitch.png", false, 0.6f, {415, 622}},
        },
        {HostParameters::amp3Mode,
         "Bright Channel",
         "Normal Channel",
         "IndicatorAmp3Bright.png",
         "IndicatorAmp3Clean.png",
         {1127, 590},
         {1127, 658},
         true},
        {HostParameters::amp3Bass, HostParameters::amp3Mids, HostParameters::amp3Treble, HostParameters::amp3Presence,
         HostParameters::amp3Gain, HostParameters::amp3Volume},
    };
    return spec;
}
