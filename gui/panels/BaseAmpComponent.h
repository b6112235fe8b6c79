#pragma once

#include "app/HostParameters.h"
#include "framework/MidiLearnListener.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripMultiStateButton.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The frame every amplifier front panel shares. A panel hands it a
// description of its controls (film strips, host parameters, design
// positions, scales, which controls its power buttons reset) and the frame
// builds, binds, lays out, refreshes and paints them all the same way:
// knobs and switches on their host parameters with MIDI learn, a hidden
// value label per knob, optional channel buttons with full-panel indicator
// images, and power controls whose click returns the knobs to their middle.
// The panel classes add names for their controls and nothing else. The
// description names its host parameters through HostParameters: a row takes
// no bare number.
// Everything runs on the message thread; the design area is 1600 x 900.
class BaseAmpComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    struct Position
    {
        int x = 0;
        int y = 0;
    };

    struct KnobSpec
    {
        const char* strip;
        HostParameters::Index parameter;
        Position centre;
        Position labelCentre;
    };

    enum class SwitchKind
    {
        threePosition, // a FilmStripMultiStateButton of 3 states, slider-bound
        twoPosition    // a FilmStripToggleButton, button-bound (on = value >= 0.5)
    };

    struct SwitchSpec
    {
        const char* strip;
        SwitchKind kind;
        bool inverted;
        HostParameters::Index parameter;
        Position centre;
    };

    // A power switch, power LED or power button: no parameter, no MIDI
    // learn, drawn pressed only while held; a click runs the reset action.
    struct PowerSpec
    {
        const char* strip;
        bool inverted;
        float scale;
        Position centre;
    };

    // The channel parameter of a panel without channel buttons.
    static constexpr auto noChannel = static_cast<HostParameters::Index>(-1);

    // Two transparent 40 x 40 click areas that set the channel parameter to
    // 1 ("on") or 0 ("off"), and the full-panel image of each channel.
    struct ChannelSpec
    {
        HostParameters::Index parameter = noChannel;
        const char* onTitle = "";
        const char* offTitle = "";
        const char* onIndicator = "";
        const char* offIndicator = "";
        Position onCentre;
        Position offCentre;
        // Which of the two buttons is added to the panel first.
        bool offButtonFirst = false;
    };

    struct PanelSpec
    {
        const char* archive;
        const char* skin;
        // The scale of knobs and bound switches.
        float controlScale;
        // The value labels' scale: 0 .. 10 on most panels.
        float labelStart;
        float labelEnd;
        std::vector<KnobSpec> knobs;      // in member order
        std::vector<SwitchSpec> switches; // in member order
        std::vector<PowerSpec> power;     // in the order they are added
        ChannelSpec channel;              // parameter noChannel: no channel buttons
        // The parameters the reset action sets to 0.5.
        std::vector<HostParameters::Index> resetOrder;
    };

    ~BaseAmpComponent() override;

    // The slider shows host parameter `index`: its range mapped from the
    // parameter's 0..1 (clamped, a value that is not a number read as 0, as
    // the amplifier reads it), set without notification so nothing is
    // written back.
    void updateSliderFromParameter(juce::Slider& slider, int index);

    void refreshFromProcessor() override;
    void layoutComponents() override;
    void paint(juce::Graphics& g) override;

    // Sets every knob parameter of the panel to 0.5 without change gestures,
    // in the panel's order; switches and the channel keep their values.
    void resetKnobs();
    // What the channel buttons do: the channel parameter to 1 (on) or 0
    // inside one change gesture, and the matching indicator at once.
    void selectChannel(bool on);

    const PanelSpec& getSpec() const { return spec; }
    int getNumKnobs() const { return knobs.size(); }
    FilmStripKnob& knob(int i) const { return *knobs[i]; }
    KnobListeningValueLabel& label(int i) const { return *labels[i]; }
    int getNumSwitches() const { return static_cast<int>(switchComponents.size()); }
    // The switch as a component (a FilmStripMultiStateButton or a
    // FilmStripToggleButton, as its spec says).
    juce::Component& switchControl(int i) const { return *switchComponents[static_cast<size_t>(i)]; }
    FilmStripMultiStateButton& multiStateSwitch(int i) const;
    FilmStripToggleButton& toggleSwitch(int i) const;
    int getNumPowerControls() const { return powerControls.size(); }
    FilmStripToggleButton& powerControl(int i) const { return *powerControls[i]; }
    bool hasChannel() const { return spec.channel.parameter != noChannel; }
    juce::TextButton& channelOnButton() const { return *onButton; }
    juce::TextButton& channelOffButton() const { return *offButton; }
    juce::ImageComponent& channelOnIndicator() const { return *onIndicator; }
    juce::ImageComponent& channelOffIndicator() const { return *offIndicator; }

    // The processor the panel reads and writes (not owned).
    Pyrix::juce_ext::AudioApplication* processor;

protected:
    BaseAmpComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName,
                     const PanelSpec& panelSpec);

private:
    // Hands a control's learn request to the processor only while the panel
    // is shown: a context menu left open while the model changed, or chosen
    // after its panel went, starts no learning for a hidden amplifier.
    struct ShownPanelLearnGate : MidiLearnListener
    {
        explicit ShownPanelLearnGate(BaseAmpComponent& p) : panel(p) {}
        void midiLearnRequested(MidiLearnRequest& request) override;
        BaseAmpComponent& panel;
    };

    juce::Image image(const char* name) const;
    juce::AudioProcessorParameter* parameter(int index) const;
    static bool isOn(float value) { return value >= 0.5f; }

    const PanelSpec& spec;
    ShownPanelLearnGate learnGate{*this};
    // Declared so that the labels go before the knobs they follow.
    juce::OwnedArray<FilmStripKnob> knobs;
    std::vector<std::unique_ptr<juce::Component>> switchComponents;
    std::unique_ptr<juce::TextButton> onButton, offButton;
    std::unique_ptr<juce::ImageComponent> onIndicator, offIndicator;
    juce::OwnedArray<FilmStripToggleButton> powerControls;
    juce::OwnedArray<KnobListeningValueLabel> labels;
};
