#pragma once

#include "app/HostParameters.h"
#include "core/Array.h"
#include "core/File.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/panels/CabinetMicPositionerComponent.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/SliderMidiAware.h"

#include <array>

// The controls of one cabinet of the cabinet panel: the built-in cabinet's
// menu, arrows, name, microphone pad, distance and angle knobs; the
// impulse-response file's box, arrows and missing-file warning; the two
// source buttons; the high-pass, low-pass and resonance knobs with their
// value labels and captions; the phase switch, the level slider, the link
// switches and the cabinet's share of the blend.
//
// The controls are children of the panel, not of the column: the panel
// stacks, lays out and listens to the controls of both cabinets itself. The
// column knows its cabinet's host parameters, metadata names and design
// places (cabinet 1 on the left half of the 1600 x 900 design, cabinet 2 on
// the right) and sets its controls from the processor. Message thread only.
class CabinetColumn
{
public:
    // The cabinet's host parameters.
    struct Parameters
    {
        // 0.5 or more: the impulse-response file plays.
        HostParameters::Index model;
        // The pad's four axes; Z is the distance, W the angle.
        HostParameters::Microphone microphone;
        HostParameters::Index hpf;
        HostParameters::Index lpf;
        HostParameters::Index resonance;
        HostParameters::Index phase;
        HostParameters::Index level;
    };

    // The link switches' states, shared by both cabinets.
    struct Links
    {
        bool distance;
        bool hpf;
        bool lpf;
    };

    // The opacity of the controls and pictures of the source that is not
    // playing.
    static constexpr float dimmedAlpha = 0.4f;

    // cabinet: 1 or 2.
    CabinetColumn(Pyrix::juce_ext::AudioApplication& application, int cabinet);

    // Adds the controls to the panel as its children (the knobs, level
    // slider and phase switch bound to their parameters, the value labels
    // and the warning hidden), with MIDI learn and accessibility titles.
    void addTo(Pyrix::juce_ext::AudioApplicationEditor& panel);
    // Sets the controls from the parameters; name is the built-in cabinet's
    // text, blendShare the cabinet's share of the blend in percent.
    void refresh(const juce::String& name, const Links& links, int blendShare);
    // Sizes the controls and places them at their design places.
    void layout(Pyrix::juce_ext::ComponentResizeHelper& helper);

    bool playsFile() const;

    const int cabinet;
    const Parameters parameters;
    // The cabinet simulator's metadata names of the built-in cabinet and the
    // impulse-response file.
    const char* const internalCabinetName;
    const char* const impulseResponseName;

    ComboBoxWithClickCallback cabinetMenu;
    ComboBoxWithClickCallback irMenu;
    IconButton prevMicButton;
    IconButton nextMicButton;
    IconButton irPrevButton;
    IconButton irNextButton;
    FilmStripIconButton internalPowerButton;
    FilmStripIconButton externalPowerButton;
    FilmStripIconButton phaseButton;
    FilmStripIconButton linkDistanceButton;
    FilmStripIconButton linkHpfButton;
    FilmStripIconButton linkLpfButton;
    AutoResizableLabel nameLabel;
    AutoResizableLabel blendLabel;
    AutoResizableLabel levelValueLabel;
    AutoResizableLabel internalCaption;
    AutoResizableLabel impulseResponseCaption;
    AutoResizableLabel distanceCaption;
    AutoResizableLabel angleCaption;
    AutoResizableLabel hpfCaption;
    AutoResizableLabel lpfCaption;
    AutoResizableLabel resonanceCaption;
    CabinetMicPositionerComponent micPositioner;
    FilmStripKnob distanceKnob;
    FilmStripKnob angleKnob;
    FilmStripKnob resonanceKnob;
    FilmStripKnob hpfKnob;
    FilmStripKnob lpfKnob;
    SliderMidiAware levelSlider;
    KnobListeningValueLabel distanceValueLabel;
    KnobListeningValueLabel angleValueLabel;
    KnobListeningValueLabel resonanceValueLabel;
    KnobListeningValueLabel hpfValueLabel;
    KnobListeningValueLabel lpfValueLabel;
    juce::ImageComponent irWarningIcon;
    // The files listed in irMenu.
    Pyrix::Array<Pyrix::File> irFiles{16};

private:
    // A knob with its value label, caption, link switch (null: none) and
    // design row.
    struct Knob
    {
        FilmStripKnob& knob;
        KnobListeningValueLabel& valueLabel;
        AutoResizableLabel& caption;
        FilmStripIconButton* link;
        int parameter;
        float minimum;
        float maximum;
        int decimals;
        const char* unit;
        const char* title;
        const char* captionText;
        int y;
    };
    // In the order the panel stacks them: distance, angle, resonance,
    // high-pass, low-pass.
    std::array<Knob, 5> knobs();
    float parameterValue(int index) const;

    Pyrix::juce_ext::AudioApplication& application;
};
