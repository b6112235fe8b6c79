#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

#include "app/EditorFactory.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "core/NumberText.h"
#include "framework/MidiCommandId.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"
#include "gui/widgets/MenuItemStateProvider.h"

#include <cmath>

#include <unistd.h>

namespace
{
using Pyrix::juce_ext::fromJuceString;
using Pyrix::juce_ext::toJuceString;

constexpr int designWidth = 1600;
constexpr int designHeight = 900;
constexpr int programsPerColumn = 20;

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

const char* architectureText()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#else
    return "unknown";
#endif
}

juce::String versionText(const Pyrix::ApplicationDescriptor& descriptor)
{
    return "v" + toJuceString(descriptor.getVersionText()) + " " + architectureText();
}

MidiLearnTarget commandTarget(int command)
{
    MidiLearnTarget target;
    target.target = command;
    return target;
}

bool cabinetSet(const Pyrix::Program* program)
{
    return program != nullptr && (program->getParameterValue(HostParameters::cabModel) >= 0.5f ||
                                  program->getParameterValue(HostParameters::cab2Model) >= 0.5f);
}

// The first executable of that name on PATH.
juce::File findOnPath(const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", ""))
    {
        if (folder.isEmpty())
            continue;
        const juce::File candidate = juce::File(folder).getChildFile(name);
        if (candidate.existsAsFile() && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}
}

VDKSonavelXQAudioApplicationEditor::VDKSonavelXQAudioApplicationEditor(VDKSonavelXQAudioApplication* processorToShow)
    : Pyrix::juce_ext::AudioApplicationEditor(processorToShow, {}), audioApplication(processorToShow),
      editorConnection(processorToShow->getEditorConnection()), presetBox({}),
      previousPresetButton(commons("IconPrev.png"), 0.75f, {}), nextPresetButton(commons("IconNext.png"), 0.75f, {}),
      resizeButton(commons("IconResize.png"), 0.75f, {}), userManualButton("?"), tapTempoButton({}),
      routingLockButton(commons("ButtonLock.png"), 0.75f, {}), presetsLabel({}, "PRESETS"),
      tempoLabel({}, "TEMPO (BPM)"), tempoBox({}, {}), routingLabel({}, "ROUTING"),
      versionLabel({}, versionText(processorToShow->getDescriptor())), routingBox({}), tooltipWindow(this, 700),
      footer(processorToShow, editorConnection, this, "Footer"), pedalsView(processorToShow, "Pedals View"),
      ampView(processorToShow, "Amp View"), cabinetView(processorToShow, "CabinetView"),
      resizeCorner(this, &sizeConstrainer),
      commands(*processorToShow, *processorToShow, *this, [this](bool nameOnly) { refreshPresetBox(nameOnly); })
{
    presetLearnRequestFiller = [this](MidiLearnRequest& request) { fillPresetMidiLearnRequest(request); };
    pedalsView.delayPanel.setEditorConnection(&editorConnection);

    footer.setAlwaysOnTop(true);
    addAndMakeVisible(ampView);
    addAndMakeVisible(pedalsView);
    addAndMakeVisible(cabinetView);
    addAndMakeVisible(resizeButton);

    routingBox.addItem(toJuceString(MetadataKeys::routingMono), 1);
    routingBox.addItem(toJuceString(MetadataKeys::routingMonoStereo), 2);
    routingBox.addItem(toJuceString(MetadataKeys::routingStereo), 3);

    juce::Component::SafePointer<VDKSonavelXQAudioApplicationEditor> self(this);
    routingBox.clickCallback = [self] {
        if (self != nullptr)
            self->routingBoxClicked();
    };
    presetBox.clickCallback = [self] {
        if (self != nullptr)
            self->refreshPresetBox(false);
    };

    addControl(presetBox, -1);
    addControl(nextPresetButton, -1);
    addControl(previousPresetButton, -1);
    addControl(userManualButton, -1);
    addControl(routingLockButton, -1);
    addControl(routingBox, -1);

    addAndMakeVisible(presetsLabel);
    addAndMakeVisible(routingLabel);
    addAndMakeVisible(versionLabel);
    addChildComponent(tempoLabel);
    addChildComponent(tempoBox);
    addChildComponent(tapTempoButton);

    addAndMakeVisible(footer);
    tooltipWindow.setOpaque(false);
    addAndMakeVisible(tooltipWindow);
    addAndMakeVisible(resizeCorner);

    tempoBox.setEditable(false, true, true);
    tempoBox.setColour(juce::Label::outlineColourId, findColour(juce::ComboBox::outlineColourId));
    tempoBox.setColour(juce::Label::backgroundColourId, findColour(juce::ComboBox::backgroundColourId));
    tempoBox.setJustificationType(juce::Justification::centred);
    tempoBox.setFontWithHeightRatio(tempoBox.getFont(), 0.45f);
    tempoBox.setMinimumHorizontalScale(1.0f);

    userManualButton.setButtonText("?");
    tapTempoButton.setButtonText("TAP");

    const juce::Font captionFont = juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(12.0f);
    for (auto* caption : {&presetsLabel, &tempoLabel, &routingLabel})
    {
        caption->setText(caption->getText(), juce::dontSendNotification);
        caption->setFontWithHeightRatio(captionFont, 0.45f);
        caption->setJustificationType(juce::Justification::centred);
        caption->setMinimumHorizontalScale(1.0f);
    }
    versionLabel.setFontWithHeightRatio(captionFont, 0.45f);
    versionLabel.setJustificationType(juce::Justification::topRight);
    versionLabel.setMinimumHorizontalScale(1.0f);

    // The active view from the project, written back normalised.
    setActiveView(viewIndexForText(toJuceString(processor.getSessionMetadata(MetadataKeys::activeView).getString())));

    resizeButton.onClick = [self] {
        if (self != nullptr)
            self->cycleInterfaceScale();
    };
    tempoBox.onTextChange = [self] {
        if (self != nullptr)
            self->tempoTextChanged();
    };
    tapTempoButton.onClick = [self] {
        if (self != nullptr)
            self->tapTempoClicked();
    };

    auto* learnListener = static_cast<MidiLearnListener*>(&processor);
    for (MidiConfigurableControl* control : std::initializer_list<MidiConfigurableControl*>{
             &tapTempoButton, &nextPresetButton, &previousPresetButton, &presetBox})
        control->setMenuStateProvider(&getCommandMidiLearnMenuState());
    tapTempoButton.configureMidiLearn(learnListener, commandTarget(MidiCommandTapTempo));
    nextPresetButton.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetNext));
    previousPresetButton.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetPrevious));
    presetBox.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetUserSelected),
                                 &presetLearnRequestFiller);

    refreshPresetBox(true);

    const juce::String tips[][2] = {{"Resize Graphic User Interface", "Resize Graphic User Interface"},
                                    {"Previous Preset", "Previous Preset"},
                                    {"Next Preset", "Next Preset"},
                                    {"Lock Audio Routing on Preset change", "Lock Audio Routing on Preset change"},
                                    {"User Manual", "User Manual"}};
    juce::Button* tipped[] = {&resizeButton, &previousPresetButton, &nextPresetButton, &routingLockButton,
                              &userManualButton};
    for (size_t i = 0; i < std::size(tipped); ++i)
    {
        tipped[i]->setTooltip(tips[i][0]);
        tipped[i]->setTitle(tips[i][1]);
    }
    tapTempoButton.setTitle("Tap Global Tempo");
    tapTempoButton.setTooltip("Tap Global Tempo");
    tempoBox.setTitle("Global Tempo BPM (double click to edit)");
    tempoBox.setTooltip("Global Tempo BPM (double click to edit)");
    for (auto* caption : {&presetsLabel, &routingLabel, &tempoLabel})
        caption->setAccessible(false);

    if (isStandaloneWithPlayHead())
        for (juce::Component* c : std::initializer_list<juce::Component*>{&tempoLabel, &tempoBox, &tapTempoButton})
            c->setVisible(true);

    setDesignSize(designWidth, designHeight);
    sizeConstrainer.setSizeLimits(designWidth / 2, designHeight / 2, designWidth, designHeight);
    sizeConstrainer.setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    // Hosts that resize the window go through the same limits.
    setResizable(true, false);
    setConstrainer(&sizeConstrainer);
    const double scale = processor.getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble();
    setSize(static_cast<int>(designWidth * scale), static_cast<int>(designHeight * scale));
}

