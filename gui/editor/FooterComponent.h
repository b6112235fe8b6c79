#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/editor/InputLevelListenerComponent.h"
#include "gui/midi/MidiSettingsComponent.h"
#include "gui/tuner/TunerComponent.h"
#include "gui/tuner/TunerMiniComponent.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/MidiLearnAlertWindow.h"
#include "gui/widgets/VectorVerticalMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorConnection;

// The row of controls along the bottom of the main editor (design size
// 1600 x 900, stretched over the whole editor): the input and output meters
// and knobs, the noise-gate knob, the module buttons that switch the main
// editor's view (and switch a module on and off when its view is already
// shown), the cabinet lock and the buttons of the popups it owns: the
// input-level assistant, the tuner and mini tuner, the MIDI bindings window
// and the MIDI-learn prompt. It runs the tuner processor only while a tuner
// is on screen. Its own area takes no clicks, so the view underneath gets
// them. It reads the meters and switches the tuner through the editor's
// connection, and asks the main editor for the view through a
// ViewSwitcher. Message thread only.
class FooterComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    // What the footer asks of the main editor: the view it shows (0 pedals,
    // 1 amplifier, 2 cabinet) and a switch to another.
    class ViewSwitcher
    {
    public:
        virtual ~ViewSwitcher() = default;
        virtual int activeViewIndex() const = 0;
        virtual void setActiveView(int index) = 0;
    };

    // Without a view switcher (a footer on its own) the view reads as 1 and
    // the view switches do nothing. The connection and the switcher outlive
    // the footer.
    FooterComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection,
                    ViewSwitcher* viewSwitcher, const juce::String& componentName);
    ~FooterComponent() override;

    void refreshFromProcessor() override;
    void layoutComponents() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // Sets both cabinets to the cabinet of the current amplifier model.
    void applyAmpCabinetLink();
    // Shows the tuner view when hidden, hides it when shown.
    void toggleTunerView();
    // Flips the mini tuner and stores its visibility with the project.
    void toggleMiniTunerVisibility();

    // The meter value of a peak level: the level (inputs divided by 3)
    // clamped to 0..1 as x, then 9x / (8x + 1).
    static float meterLevelFor(float level, bool isInput);

    AutoResizableLabel inputLabel{{}, {}}, gateLabel{{}, {}}, tunerLabel{{}, {}}, stompBoxesLabel{{}, {}},
        amplifierLabel{{}, {}}, cabinetLabel{{}, {}}, midiLabel{{}, {}}, outputLabel{{}, {}};
    IconButton inputLevelButton;
    FilmStripToggleButton tunerButton;
    FilmStripToggleButton stompsButton;
    FilmStripToggleButton ampButton;
    FilmStripToggleButton cabButton;
    FilmStripToggleButton midiSettingsButton;
    FilmStripToggleButton cabinetLockButton;
    FilmStripKnob inputKnob;
    FilmStripKnob outputKnob;
    FilmStripKnob gateKnob;
    VectorVerticalMeter inputMeter1, outputMeter1, inputMeter2, outputMeter2;
    KnobListeningValueLabel inputValueLabel, outputValueLabel, gateValueLabel;
    InputLevelListenerComponent inputLevelView;
    TunerComponent tunerView;
    TunerMiniComponent miniTuner;
    MidiSettingsComponent midiSettingsView;
    // A window of its own, made when learning first starts (an alert
    // window needs a display, which a footer drawn off screen lacks).
    std::unique_ptr<MidiLearnAlertWindow> midiLearnPrompt;

private:
    // The main editor's view index (1 without a view switcher).
    int activeViewIndex() const;
    void switchView(int index);
    void toggleStatusParameter(int index);
    float hostValue(int index) const;
    void updateMidiLearnPrompt();
    // Sets the toggle state without notification, and only when it changes.
    static void setToggle(juce::Button& button, bool state);
    static void setShown(juce::Component& component, bool shown);

    EditorConnection& connection;
    ViewSwitcher* viewSwitcher;
    int lastMeterLevels[4] = {-1, -1, -1, -1};
};
