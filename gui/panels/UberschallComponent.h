#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 1 (the Uberschall model, "Amp Model" index 0): seven knobs, the
// seventh (Contour) on "Amp1 Mode", and a power switch and LED that reset
// all seven.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class UberschallComponent : public BaseAmpComponent
{
public:
    UberschallComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~UberschallComponent() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& presenceKnob;
    FilmStripKnob& masterKnob;
    FilmStripKnob& contourKnob;
    FilmStripToggleButton& powerLed;
    FilmStripToggleButton& powerSwitch;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& presenceLabel;
    KnobListeningValueLabel& masterLabel;
    KnobListeningValueLabel& contourLabel;
};
