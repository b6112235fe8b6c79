/*
 * Describes one amplifier front panel as a table and gives names to the controls built from it.
 * The base class receives the table and creates the knobs, switches, channel buttons, power
 * controls and labels; the constructor then binds each reference by its position in the table.
 * Table and constructor must change together, because a moved row gives a name to a different
 * control.
 */
#include "gui/panels/AmpegSVTComponent.h"

// The references can be bound here because the base class is built first and owns the controls.
// Switch 1 is the two-position row, so it is fetched with toggleSwitch; the accessor of the other
// kind would throw std::bad_cast.
AmpegSVTComponent::AmpegSVTComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName)
    : BaseAmpComponent(processor, componentName, panelSpec()), gainKnob(knob(0)), bassKnob(knob(1)), midsKnob(knob(2)),
      trebleKnob(knob(3)), masterKnob(knob(4)), ultraLowSwitch(multiStateSwitch(0)), ultraHighSwitch(toggleSwitch(1)),
      midrangeSwitch(multiStateSwitch(2)), brightInputButton(channelOnButton()), normalInputButton(channelOffButton()),
      brightIndicator(channelOnIndicator()), normalIndicator(channelOffIndicator()), powerLed(powerControl(0)),
      powerSwitch(powerControl(1)), gainLabel(label(0)), bassLabel(label(1)), midsLabel(label(2)),
      trebleLabel(label(3)), masterLabel(label(4))
{}

AmpegSVTComponent::~AmpegSVTComponent() = default;

const BaseAmpComponent::PanelSpec& AmpegSVTComponent::panelSpec()
{
    // Built on the first call and kept until the program ends, which the base class needs as it
    // stores only a reference. In the channel row Bright is the "on" side (value 1), and the
    // closing true adds the Normal button first.
    static const PanelSpec spec{
        "Amp 6",
        "AmpSkin6.png",
        0.61f,
        0.0f,
        10.0f,
        {
            // The Gain knob's strip is named Volume, the Mids knob's Midrange
            // and the Volume knob's MasterVol.
            {"KnobAmp6Volume.png", HostParameters::amp6Gain, {604, 349}, {604, 399}},
            {"KnobAmp6Bass.png", HostParameters::amp6Bass, {898, 349}, {898, 399}},
            {"KnobAmp6Midrange.png", HostParameters::amp6Mids, {800, 349}, {800, 399}},
            {"KnobAmp6Treble.png", HostParameters::amp6Treble, {702, 349}, {702, 399}},
            {"KnobAmp6MasterVol.png", HostParameters::amp6Volume, {996, 349}, {996, 399}},
        },
        {
            {"ButtonAmp6123.png", SwitchKind::threePosition, false, HostParameters::amp6UltraLow, {897, 243}},
            {"ButtonAmp6UltraHigh.png", SwitchKind::twoPosition, true, HostParameters::amp6UltraHigh, {703, 243}},
            {"ButtonAmp6123.png", SwitchKind::threePosition, false, HostParameters::amp6Midrange, {800, 243}},
        },
        {
            {"ButtonAmp6PowerLED.png", true, 0.61f, {1258, 243}},
            {"ButtonAmp6PowerSwitch.png", true, 0.61f, {1269, 342}},
        },
        {HostParameters::amp6Mode,
         "Bright Input",
         "Normal Input",
         "IndicatorAmp6Bright.png",
         "IndicatorAmp6Normal.png",
         {260, 340},
         {337, 340},
         true},
        {HostParameters::amp6Bass, HostParameters::amp6Mids, HostParameters::amp6Treble, HostParameters::amp6Volume,
         HostParameters::amp6Gain},
    };
    return spec;
}
