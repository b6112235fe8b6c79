/*
 * Shows the MIDI bindings in a popup with two pages, global and preset, and exports or imports the
 * global ones through a file chooser. The bindings live in the processor's MIDI learn handler,
 * which may be null; the tables are views of it. A version number from the handler tells whether
 * the tables are out of date, and it is compared only while the popup is visible, with a full
 * refresh each time it is shown. Import and export run in the chooser's callback, after the
 * button's click has returned.
 */
#include "gui/midi/MidiSettingsComponent.h"

#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "framework/MidiLearnHandler.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"

// The flag given to each table separates global (true) from preset (false); the special table
// counts as global and shares that page. The window opens on the global page, so the preset table
// and its note are added hidden.
MidiSettingsComponent::MidiSettingsComponent(Pyrix::juce_ext::AudioApplication* application)
    : BasePopupComponent(application, "MidiSettingsView"),
      closeButton(PluginResourceLoader::loadCommonsImage("IconClose.png"), 0.75f, ""),
      globalBindingsTable(application, true, 860, 280), presetBindingsTable(application, false, 860, 576),
      specialBindingsTable(application, true, 860, 280), tooltipWindow(nullptr, 700)
{
    titleLabel.setSize(798, 32);
    closeButton.setSize(28, 28);
    globalBindingsTab.setSize(430, 36);
    presetBindingsTab.setSize(430, 36);
    exportButton.setSize(100, 36);
    importButton.setSize(100, 36);
    presetNoteLabel.setSize(800, 36);

    titleLabel.setText("MIDI Bindings", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setFont(juce::Font(RigdeckLookAndFeel::getInstance().getInterBoldTypeface()).withHeight(20.0f));
    titleLabel.setAccessible(false);

    globalBindingsTab.setButtonText("Global Bindings");
    globalBindingsTab.setConnectedEdges(juce::Button::ConnectedOnRight);
    globalBindingsTab.setClickingTogglesState(true);
    presetBindingsTab.setButtonText("Preset Bindings");
    presetBindingsTab.setConnectedEdges(juce::Button::ConnectedOnLeft);
    presetBindingsTab.setClickingTogglesState(true);
    globalBindingsTab.setToggleState(true, juce::dontSendNotification);
    // The active tab takes no clicks of its own. Since clicking toggles these buttons, a second
    // click would otherwise switch it off and leave no tab lit.
    globalBindingsTab.setInterceptsMouseClicks(false, true);
    importButton.setButtonText("Import");
    exportButton.setButtonText("Export");
    presetNoteLabel.setText("* Remember to save the current Preset to persist the MIDI Bindings",
                            juce::dontSendNotification);

    // Closing only hides the popup; onVisibilityChanged then stops the timer, and the same object
    // can be shown again.
    closeButton.onClick = [this] { setVisible(false); };
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.setTitle("Close window");

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(globalBindingsTab);
    addAndMakeVisible(presetBindingsTab);
    addAndMakeVisible(importButton);
    addAndMakeVisible(exportButton);
    addAndMakeVisible(globalBindingsTable);
    addAndMakeVisible(specialBindingsTable);
    addChildComponent(presetBindingsTable);
    addChildComponent(presetNoteLabel);

    globalBindingsTab.onClick = [this] { showGlobalBindingsPage(); };
    presetBindingsTab.onClick = [this] { showPresetBindingsPage(); };
    exportButton.onClick = [this] { exportGlobalBindings(); };
    importButton.onClick = [this] { importGlobalBindings(); };

    addAndMakeVisible(tooltipWindow);

    // Without a handler the version keeps its initial value, and the later change checks do
    // nothing.
    if (auto* handler = processor.getMidiLearnHandler())
        tablesVersion = handler->getBindingsVersion();
    // Built hidden; the owner shows it.
    setVisible(false);
    setDesignSize(900, 780);
}

MidiSettingsComponent::~MidiSettingsComponent()
{
    stopTimer();
}

// The version is read before the tables are rebuilt. If the bindings change after that read, the
// next check finds a different number and refreshes again, so no change is missed.
void MidiSettingsComponent::refreshTables()
{
    if (auto* handler = processor.getMidiLearnHandler())
        tablesVersion = handler->getBindingsVersion();
    globalBindingsTable.refresh();
    specialBindingsTable.refresh();
    presetBindingsTable.refresh();
}

// Called from both onTick and timerCallback. Whichever comes first does the work; the other finds
// equal versions and returns.
void MidiSettingsComponent::refreshTablesIfBindingsChanged()
{
    auto* handler = processor.getMidiLearnHandler();
    if (handler != nullptr && handler->getBindingsVersion() != tablesVersion)
        refreshTables();
}

void MidiSettingsComponent::showGlobalBindingsPage()
{
    globalBindingsTab.setInterceptsMouseClicks(false, true);
    presetBindingsTab.setInterceptsMouseClicks(true, false);
    // Set without notification, as a notified change would run the tabs' onClick handlers and come
    // back into these page methods.
    globalBindingsTab.setToggleState(true, juce::dontSendNotification);
    presetBindingsTab.setToggleState(false, juce::dontSendNotification);
    presetBindingsTable.setVisible(false);
    globalBindingsTable.setVisible(true);
    specialBindingsTable.setVisible(true);
    importButton.setVisible(true);
    exportButton.setVisible(true);
    presetNoteLabel.setVisible(false);
}

// Mirror image of showGlobalBindingsPage; a control added to one page must be switched in both.
// Import and Export must be hidden here: the 800 wide note centred at 450 reaches to 850 and would
// overlap them in the same row.
void MidiSettingsComponent::showPresetBindingsPage()
{
    globalBindingsTab.setInterceptsMouseClicks(true, false);
    presetBindingsTab.setInterceptsMouseClicks(false, true);
    globalBindingsTab.setToggleState(false, juce::dontSendNotification);
    presetBindingsTab.setToggleState(true, juce::dontSendNotification);
    presetBindingsTable.setVisible(true);
    globalBindingsTable.setVisible(false);
    specialBindingsTable.setVisible(false);
    importButton.setVisible(false);
    exportButton.setVisible(false);
    presetNoteLabel.setVisible(true);
}

void MidiSettingsComponent::launchChooser(bool save)
{
    const auto extension =
        Pyrix::juce_ext::toJuceString(PluginProperties::getInstance().getMidiBindingsFileExtension());
    const auto folder =
        juce::File(Pyrix::juce_ext::toJuceString(PluginProperties::getInstance().getGlobalMidiBindingsFile().getPath()))
            .getParentDirectory();
    // Kept as a member because launchAsync returns at once and the dialog goes away with its
    // chooser. It opens in the folder of the global bindings file and lists only files with the
    // bindings extension.
    chooser = std::make_unique<juce::FileChooser>(save ? "Save Global MIDI Bindings to file..."
                                                       : "Select a Global MIDI Bindings file to import...",
                                                  folder, "*." + extension, true, false, nullptr);
    // The question about overwriting is asked by the dialog, in save mode only;
    // exportGlobalBindingsTo does not ask.
    const int flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting
                           : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The dialog can outlast this popup, so the callback checks that the component still exists
    // before using it.
    juce::Component::SafePointer<MidiSettingsComponent> self(this);
    chooser->launchAsync(flags, [self, save](const juce::FileChooser& finished) {
        if (self == nullptr)
            return;
        const juce::File chosen = finished.getResult();
        if (chosen == juce::File())
            return; // cancelled
        if (save)
            self->exportGlobalBindingsTo(chosen);
        else
            self->importGlobalBindingsFrom(chosen);
    });
}

void MidiSettingsComponent::exportGlobalBindings()
{
    launchChooser(true);
}

void MidiSettingsComponent::importGlobalBindings()
{
    launchChooser(false);
}

void MidiSettingsComponent::exportGlobalBindingsTo(const juce::File& file)
{
    auto* handler = processor.getMidiLearnHandler();
    if (handler == nullptr)
        return;
    const Pyrix::Result written = handler->exportBindingsFile(Pyrix::juce_ext::fromJuceString(file.getFullPathName()));
    if (!written.ok)
        showError(Pyrix::juce_ext::toJuceString(written.message));
}

void MidiSettingsComponent::importGlobalBindingsFrom(const juce::File& file)
{
    auto* handler = processor.getMidiLearnHandler();
    if (handler == nullptr)
        return;
    const Pyrix::Result read = handler->importBindingsFile(Pyrix::juce_ext::fromJuceString(file.getFullPathName()));
    // A failed import ends here, before the save, so the stored global bindings file is not
    // rewritten.
    if (!read.ok)
    {
        showError(Pyrix::juce_ext::toJuceString(read.message));
        return;
    }
    // The imported bindings are the global ones from now on, also after a
    // restart.
    const Pyrix::Result saved = handler->saveGlobalBindings();
    // Done even when saving failed: the handler already holds the imported bindings and the tables
    // must show them. The save error is reported afterwards.
    refreshTables();
    if (!saved.ok)
        showError(Pyrix::juce_ext::toJuceString(saved.message));
}

void MidiSettingsComponent::showError(const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", message, "OK", nullptr,
                                           nullptr);
}

void MidiSettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

// Positions are centres in the 900 x 780 design space. The special table, 280 high at y 260,
// covers 120 to 400, and the global one at 2 * 260 + 36 = 556 covers 416 to 696. The preset table,
// 576 high at 410, fills the same area from 122 to 698. All end above the row at 740.
void MidiSettingsComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int w = helper->getDesignWidth();
    const int h = helper->getDesignHeight();
    titleLabel.setSize(798, 32);
    closeButton.setSize(28, 28);
    helper->placeComponent(&titleLabel, w / 2, 20);
    helper->placeComponent(&closeButton, w - 20, 20);
    helper->placeComponent(&globalBindingsTab, 234, 74);
    helper->placeComponent(&presetBindingsTab, w - 234, 74);
    helper->placeComponent(&exportButton, w - 80, 740);
    helper->placeComponent(&importButton, w - 200, 740);
    helper->placeComponent(&specialBindingsTable, w / 2, h / 3);
    helper->placeComponent(&globalBindingsTable, w / 2, (h / 3) * 2 + 36);
    helper->placeComponent(&presetBindingsTable, w / 2, h / 2 + 20);
    helper->placeComponent(&presetNoteLabel, w / 2, 740);
    helper->applyScaledFont(titleLabel, 24.0f);
}

void MidiSettingsComponent::onVisibilityChanged()
{
    // Neither modal nor dimmed: the popup base's hook is not run.
    if (isVisible())
    {
        // No checks run while the popup is hidden, so bindings changed in the meantime are picked
        // up here, before the timer takes over.
        refreshTables();
        startTimerHz(changeCheckHz);
    }
    else
    {
        stopTimer();
    }
}

void MidiSettingsComponent::onTick()
{
    refreshTablesIfBindingsChanged();
}

void MidiSettingsComponent::timerCallback()
{
    if (isVisible())
        refreshTablesIfBindingsChanged();
}