VDKSonavelXQAudioApplicationEditor::~VDKSonavelXQAudioApplicationEditor()
{
    stopTimer();
    // A tuner runs only while one is on screen.
    editorConnection.setTunerRunning(false);
    setConstrainer(nullptr);
}

juce::AudioProcessorEditor*
VDKSonavelXQAudioApplicationEditor::createForProcessor(VDKSonavelXQAudioApplication& processor)
{
    auto* editor = new VDKSonavelXQAudioApplicationEditor(&processor);
    editor->startTimerHz(refreshRateHz);
    return editor;
}

void VDKSonavelXQAudioApplicationEditor::installAsProcessorEditor()
{
    EditorFactory::install(&VDKSonavelXQAudioApplicationEditor::createForProcessor);
}

// ---- Views ------------------------------------------------------------------------------------

int VDKSonavelXQAudioApplicationEditor::viewIndexForText(const juce::String& text)
{
    if (text == toJuceString(MetadataKeys::viewStomps))
        return 0;
    if (text == toJuceString(MetadataKeys::viewAmp))
        return 1;
    if (text == toJuceString(MetadataKeys::viewCab))
        return 2;
    return 1;
}

void VDKSonavelXQAudioApplicationEditor::setActiveView(int index)
{
    activeView = index;
    pedalsView.setVisible(index == 0);
    ampView.setVisible(index == 1);
    cabinetView.setVisible(index == 2);
    const auto& text =
        index == 0 ? MetadataKeys::viewStomps : (index == 2 ? MetadataKeys::viewCab : MetadataKeys::viewAmp);
    processor.setSessionMetadata(MetadataKeys::activeView, Pyrix::Variant(text));
}

