#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 3 (the Plexi 1987 model, "Amp Model" index 2): six knobs, the
// bright/normal channel buttons with their indicator images for "Amp3 Mode",
// a power switch and LED.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class Plexi1987Component : public BaseAmpComponent
{
public:
    Plexi1987Component(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~Plexi1987Component() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& presenceKnob;
    FilmStripKnob& masterKnob;
    juce::TextButton& brightChannelButton;
    juce::TextButton& normalChannelButton;
    juce::ImageComponent& brightIndicator;
    juce::ImageComponent& normalIndicator;
    FilmStripToggleButton& powerLed;
    FilmStripToggleButton& powerSwitch;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& presenceLabel;
    KnobListeningValueLabel& masterLabel;
};
