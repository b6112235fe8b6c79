#pragma once

#include "core/Result.h"
#include "core/String.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/panels/CabinetColumn.h"
#include "gui/panels/CabinetMicPositionerComponent.h"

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
// Each cabinet's controls are one CabinetColumn; the panel holds the two
// columns and what joins them: the blend, the links, the cabinet menus, the
// file chooser, the error alert and the background.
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

    // Cabinet 1 on the left half, cabinet 2 on the right.
    CabinetColumn columns[2];
    SliderMidiAware blendSlider;

    // The cabinets' controls under the names that tests, benchmarks and the
    // screenshot tool reach them by.
    ComboBoxWithClickCallback& cabinet1Menu{columns[0].cabinetMenu};
    ComboBoxWithClickCallback& cabinet2Menu{columns[1].cabinetMenu};
    ComboBoxWithClickCallback& ir1Menu{columns[0].irMenu};
    ComboBoxWithClickCallback& ir2Menu{columns[1].irMenu};
    IconButton& cabinet1PrevMicButton{columns[0].prevMicButton};
    IconButton& cabinet1NextMicButton{columns[0].nextMicButton};
    IconButton& cabinet2PrevMicButton{columns[1].prevMicButton};
    IconButton& cabinet2NextMicButton{columns[1].nextMicButton};
    IconButton& ir1PrevButton{columns[0].irPrevButton};
    IconButton& ir1NextButton{columns[0].irNextButton};
    FilmStripIconButton& internal1PowerButton{columns[0].internalPowerButton};
    FilmStripIconButton& internal2PowerButton{columns[1].internalPowerButton};
    FilmStripIconButton& external1PowerButton{columns[0].externalPowerButton};
    FilmStripIconButton& external2PowerButton{columns[1].externalPowerButton};
    FilmStripIconButton& linkHpf1Button{columns[0].linkHpfButton};
    FilmStripIconButton& linkHpf2Button{columns[1].linkHpfButton};
    AutoResizableLabel& cabinet1NameLabel{columns[0].nameLabel};
    AutoResizableLabel& blend1Label{columns[0].blendLabel};
    AutoResizableLabel& blend2Label{columns[1].blendLabel};
    AutoResizableLabel& level1ValueLabel{columns[0].levelValueLabel};
    AutoResizableLabel& impulseResponse2Caption{columns[1].impulseResponseCaption};
    CabinetMicPositionerComponent& micPositioner1{columns[0].micPositioner};
    CabinetMicPositionerComponent& micPositioner2{columns[1].micPositioner};
    FilmStripKnob& distance1Knob{columns[0].distanceKnob};
    FilmStripKnob& hpf2Knob{columns[1].hpfKnob};
    FilmStripKnob& resonance2Knob{columns[1].resonanceKnob};
    SliderMidiAware& level1Slider{columns[0].levelSlider};
    SliderMidiAware& level2Slider{columns[1].levelSlider};
    KnobListeningValueLabel& distance2ValueLabel{columns[1].distanceValueLabel};
    juce::ImageComponent& ir1WarningIcon{columns[0].irWarningIcon};
    juce::ImageComponent& ir2WarningIcon{columns[1].irWarningIcon};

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
    // cabinet: 1 or 2.
    CabinetColumn& column(int cabinet);
    // cabinetIndex: 0 is cabinet 1, anything else cabinet 2.
    CabinetColumn& columnAt(int cabinetIndex);
    // The cabinet menu of one cabinet, from the built-in cabinets.
    void rebuildCabinetMenu(CabinetColumn& column);
    float parameterValue(int index) const;
    const Pyrix::Variant& metadata(const char* simulatorName) const;
    void setMetadata(const char* simulatorName, const Pyrix::Variant& value);
    void writeImpulseResponse(int cabinetIndex, const Pyrix::String& path);
    const juce::Image& composedBackground(bool external1, bool external2);

    std::unique_ptr<juce::FileChooser> fileChooser;

    // The last composition of the background pictures.
    juce::Image background;
    int backgroundState = -1;
    int backgroundCompositions = 0;
};