void VDKSonavelXQAudioApplicationEditor::toggleMiniTuner()
{
    footer.toggleTunerView();
}

// ---- Drawing and layout -----------------------------------------------------------------------

void VDKSonavelXQAudioApplicationEditor::paint(juce::Graphics& g)
{
    const auto background = commons("Background.png");
    if (background.isValid())
        g.drawImage(background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
    else
        g.fillAll(juce::Colours::black);
}

void VDKSonavelXQAudioApplicationEditor::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    for (juce::Component* view : std::initializer_list<juce::Component*>{&pedalsView, &ampView, &cabinetView, &footer})
        helper->placeComponentStretched(view, 0, 0);

    constexpr int grid = designWidth / 6;
    struct Placement
    {
        juce::Component* component;
        int width, height, x, y;
    };
    const Placement placements[] = {
        {&resizeButton, 36, 36, 36, 54},
        {&presetsLabel, 348, 36, grid + 24, 20},
        {&presetBox, 348, 36, grid + 24, 54},
        {&previousPresetButton, 36, 36, grid + 24 - 198, 54},
        {&nextPresetButton, 36, 36, grid + 24 + 198, 54},
        {&tempoLabel, 348, 36, 4 * grid + 20, 20},
        {&tempoBox, 64, 36, 4 * grid - 4, 54},
        {&tapTempoButton, 44, 36, 4 * grid + 54, 54},
        {&routingLabel, 220, 36, 5 * grid - 24, 20},
        {&routingBox, 220, 36, 5 * grid - 24, 54},
        {&routingLockButton, 36, 36, designWidth - 160, 54},
        {&versionLabel, 164, 36, designWidth - 94, 20},
        {&userManualButton, 36, 36, designWidth - 36, 54},
    };
    for (const auto& p : placements)
    {
        p.component->setSize(p.width, p.height);
        helper->placeComponent(p.component, p.x, p.y);
    }
    resizeCorner.setBounds(getWidth() - 16, getHeight() - 16, 16, 16);
}

// ---- Refresh ----------------------------------------------------------------------------------

bool VDKSonavelXQAudioApplicationEditor::isStandaloneWithPlayHead() const
{
    return juce::JUCEApplicationBase::isStandaloneApp() && audioApplication->getPlayHead() != nullptr;
}

bool VDKSonavelXQAudioApplicationEditor::presetBoxChangePending() const
{
    return presetBox.getSelectedId() != presetBoxShownId;
}

bool VDKSonavelXQAudioApplicationEditor::routingBoxChangePending() const
{
    return routingBox.getSelectedId() != routingBoxShownId;
}

