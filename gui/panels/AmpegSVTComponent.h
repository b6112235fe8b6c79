#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 6 (the SVT bass model, "Amp Model" index 5): five knobs, the
// three-position Ultra Low and Midrange switches, the Ultra High switch, the
// bright/normal input buttons with their indicator images for "Amp6 Mode",
// a power switch and LED.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class AmpegSVTComponent : public BaseAmpComponent
{
public:
    AmpegSVTComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~AmpegSVTComponent() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& masterKnob;
    FilmStripMultiStateButton& ultraLowSwitch;
    FilmStripToggleButton& ultraHighSwitch;
    FilmStripMultiStateButton& midrangeSwitch;
    juce::TextButton& brightInputButton;
    juce::TextButton& normalInputButton;
    juce::ImageComponent& brightIndicator;
    juce::ImageComponent& normalIndicator;
    FilmStripToggleButton& powerLed;
    FilmStripToggleButton& powerSwitch;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& masterLabel;
};
