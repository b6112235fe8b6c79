#pragma once

#include "gui/panels/BaseAmpComponent.h"

// The front panel of Amp 2 ("Amp Model" index 1): six knobs, the lead/clean channel buttons
// with their indicator images for "Amp2 Mode", a power switch and LED.
// The controls, their film strips, parameters and places are the table in
// the source; BaseAmpComponent builds and runs them.
class WizardComponent : public BaseAmpComponent
{
public:
    WizardComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName);
    ~WizardComponent() override;

    // The panel's description: controls, strips, parameters, positions.
    static const PanelSpec& panelSpec();

    FilmStripKnob& gainKnob;
    FilmStripKnob& bassKnob;
    FilmStripKnob& midsKnob;
    FilmStripKnob& trebleKnob;
    FilmStripKnob& presenceKnob;
    FilmStripKnob& masterKnob;
    juce::TextButton& leadChannelButton;
    juce::TextButton& cleanChannelButton;
    juce::ImageComponent& leadIndicator;
    juce::ImageComponent& cleanIndicator;
    FilmStripToggleButton& powerLed;
    FilmStripToggleButton& powerSwitch;
    KnobListeningValueLabel& gainLabel;
    KnobListeningValueLabel& bassLabel;
    KnobListeningValueLabel& midsLabel;
    KnobListeningValueLabel& trebleLabel;
    KnobListeningValueLabel& presenceLabel;
    KnobListeningValueLabel& masterLabel;
};