void VDKSonavelXQAudioApplicationEditor::refreshFromProcessor()
{
    auto& banks = processor.getProgramBankAggregator();
    const Pyrix::Program* current = banks.getNumBanks() > 0 ? banks.getCurrentBank().getCurrentProgram() : nullptr;

    if (current != nullptr && presetBox.getText() != toJuceString(current->getName()))
        refreshPresetBox(true);

    const auto& lockedValue = processor.getSessionMetadata(MetadataKeys::routingLocked);
    const bool locked = !lockedValue.isNull();
    routingBox.setEnabled(!locked);
    if (!routingBoxChangePending())
    {
        const auto text = toJuceString(locked ? lockedValue.getString()
                                              : processor.getProgramMetadata(MetadataKeys::routing).getString());
        if (routingBox.getText() != text)
            routingBox.setText(text, juce::dontSendNotification);
        noteRoutingBoxShown();
    }
    if (processor.getTotalNumOutputChannels() < 2 && routingBox.getSelectedId() != 1)
    {
        routingBox.setSelectedId(1, juce::dontSendNotification);
        noteRoutingBoxShown();
    }

    const bool severalPresets = banks.getNumBanks() > 0 && banks.getCurrentBank().getNumPrograms() > 1;
    previousPresetButton.setEnabled(severalPresets);
    nextPresetButton.setEnabled(severalPresets);
    if (routingLockButton.getToggleState() != locked)
        routingLockButton.setToggleState(locked, juce::dontSendNotification);

    pedalsView.tick(false);
    ampView.tick(false);
    cabinetView.tick(false);
    footer.tick(false);

    if (auto* helper = getResizeHelper())
    {
        const double scale = helper->getScaleFactor();
        if (processor.getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble() != scale)
            processor.setSessionMetadata(MetadataKeys::guiScalingFactor, Pyrix::Variant(scale));
    }

    if (isStandaloneWithPlayHead())
    {
        double tempo = 120.0;
        if (auto position = audioApplication->getPlayHead()->getPosition())
            if (auto bpm = position->getBpm())
                tempo = *bpm;
        if (tempo != lastShownTempo)
        {
            tempoBox.setText(juce::String(tempo, 1), juce::dontSendNotification);
            lastShownTempo = tempo;
        }
    }

    pollUserManualOpener();
}

// ---- Preset box -------------------------------------------------------------------------------

