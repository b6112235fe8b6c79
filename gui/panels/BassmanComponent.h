#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 5 (the Bassman model, "Amp Model" index 4): six knobs with value
// labels from 1 to 12, the bright switch on "Amp5 Mode", a power switch
// and LED.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class BassmanComponent : public BaseAmpComponent
{
public:
    BassmanComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~BassmanComponent() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& presenceKnob;
    FilmStripKnob& masterKnob;
    FilmStripToggleButton& brightSwitch;
    FilmStripToggleButton& powerLed;
    FilmStripToggleButton& powerSwitch;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& presenceLabel;
    KnobListeningValueLabel& masterLabel;
};
