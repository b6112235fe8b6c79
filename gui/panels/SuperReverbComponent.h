#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 4 (the Super Reverb model, "Amp Model" index 3): six knobs, the
// bright switch on "Amp4 Mode" and one power button.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class SuperReverbComponent : public BaseAmpComponent
{
public:
    SuperReverbComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~SuperReverbComponent() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& presenceKnob;
    FilmStripKnob& masterKnob;
    FilmStripToggleButton& brightSwitch;
    FilmStripToggleButton& powerButton;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& presenceLabel;
    KnobListeningValueLabel& masterLabel;
};