void VDKSonavelXQAudioApplicationEditor::refreshPresetBox(bool nameOnly)
{
    if (presetBoxChangePending())
        return;
    auto& banks = processor.getProgramBankAggregator();
    if (banks.getNumBanks() == 0)
        return;
    auto& currentBank = banks.getCurrentBank();
    const Pyrix::Program* current = currentBank.getCurrentProgram();
    if (nameOnly)
    {
        if (current != nullptr)
        {
            const int id = presetMenuId(banks.getCurrentBankIndex(), currentBank.getCurrentProgramIndex());
            const auto name = toJuceString(current->getName());
            if (id != 0 && presetBox.getItemText(presetBox.indexOfItemId(id)) == name)
                presetBox.setSelectedId(id, juce::dontSendNotification);
            else if (presetBox.getText() != name)
                presetBox.setText(name, juce::dontSendNotification);
        }
        notePresetBoxShown();
        return;
    }

    const bool bankReadOnly = currentBank.isReadOnly();
    const bool presetModified = current != nullptr && current->isModified();
    const bool presetReadOnly = current == nullptr || current->isReadOnly();

    presetBox.clear(juce::dontSendNotification);
    presetMenuEntries.assign(static_cast<size_t>(firstSaveIntoBankId), {});
    for (int c = commandNewPreset; c <= commandSaveIntoNewBank; ++c)
        presetMenuEntries[static_cast<size_t>(c)] = {PresetMenuEntry::commandItem, c, -1, -1};
    for (int i = 0; i < banks.getNumBanks(); ++i)
        presetMenuEntries.push_back({PresetMenuEntry::saveIntoBankItem, 0, i, -1});
    firstProgramId = static_cast<int>(presetMenuEntries.size());

    auto* root = presetBox.getRootMenu();
    root->addSectionHeader("Load");
    for (int i = 0; i < banks.getNumBanks(); ++i)
    {
        const auto& bank = banks.getBank(i);
        juce::PopupMenu bankMenu;
        bool holdsTicked = false;
        for (int j = 0; j < bank.getNumPrograms(); ++j)
        {
            const int id = static_cast<int>(presetMenuEntries.size());
            presetMenuEntries.push_back({PresetMenuEntry::programItem, 0, i, j});
            const bool ticked = i == banks.getCurrentBankIndex() && j == currentBank.getCurrentProgramIndex();
            holdsTicked = holdsTicked || ticked;
            bankMenu.addItem(id, toJuceString(bank.getProgram(j)->getName()), true, ticked);
            if ((j + 1) % programsPerColumn == 0 && j + 1 < bank.getNumPrograms())
                bankMenu.addColumnBreak();
        }
        root->addSubMenu(toJuceString(bank.getName()), bankMenu, true, juce::Image(), holdsTicked, 0);
    }
    root->addSeparator();

    juce::PopupMenu bankCommands;
    bankCommands.addItem(commandRenameBank, "Rename", !bankReadOnly);
    bankCommands.addItem(commandDeleteBank, "Delete", !bankReadOnly && banks.getNumBanks() > 1);

    juce::PopupMenu saveIntoBank;
    fillSaveIntoBankMenu(saveIntoBank);
    bool saveIntoBankHasItems = false;
    for (juce::PopupMenu::MenuItemIterator it(saveIntoBank, false); it.next();)
        saveIntoBankHasItems = saveIntoBankHasItems || !it.getItem().isSeparator;

    juce::PopupMenu presetCommands;
    presetCommands.addItem(commandRenamePreset, "Rename", !presetReadOnly);
    presetCommands.addItem(commandRevertPreset, "Revert", presetModified);
    presetCommands.addItem(commandSavePreset, "Save", !presetReadOnly && presetModified);
    presetCommands.addSubMenu("Save into Bank", saveIntoBank, saveIntoBankHasItems);
    presetCommands.addItem(commandDeletePreset, "Delete", !presetReadOnly && currentBank.getNumPrograms() > 1);
    presetCommands.addSeparator();
    presetCommands.addItem(commandCopyPreset, "Copy", true);
    presetCommands.addItem(commandPastePreset, "Paste", PresetBankCommands::getPresetClipboard() != nullptr);

    root->addSectionHeader("Edit");
    root->addSubMenu("Current preset", presetCommands, true);
    root->addSubMenu("Current bank", bankCommands, true);
    root->addSeparator();
    root->addSectionHeader("Create");
    root->addItem(commandNewPreset, "New Preset", !bankReadOnly);
    root->addItem(commandNewBank, "New Bank", true);

    presetBox.setSelectedId(presetMenuId(banks.getCurrentBankIndex(), currentBank.getCurrentProgramIndex()),
                            juce::dontSendNotification);
    notePresetBoxShown();
}

void VDKSonavelXQAudioApplicationEditor::fillSaveIntoBankMenu(juce::PopupMenu& menu)
{
    auto& banks = processor.getProgramBankAggregator();
    const auto& currentName = banks.getCurrentBank().getName();
    for (int i = 0; i < banks.getNumBanks(); ++i)
    {
        const auto& bank = banks.getBank(i);
        if (bank.isReadOnly() || bank.getName() == currentName)
            continue;
        menu.addItem(firstSaveIntoBankId + i, toJuceString(bank.getName()), true, false);
    }
    menu.addSeparator();
    menu.addItem(commandSaveIntoNewBank, "New Bank...", true, false);
}

VDKSonavelXQAudioApplicationEditor::PresetMenuEntry
VDKSonavelXQAudioApplicationEditor::presetMenuEntry(int itemId) const
{
    if (itemId <= 0 || itemId >= static_cast<int>(presetMenuEntries.size()))
        return {};
    return presetMenuEntries[static_cast<size_t>(itemId)];
}

int VDKSonavelXQAudioApplicationEditor::presetMenuId(int bank, int program) const
{
    for (size_t id = static_cast<size_t>(firstProgramId); id < presetMenuEntries.size(); ++id)
    {
        const auto& entry = presetMenuEntries[id];
        if (entry.bank == bank && entry.program == program)
            return static_cast<int>(id);
        if (entry.bank > bank)
            break;
    }
    return 0;
}

