#pragma once

#include "app/VDKSonavelXQAudioApplication.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/views/AmpViewComponent.h"
#include "gui/views/CabViewComponent.h"
#include "gui/editor/FooterComponent.h"
#include "gui/editor/PresetSelectorComponent.h"
#include "gui/views/PedalsViewComponent.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/TextButtonMidiAware.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The product's main editor: a window of the design size 1600 x 900 drawn
// scaled between 800 x 450 and 1600 x 900 (aspect kept). Along the top edge
// the header: the preset selector (PresetSelectorComponent: the preset box
// with the previous and next buttons), the tempo field and tap button
// (standalone program only), the routing box with its lock, the user-manual
// and resize buttons and the version; behind it exactly one of the pedals,
// amplifier and cabinet views; in front of everything the footer with the
// view buttons and the popups.
//
// One 30 Hz timer refreshes the header and ticks the views and the footer;
// every refresh only sets what differs from what is shown, so an idle editor
// repaints nothing. Every prompt, dialog and message box is asynchronous. The views read the meters
// and the tuner through the processor's editor connection, which the editor
// takes once and hands down; the footer switches the view through the
// editor. Message thread only.
class VDKSonavelXQAudioApplicationEditor : public Pyrix::juce_ext::AudioApplicationEditor,
                                           public TunerToggleTarget,
                                           public FooterComponent::ViewSwitcher
{
public:
    // What an identifier of the preset menu stands for (see
    // PresetSelectorComponent).
    using PresetMenuEntry = PresetSelectorComponent::PresetMenuEntry;

    explicit VDKSonavelXQAudioApplicationEditor(VDKSonavelXQAudioApplication* processor);
    ~VDKSonavelXQAudioApplicationEditor() override;

    // What the processor's createEditor runs once installed: a new editor
    // with its 30 Hz refresh timer started.
    static juce::AudioProcessorEditor* createForProcessor(VDKSonavelXQAudioApplication& processor);
    // Installs createForProcessor as the processor's editor factory.
    static void installAsProcessorEditor();
    // The refresh rate of the editor's one timer.
    static constexpr int refreshRateHz = 30;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    // Shows view 0 (pedals), 1 (amplifier) or 2 (cabinet) and stores it with
    // the project as "Stomps", "Amp" or "Cab" ("Amp" for any other index).
    void setActiveView(int index) override;
    // The view shown: activeView.
    int activeViewIndex() const override { return activeView; }
    // The view index of an "ActiveView" text: "Stomps" 0, "Cab" 2, else 1.
    static int viewIndexForText(const juce::String& text);

    // The preset selector's box and menu (see PresetSelectorComponent).
    void refreshPresetBox(bool nameOnly) { presetSelector.refreshPresetBox(nameOnly); }
    PresetMenuEntry presetMenuEntry(int itemId) const { return presetSelector.presetMenuEntry(itemId); }
    int presetMenuId(int bank, int program) const { return presetSelector.presetMenuId(bank, program); }

    // The resize button's step: 0.5 -> 0.75 -> 1.0 -> 0.5 of the design size.
    void cycleInterfaceScale();
    void tapTempoClicked();
    void tempoTextChanged();
    void routingBoxClicked();
    // Opens the user guide with the desktop's opener; a clear message box
    // when the guide or the opener is missing or the opener fails.
    void openUserManual();
    // The same for a given guide file: the opener gets the path as its one
    // argument (no shell reads it).
    void openUserGuideFile(const juce::File& guide);
    // Whether the opener started for the guide is still running.
    bool isUserManualOpenerRunning();

    // The MIDI command "Tuner - Show/Hide".
    void toggleMiniTuner() override;

    // The message of the last box shown (tests and the real-window test).
    const juce::String& getLastMessage() const { return lastMessage; }

    VDKSonavelXQAudioApplication* audioApplication;
    // The processor's connection for the views (the processor outlives the
    // editor).
    EditorConnection& editorConnection;
    // The preset selector, and its controls by the names the header's other
    // controls go by.
    PresetSelectorComponent presetSelector;
    ComboBoxWithClickCallback& presetBox;
    IconButton& previousPresetButton;
    IconButton& nextPresetButton;
    MidiConfigurableControl::LearnRequestHook& presetLearnRequestFiller;
    IconButton resizeButton;
    juce::TextButton userManualButton;
    TextButtonMidiAware tapTempoButton;
    FilmStripIconButton routingLockButton;
    AutoResizableLabel tempoLabel;
    AutoResizableLabel tempoBox;
    AutoResizableLabel routingLabel;
    AutoResizableLabel versionLabel;
    ComboBoxWithClickCallback routingBox;
    juce::TooltipWindow tooltipWindow;
    FooterComponent footer;
    PedalsViewComponent pedalsView;
    AmpViewComponent ampView;
    CabViewComponent cabinetView;
    int activeView = 1;
    juce::ResizableCornerComponent resizeCorner;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    double lastShownTempo = 0.0;

private:
    void showMessage(const juce::String& title, const juce::String& message);
    bool isStandaloneWithPlayHead() const;
    // The identifier last set or delivered: a box whose selected id differs
    // holds a choice whose change message is still queued.
    bool routingBoxChangePending() const;
    void noteRoutingBoxShown() { routingBoxShownId = routingBox.getSelectedId(); }
    void pollUserManualOpener();

    int routingBoxShownId = 0;
    juce::String lastMessage;
    // Notes once when the opener has ended, with its exit code (JUCE's
    // process handle answers a wrong code when asked again after that).
    void updateUserManualOpener();

    std::unique_ptr<juce::ChildProcess> userManualOpener;
    bool userManualOpenerEnded = false;
    juce::uint32 userManualOpenerExitCode = 0;
    juce::String userManualPath;
};
