#pragma once

#include "app/HostParameters.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"

// The overdrive pedal: Drive, Tone and Level knobs ("OD1 Drive", "OD1 Tone",
// "OD1 Level"), a footswitch and a status LED that both switch "OD Status",
// over the pedal picture. Design size 650 x 650; the pedals view places it.
// Message thread only.
class ScreamerComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    ScreamerComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~ScreamerComponent() override;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;

    // Host parameter indexes of the pedal.
    static constexpr HostParameters::Index statusParameter = HostParameters::odStatus;
    static constexpr HostParameters::Index driveParameter = HostParameters::od1Drive;
    static constexpr HostParameters::Index toneParameter = HostParameters::od1Tone;
    static constexpr HostParameters::Index levelParameter = HostParameters::od1Level;

    // The application the pedal edits; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    FilmStripKnob driveKnob;
    FilmStripKnob toneKnob;
    FilmStripKnob levelKnob;
    FilmStripToggleButton footswitchButton;
    FilmStripToggleButton ledButton;
    // Declared after the knobs so that they go first.
    KnobListeningValueLabel driveLabel;
    KnobListeningValueLabel toneLabel;
    KnobListeningValueLabel levelLabel;
};