void VDKSonavelXQAudioApplicationEditor::fillPresetMidiLearnRequest(MidiLearnRequest& request)
{
    auto& banks = processor.getProgramBankAggregator();
    if (banks.getNumBanks() == 0)
        return;
    const auto& bank = banks.getCurrentBank();
    Pyrix::Array<Pyrix::NamedVariant> members;
    members.add(Pyrix::NamedVariant(Pyrix::String("Bank"), Pyrix::Variant(bank.getName())));
    const auto* program = bank.getCurrentProgram();
    members.add(Pyrix::NamedVariant(Pyrix::String("Preset"),
                                    Pyrix::Variant(program != nullptr ? program->getName() : Pyrix::String())));
    request.target.data = Pyrix::Variant(members);
}

void VDKSonavelXQAudioApplicationEditor::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &presetBox)
    {
        const int id = presetBox.getSelectedId();
        presetBoxShownId = id;
        const auto entry = presetMenuEntry(id);
        switch (entry.kind)
        {
            case PresetMenuEntry::commandItem:
                runPresetCommand(entry.command);
                break;
            case PresetMenuEntry::saveIntoBankItem:
                runPresetCommand(-1 - entry.bank);
                break;
            case PresetMenuEntry::programItem:
                selectPresetFromMenu(entry.bank, entry.program);
                break;
            case PresetMenuEntry::none:
                break;
        }
        refreshPresetBox(true);
    }
    else if (box == &routingBox)
    {
        noteRoutingBoxShown();
        processor.setProgramMetadataUndoable(MetadataKeys::routing,
                                             Pyrix::Variant(fromJuceString(routingBox.getText())));
    }
}

void VDKSonavelXQAudioApplicationEditor::runPresetCommand(int command)
{
    if (command < 0)
    {
        commands.showSavePresetIntoBankDialog(-1 - command);
        return;
    }
    switch (command)
    {
        case commandNewPreset:
            commands.showCreatePresetDialog();
            break;
        case commandRevertPreset:
            commands.revertCurrentPreset();
            break;
        case commandRenamePreset:
            commands.showRenamePresetDialog();
            break;
        case commandSavePreset:
            commands.saveCurrentPreset();
            break;
        case commandDeletePreset:
            commands.showRemovePresetDialog();
            break;
        case commandCopyPreset:
            commands.copyCurrentPreset();
            break;
        case commandPastePreset:
            commands.pastePreset();
            break;
        case commandNewBank:
        case commandSaveIntoNewBank:
            commands.showCreateBankDialog();
            break;
        case commandRenameBank:
            commands.showRenameBankDialog();
            break;
        case commandDeleteBank:
            commands.showRemoveBankDialog();
            break;
        default:
            break;
    }
}

void VDKSonavelXQAudioApplicationEditor::confirmDiscardPresetChanges(const Pyrix::Program* preset,
                                                                     std::function<void()> onContinue,
                                                                     std::function<void()> onCancel)
{
    if (preset == nullptr)
    {
        if (onContinue)
            onContinue();
        return;
    }
    commands.confirmDiscardPresetChanges(*preset, std::move(onContinue), std::move(onCancel));
}

void VDKSonavelXQAudioApplicationEditor::selectPresetFromMenu(int bank, int program)
{
    auto& banks = processor.getProgramBankAggregator();
    if (bank < 0 || bank >= banks.getNumBanks() || program < 0 || program >= banks.getBank(bank).getNumPrograms())
        return;
    const Pyrix::Program* current = banks.getCurrentBank().getCurrentProgram();
    const int currentIndex = banks.getCurrentBank().getCurrentProgramIndex();
    juce::Component::SafePointer<VDKSonavelXQAudioApplicationEditor> self(this);
    auto* application = audioApplication;
    const Pyrix::String currentName = current != nullptr ? current->getName() : Pyrix::String();
    confirmDiscardPresetChanges(
        current,
        [self, application, bank, program, currentIndex, currentName] {
            auto& aggregator = application->getProgramBankAggregator();
            auto* leaving = aggregator.getCurrentBank().getCurrentProgram();
            // The bank list may have changed while the question was open.
            if (leaving == nullptr || leaving->getName() != currentName || bank >= aggregator.getNumBanks() ||
                program >= aggregator.getBank(bank).getNumPrograms())
                return;
            const bool stateOnly = leaving->isStored();
            const Pyrix::String leavingBank = leaving->getBankName();
            if (!stateOnly)
                leaving->revertToDefaults(true);
            // Force re-applies a preset that was left unmodified; a state-only
            // one is not re-applied when chosen in its own place.
            const bool force = !stateOnly && !leaving->isModified();
            application->setCurrentBank(bank);
            application->selectProgram(program, force);
            if (stateOnly && currentIndex >= 0)
            {
                const int owner = aggregator.indexOfBank(leavingBank);
                if (owner >= 0 && currentIndex < aggregator.getBank(owner).getNumPrograms() &&
                    !(owner == aggregator.getCurrentBankIndex() &&
                      currentIndex == aggregator.getBank(owner).getCurrentProgramIndex()))
                    aggregator.getBank(owner).removeProgram(currentIndex);
            }
            if (self != nullptr)
                self->refreshPresetBox(true);
        },
        [self] {
            if (self != nullptr)
                self->refreshPresetBox(true);
        });
}

