#pragma once

#include "core/Array.h"
#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/panels/CabinetMicPositionerComponent.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/SliderMidiAware.h"

#include <functional>
#include <memory>

// The front panel of the two cabinets, cabinet 1 on the left half and
// cabinet 2 on the right. Each plays a built-in cabinet (menu, arrows,
// microphone pad, distance and angle knobs) or the user's impulse-response
// file (file box with "Load...", arrows through the file's folder); each
// has high-pass, low-pass, resonance, phase and level controls. A slider
// blends the two; three pairs of link switches copy distance, high-pass and
// low-pass changes from one cabinet to the other. Everything shown comes
// from the host parameters and the program metadata at each refresh.
//
// Menus, the file chooser and the error alert are asynchronous; their
// callbacks reach the panel only while it exists. A refused impulse-response
// file keeps the previous one and the alert names the cabinet simulator's
// reason. The background pictures are prepared once per size and dimming
// state instead of being decoded and copied on every paint. Design size
// 1600 x 900. Message thread only.
class CabinetLegacyComponent : public Pyrix::juce_ext::AudioApplicationEditor,
                               public CabinetMicPositionerComponent::MicPositionListener
{
public:
    CabinetLegacyComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~CabinetLegacyComponent() override;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void micPositionChanged(CabinetMicPositionerComponent* positioner) override;
    void micDragStarted(CabinetMicPositionerComponent* positioner) override;
    void micDragEnded(CabinetMicPositionerComponent* positioner) override;

    // The program metadata key of a cabinet simulator's metadata name
    // ("AmpLock" is "AmpCabinetLocked"; the file and cabinet names keep
    // theirs); the empty text for any other name.
    static const Pyrix::String& getProgramMetadataKey(const Pyrix::String& simulatorName);

    // The selection operations behind the buttons and menus (cabinet 1 or 2,
    // direction +1 next or -1 previous).
    void stepInternalCabinet(int cabinet, int direction);
    void stepImpulseResponse(int cabinet, int direction);
    void setCabinetSource(int cabinet, bool external);
    void setCabinetLink(const Pyrix::String& key, juce::Button& pressed);
    void selectBuiltInCabinet(int cabinet, int itemId);
    void rebuildCabinetMenus();
    // cabinetIndex 0 is cabinet 1, anything else cabinet 2.
    void refreshImpulseResponseList(int cabinetIndex);
    // The "Load..." item: opens the file chooser on the cabinet's file, the
    // other cabinet's, or the documents folder.
    void chooseImpulseResponseFile(int cabinetIndex);
    juce::File getChooserInitialFile(int cabinetIndex);
    // What the chooser's answer does (a default file: cancelled).
    void handleChosenImpulseResponse(int cabinetIndex, const juce::File& chosen);
    // The error alert for a refused file, then the cabinet's list again.
    void showInvalidImpulseResponseAlert(int cabinetIndex, const juce::String& reason);

    static const juce::String invalidFormatMessage;
    static constexpr int loadItemId = 1;
    static constexpr int firstFileItemId = 1000;
    static constexpr int firstCabinetItemId = 100;

    // The application the panel edits; not owned (it outlives the panel).
    Pyrix::juce_ext::AudioApplication* application;

    ComboBoxWithClickCallback cabinet1Menu;
    ComboBoxWithClickCallback cabinet2Menu;
    ComboBoxWithClickCallback ir1Menu;
    ComboBoxWithClickCallback ir2Menu;
    IconButton cabinet1PrevMicButton;
    IconButton cabinet1NextMicButton;
    IconButton cabinet2PrevMicButton;
    IconButton cabinet2NextMicButton;
    IconButton ir1PrevButton;
    IconButton ir1NextButton;
    IconButton ir2PrevButton;
    IconButton ir2NextButton;
    FilmStripIconButton internal1PowerButton;
    FilmStripIconButton internal2PowerButton;
    FilmStripIconButton external1PowerButton;
    FilmStripIconButton external2PowerButton;
    FilmStripIconButton phase1Button;
    FilmStripIconButton phase2Button;
    FilmStripIconButton linkDistance1Button;
    FilmStripIconButton linkDistance2Button;
    FilmStripIconButton linkHpf1Button;
    FilmStripIconButton linkHpf2Button;
    FilmStripIconButton linkLpf1Button;
    FilmStripIconButton linkLpf2Button;
    AutoResizableLabel cabinet1NameLabel;
    AutoResizableLabel cabinet2NameLabel;
    AutoResizableLabel blend1Label;
    AutoResizableLabel blend2Label;
    AutoResizableLabel level1ValueLabel;
    AutoResizableLabel level2ValueLabel;
    AutoResizableLabel internal1Caption;
    AutoResizableLabel internal2Caption;
    AutoResizableLabel impulseResponse1Caption;
    AutoResizableLabel impulseResponse2Caption;
    AutoResizableLabel distance1Caption;
    AutoResizableLabel angle1Caption;
    AutoResizableLabel hpf1Caption;
    AutoResizableLabel lpf1Caption;
    AutoResizableLabel resonance1Caption;
    AutoResizableLabel distance2Caption;
    AutoResizableLabel angle2Caption;
    AutoResizableLabel hpf2Caption;
    AutoResizableLabel lpf2Caption;
    AutoResizableLabel resonance2Caption;
    CabinetMicPositionerComponent micPositioner1;
    CabinetMicPositionerComponent micPositioner2;
    FilmStripKnob distance1Knob;
    FilmStripKnob angle1Knob;
    FilmStripKnob resonance1Knob;
    FilmStripKnob hpf1Knob;
    FilmStripKnob lpf1Knob;
    FilmStripKnob distance2Knob;
    FilmStripKnob angle2Knob;
    FilmStripKnob resonance2Knob;
    FilmStripKnob hpf2Knob;
    FilmStripKnob lpf2Knob;
    SliderMidiAware blendSlider;
    SliderMidiAware level1Slider;
    SliderMidiAware level2Slider;
    KnobListeningValueLabel distance1ValueLabel;
    KnobListeningValueLabel angle1ValueLabel;
    KnobListeningValueLabel resonance1ValueLabel;
    KnobListeningValueLabel hpf1ValueLabel;
    KnobListeningValueLabel lpf1ValueLabel;
    KnobListeningValueLabel distance2ValueLabel;
    KnobListeningValueLabel angle2ValueLabel;
    KnobListeningValueLabel resonance2ValueLabel;
    KnobListeningValueLabel hpf2ValueLabel;
    KnobListeningValueLabel lpf2ValueLabel;
    juce::ImageComponent ir1WarningIcon;
    juce::ImageComponent ir2WarningIcon;
    Pyrix::Array<Pyrix::File> ir1Files{16};
    Pyrix::Array<Pyrix::File> ir2Files{16};

    // How often the background was composed (tests and benchmarks).
    int getBackgroundCompositions() const { return backgroundCompositions; }

protected:
    // Opens the chooser asynchronously; its answer reaches
    // handleChosenImpulseResponse while the panel exists.
    virtual void launchFileChooser(int cabinetIndex, const juce::File& initialFile);
    // Shows an asynchronous error box with the warning icon, the title
    // "Error" and one button "OK"; onClose runs when it is closed, while the
    // panel exists.
    virtual void showErrorAlert(const juce::String& message, std::function<void()> onClose);

private:
    float parameterValue(int index) const;
    const Pyrix::Variant& metadata(const char* simulatorName) const;
    void setMetadata(const char* simulatorName, const Pyrix::Variant& value);
    void writeImpulseResponse(int cabinetIndex, const Pyrix::String& path);
    void prepareBackgroundLayers();
    const juce::Image& composedBackground(bool external1, bool external2);

    std::unique_ptr<juce::FileChooser> fileChooser;

    // The three pictures scaled to the panel's size (each cabinet at full
    // and at 0.4 opacity), made on resize; and the last composition of them.
    juce::Image cabinet1Layers[2];
    juce::Image cabinet2Layers[2];
    juce::Image shadowLayer;
    juce::Image background;
    int backgroundState = -1;
    int backgroundCompositions = 0;
};
