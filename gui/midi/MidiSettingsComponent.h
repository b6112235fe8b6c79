#pragma once

#include "gui/popups/BasePopupComponent.h"
#include "gui/midi/MidiSettingsSpecialBindingsTableListBox.h"
#include "gui/midi/MidiSettingsTableListBox.h"
#include "gui/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

// The window of MIDI bindings (design size 900 x 780), a popup of the
// footer with two pages: "Global Bindings" (the command and the parameter
// bindings of the global table, with "Import" and "Export" of bindings
// files) and "Preset Bindings" (the current preset's table and a reminder
// to save the preset). Unlike the other popups it is not modal and puts no
// dimmer behind itself, so the editor stays usable while it is open.
//
// The tables hold snapshots of the MIDI-learn handler's bindings, read on
// the message thread, where the handler changes them. While the window
// shows, it compares the handler's change count at every tick (its own
// timer, or the owner's tick) and reads all three tables again once it has
// moved, so a message learned, a preset changed or a file imported while it
// is open shows at once. Message thread only.
class MidiSettingsComponent : public BasePopupComponent
{
public:
    explicit MidiSettingsComponent(Pyrix::juce_ext::AudioApplication* application);
    ~MidiSettingsComponent() override;

    // Reads the global, special and preset tables again, in that order.
    void refreshTables();

    // The tab pages.
    void showGlobalBindingsPage();
    void showPresetBindingsPage();
    bool isShowingGlobalPage() const { return globalBindingsTab.getToggleState(); }

    // The Export and Import buttons: an asynchronous file chooser for
    // "*.rdmb" files in the folder of the global bindings file, then the
    // steps below with the chosen file. A cancelled chooser does nothing.
    void exportGlobalBindings();
    void importGlobalBindings();
    // Writes the global bindings to the file, as chosen (no extension is
    // added). A failure shows the handler's message.
    void exportGlobalBindingsTo(const juce::File& file);
    // Reads the file into the global bindings, stores them in the global
    // bindings file and reads the tables again; a missing or damaged file
    // shows the reader's reason and changes nothing.
    void importGlobalBindingsFrom(const juce::File& file);

    void paint(juce::Graphics& g) override;
    void layoutComponents() override;
    void onVisibilityChanged() override;
    void onTick() override;
    void timerCallback() override;

    // The children, for the footer's layout and for tests.
    juce::Label titleLabel;
    IconButton closeButton;
    juce::TextButton globalBindingsTab;
    juce::TextButton presetBindingsTab;
    juce::TextButton exportButton;
    juce::TextButton importButton;
    MidiSettingsTableListBox globalBindingsTable;
    MidiSettingsTableListBox presetBindingsTable;
    MidiSettingsSpecialBindingsTableListBox specialBindingsTable;
    juce::Label presetNoteLabel;
    juce::TooltipWindow tooltipWindow;

protected:
    // An error box: warning icon, "Error", the message, one "OK" button.
    virtual void showError(const juce::String& message);

private:
    // How often an open window looks at the handler's change count.
    static constexpr int changeCheckHz = 10;

    void refreshTablesIfBindingsChanged();
    void launchChooser(bool save);

    uint64_t tablesVersion = 0;
    std::unique_ptr<juce::FileChooser> chooser;
};