void VDKSonavelXQAudioApplicationEditor::stepPreset(int direction)
{
    auto& banks = processor.getProgramBankAggregator();
    if (banks.getNumBanks() == 0)
        return;
    auto& bank = banks.getCurrentBank();
    const int n = bank.getNumPrograms();
    const int c = bank.getCurrentProgramIndex();
    if (n == 0)
        return;
    const int target = direction < 0 ? (c < 1 ? n : c) - 1 : (c < n - 1 ? c + 1 : 0);
    const Pyrix::Program* current = bank.getCurrentProgram();
    const Pyrix::Program* targetProgram = bank.getProgram(target);
    const bool repaintCabinet = cabinetSet(current) != cabinetSet(targetProgram);

    juce::Component::SafePointer<VDKSonavelXQAudioApplicationEditor> self(this);
    auto* application = audioApplication;
    const Pyrix::String currentName = current != nullptr ? current->getName() : Pyrix::String();
    const int bankIndex = banks.getCurrentBankIndex();
    confirmDiscardPresetChanges(current,
                                [self, application, target, c, currentName, bankIndex] {
                                    auto& aggregator = application->getProgramBankAggregator();
                                    if (aggregator.getCurrentBankIndex() != bankIndex)
                                        return;
                                    auto& currentBank = aggregator.getCurrentBank();
                                    auto* leaving = currentBank.getCurrentProgram();
                                    if (leaving == nullptr || leaving->getName() != currentName ||
                                        target >= currentBank.getNumPrograms())
                                        return;
                                    const bool stateOnly = leaving->isStored();
                                    if (!stateOnly)
                                        leaving->revertToDefaults(true);
                                    application->selectProgram(target, false);
                                    if (stateOnly && c != target && c < currentBank.getNumPrograms())
                                        currentBank.removeProgram(c);
                                    if (self != nullptr)
                                        self->refreshPresetBox(true);
                                },
                                {});
    if (repaintCabinet)
        cabinetView.repaint();
}

// ---- Header actions ---------------------------------------------------------------------------

void VDKSonavelXQAudioApplicationEditor::buttonClicked(juce::Button* button)
{
    if (button == &previousPresetButton)
        stepPreset(-1);
    else if (button == &nextPresetButton)
        stepPreset(1);
    else if (button == &userManualButton)
        openUserManual();
    else if (button == &routingLockButton)
    {
        if (routingLockButton.getToggleState())
            processor.setSessionMetadata(MetadataKeys::routingLocked,
                                         processor.getProgramMetadata(MetadataKeys::routing));
        else
        {
            const Pyrix::Variant lockedValue = processor.getSessionMetadata(MetadataKeys::routingLocked);
            processor.setSessionMetadata(MetadataKeys::routingLocked, Pyrix::Variant());
            processor.setProgramMetadataUndoable(MetadataKeys::routing, lockedValue);
        }
    }
}

void VDKSonavelXQAudioApplicationEditor::cycleInterfaceScale()
{
    auto* helper = getResizeHelper();
    const double s = helper != nullptr ? helper->getScaleFactor() : 1.0;
    const double factor = s < 0.74 ? 0.75 : (s < 0.99 ? 1.0 : 0.5);
    setSize(static_cast<int>(designWidth * factor), static_cast<int>(designHeight * factor));
    // The window around the editor (the standalone window, a host's) takes
    // the new size a moment later; what is painted before that falls outside
    // the old window and is lost, and the area it newly shows could stay
    // blank until something else repaints. Once the window has grown, the
    // whole of it is painted again.
    juce::Component::SafePointer<juce::Component> self(this);
    juce::Timer::callAfterDelay(200, [self] {
        if (self != nullptr)
            self->getTopLevelComponent()->repaint();
    });
}

