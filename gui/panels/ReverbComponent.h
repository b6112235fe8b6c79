#pragma once

#include "app/HostParameters.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"

// The plate reverb pedal: wet level, time and pre-delay knobs, the pre/post
// switch, a footswitch and a status LED that both switch "Reverb Status".
// Design size 650 x 650. Message thread only.
class ReverbComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    ReverbComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~ReverbComponent() override;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;

    static constexpr HostParameters::Index statusParameter = HostParameters::reverbStatus;
    static constexpr HostParameters::Index wetLevelParameter = HostParameters::reverbWetLevel;
    static constexpr HostParameters::Index preDelayParameter = HostParameters::reverbPreDelay;
    static constexpr HostParameters::Index timeParameter = HostParameters::reverbTime;
    static constexpr HostParameters::Index positionParameter = HostParameters::reverbPosition;

    // The application the pedal edits; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    FilmStripKnob wetLevelKnob;
    FilmStripKnob reverbTimeKnob;
    FilmStripKnob preDelayKnob;
    FilmStripToggleButton prePostButton;
    FilmStripToggleButton footswitchButton;
    FilmStripToggleButton ledButton;
    KnobListeningValueLabel preDelayLabel;
    KnobListeningValueLabel wetLevelLabel;
    KnobListeningValueLabel reverbTimeLabel;
};
