/*
 * Builds the Amp 4 panel from a static table: the base class receives it, and the constructor
 * binds named references to the resulting controls by row number. The amp's mode parameter sits on
 * one two-position switch instead of a pair of channel buttons.
 */
#include "gui/panels/SuperReverbComponent.h"

SuperReverbComponent::SuperReverbComponent(Pyrix::juce_ext::AudioApplication* processor,
                                           const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), presenceKnob(knob(4)), masterKnob(knob(5)), brightSwitch(toggleSwitch(0)),
      powerButton(powerControl(0)), gainLabel(label(0)), bassLabel(label(1)), midsLabel(label(2)),
      trebleLabel(label(3)), presenceLabel(label(4)), masterLabel(label(5))
{}

SuperReverbComponent::~SuperReverbComponent() = default;

const BaseAmpComponent::PanelSpec& SuperReverbComponent::panelSpec()
{
    // Entries are matched by position, so the empty braces after the power row hold the place of
    // the channel-button group, which this amp does not use. The closing list names the six knob
    // parameters but not amp4Mode, which belongs to the switch.
    static const PanelSpec spec{
        "Amp 4",
        "AmpSkin4Alt.png",
        0.62f,
        0.0f,
        10.0f,
        {
            {"KnobAmp4Gain.png", HostParameters::amp4Gain, {997, 412}, {997, 482}},
            {"KnobAmp4Bass.png", HostParameters::amp4Bass, {477, 412}, {477, 482}},
            {"KnobAmp4Mids.png", HostParameters::amp4Mids, {607, 412}, {607, 482}},
            {"KnobAmp4Treble.png", HostParameters::amp4Treble, {737, 412}, {737, 482}},
            {"KnobAmp4Presence.png", HostParameters::amp4Presence, {867, 412}, {867, 482}},
            {"KnobAmp4Master.png", HostParameters::amp4Volume, {1127, 412}, {1127, 482}},
        },
        {
            {"ButtonAmp4BrightNormal.png", SwitchKind::twoPosition, true, HostParameters::amp4Mode, {347, 414}},
        },
        {
            {"ButtonAmp4Power.png", true, 0.62f, {1257, 412}},
        },
        {},
        {HostParameters::amp4Bass, HostParameters::amp4Mids, HostParameters::amp4Treble, HostParameters::amp4Presence,
         HostParameters::amp4Gain, HostParameters::amp4Volume},
    };
    return spec;
}