void VDKSonavelXQAudioApplicationEditor::tapTempoClicked()
{
    static Pyrix::TapTempoDetector detector(3, 3000, 2.0, 960.0);
    if (detector.tapNow())
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(detector.getBpm()));
}

void VDKSonavelXQAudioApplicationEditor::tempoTextChanged()
{
    const auto text = tempoBox.getText();
    const auto utf8 = text.toStdString();
    if (Pyrix::isDoubleText(utf8.c_str(), static_cast<int32_t>(utf8.size())))
    {
        const double bpm = juce::jlimit(2.0, 960.0, Pyrix::parseDouble(utf8.c_str()));
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(bpm));
    }
    else
    {
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(120.0));
        tempoBox.setText("120.0", juce::dontSendNotification);
    }
}

void VDKSonavelXQAudioApplicationEditor::routingBoxClicked()
{
    const bool stereoOutput = processor.getTotalNumOutputChannels() > 1;
    routingBox.setItemEnabled(2, stereoOutput);
    routingBox.setItemEnabled(3, stereoOutput);
    if (!stereoOutput)
    {
        routingBox.setSelectedItemIndex(0, juce::dontSendNotification);
        noteRoutingBoxShown();
        return;
    }
    const auto routing = toJuceString(processor.getProgramMetadata(MetadataKeys::routing).getString());
    for (int i = 0; i < routingBox.getNumItems(); ++i)
        if (routingBox.getItemText(i) == routing && routingBox.getSelectedItemIndex() != i)
        {
            routingBox.setSelectedItemIndex(i, juce::sendNotificationAsync);
            break;
        }
}

void VDKSonavelXQAudioApplicationEditor::showMessage(const juce::String& title, const juce::String& message)
{
    lastMessage = message;
    // An alert window needs a display (an editor drawn off screen has none).
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

void VDKSonavelXQAudioApplicationEditor::openUserManual()
{
    const auto& descriptor = dynamic_cast<const PluginProperties*>(&processor.getDescriptor());
    const auto path = descriptor != nullptr ? toJuceString(descriptor->getUserGuideFile().getPath()) : juce::String();
    openUserGuideFile(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
}

void VDKSonavelXQAudioApplicationEditor::openUserGuideFile(const juce::File& guide)
{
    if (guide.getFullPathName().isEmpty() || !guide.existsAsFile())
    {
        showMessage("Error", "Manual not found, please reinstall the plug-in");
        return;
    }
    const auto opener = findOnPath("xdg-open");
    if (opener == juce::File())
    {
        showMessage("Error", "The user manual cannot be opened: the desktop's opener (xdg-open) is not installed.\n\n" +
                                 guide.getFullPathName());
        return;
    }
    // Without a shell: the path is one argument, whatever it holds.
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start(juce::StringArray{opener.getFullPathName(), guide.getFullPathName()}, 0))
    {
        showMessage("Error", "The user manual cannot be opened: " + opener.getFullPathName() + " did not start.\n\n" +
                                 guide.getFullPathName());
        return;
    }
    userManualOpener = std::move(child);
    userManualOpenerEnded = false;
    userManualPath = guide.getFullPathName();
}

void VDKSonavelXQAudioApplicationEditor::updateUserManualOpener()
{
    if (userManualOpener == nullptr || userManualOpenerEnded || userManualOpener->isRunning())
        return;
    userManualOpenerEnded = true;
    userManualOpenerExitCode = userManualOpener->getExitCode();
}

bool VDKSonavelXQAudioApplicationEditor::isUserManualOpenerRunning()
{
    updateUserManualOpener();
    return userManualOpener != nullptr && !userManualOpenerEnded;
}

void VDKSonavelXQAudioApplicationEditor::pollUserManualOpener()
{
    updateUserManualOpener();
    if (userManualOpener == nullptr || !userManualOpenerEnded)
        return;
    const auto exitCode = userManualOpenerExitCode;
    userManualOpener.reset();
    if (exitCode != 0)
        showMessage("Error", "The user manual cannot be opened: no application for it was found (xdg-open exit code " +
                                 juce::String(exitCode) + ").\n\n" + userManualPath);
}
