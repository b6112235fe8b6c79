/*
 * Shows the processor's current preset in a combo box, builds the preset and bank menu behind it,
 * and turns menu choices and button clicks into commands or preset switches. A click on the box
 * rebuilds the menu together with a table indexed by item identifier; the choice returns through
 * comboBoxChanged, which looks it up there and either runs a command or starts a switch. Menu
 * choices and button steps both pass through confirmDiscardPresetChanges, so the switch may run at
 * once or only after the user's answer. presetBoxShownId ties this together: code that sets the
 * box's selection must record it there, or later refreshes are held back as if the user had just
 * chosen something.
 */
#include "gui/editor/PresetSelectorComponent.h"

#include "app/HostParameters.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "app/presets/PresetBankService.h"
#include "framework/MidiCommandId.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"
#include "gui/widgets/MenuItemStateProvider.h"

namespace
{
using Pyrix::juce_ext::toJuceString;

constexpr int designWidth = 1600;
constexpr int designHeight = 900;
constexpr int programsPerColumn = 20;

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

MidiLearnTarget commandTarget(int command)
{
    MidiLearnTarget target;
    target.target = command;
    return target;
}

// True when either cabinet parameter is at least 0.5. A null program counts as having no cabinet,
// so callers need no check of their own.
bool cabinetSet(const Pyrix::Program* program)
{
    return program != nullptr && (program->getParameterValue(HostParameters::cabModel) >= 0.5f ||
                                  program->getParameterValue(HostParameters::cab2Model) >= 0.5f);
}
}

PresetSelectorComponent::PresetSelectorComponent(VDKSonavelXQAudioApplication& product, juce::Component& dialogHost)
    : Pyrix::juce_ext::AudioApplicationEditor(product, "Preset Selector"), presetBox({}),
      previousPresetButton(commons("IconPrev.png"), 0.75f, {}), nextPresetButton(commons("IconNext.png"), 0.75f, {}),
      presetsLabel({}, "PRESETS"), service(product.getPresetBankService()),
      commands(product, product, dialogHost, [this](bool nameOnly) { refreshPresetBox(nameOnly); })
{
    // Kept as a member because the preset box is handed its address further down, not a copy.
    presetLearnRequestFiller = [this](MidiLearnRequest& request) { fillPresetMidiLearnRequest(request); };
    // Only the controls take clicks: the views underneath get the rest.
    setInterceptsMouseClicks(false, true);

    // The click callback goes through a SafePointer, which turns null when this component is
    // deleted, so a late call does nothing.
    juce::Component::SafePointer<PresetSelectorComponent> self(this);
    presetBox.clickCallback = [self] {
        if (self != nullptr)
            self->refreshPresetBox(false);
    };

    addControl(presetBox, -1);
    addControl(nextPresetButton, -1);
    addControl(previousPresetButton, -1);
    addAndMakeVisible(presetsLabel);

    const juce::Font captionFont = juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(12.0f);
    presetsLabel.setText(presetsLabel.getText(), juce::dontSendNotification);
    presetsLabel.setFontWithHeightRatio(captionFont, 0.45f);
    presetsLabel.setJustificationType(juce::Justification::centred);
    // A scale of 1.0 keeps the label from squeezing the caption horizontally when space is short.
    presetsLabel.setMinimumHorizontalScale(1.0f);
    presetsLabel.setAccessible(false);

    auto* learnListener = static_cast<MidiLearnListener*>(&processor);
    for (MidiConfigurableControl* control :
         std::initializer_list<MidiConfigurableControl*>{&nextPresetButton, &previousPresetButton, &presetBox})
        control->setMenuStateProvider(&getCommandMidiLearnMenuState());
    nextPresetButton.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetNext));
    previousPresetButton.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetPrevious));
    presetBox.configureMidiLearn(learnListener, commandTarget(MidiCommandPresetUserSelected),
                                 &presetLearnRequestFiller);

    for (auto [button, tip] : {std::pair<juce::Button*, const char*>{&previousPresetButton, "Previous Preset"},
                               std::pair<juce::Button*, const char*>{&nextPresetButton, "Next Preset"}})
    {
        // The buttons show only icons, so the title gives screen readers a name and the tooltip
        // gives one to mouse users.
        button->setTooltip(tip);
        button->setTitle(tip);
    }

    // No menu has been built at this point, so presetMenuId returns 0 and the name is set as plain
    // text. The items appear with the first click on the box.
    refreshPresetBox(true);
    setDesignSize(designWidth, designHeight);
}

// ---- Refresh and layout ----------------------------------------------------------------------

void PresetSelectorComponent::refreshFromProcessor()
{
    auto& banks = processor.getProgramBankAggregator();
    const Pyrix::Program* current = banks.getNumBanks() > 0 ? banks.getCurrentBank().getCurrentProgram() : nullptr;
    // Comparing the text first skips the refresh when the name is already shown. Without a current
    // preset the box keeps its last text.
    if (current != nullptr && presetBox.getText() != toJuceString(current->getName()))
        refreshPresetBox(true);

    const bool severalPresets = banks.getNumBanks() > 0 && banks.getCurrentBank().getNumPrograms() > 1;
    previousPresetButton.setEnabled(severalPresets);
    nextPresetButton.setEnabled(severalPresets);
}

void PresetSelectorComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    // Integer division gives 266, so the caption and the box get x = 290 and the buttons lie 198
    // to either side, at 92 and 488.
    constexpr int grid = designWidth / 6;
    struct Placement
    {
        juce::Component* component;
        int width, height, x, y;
    };
    const Placement placements[] = {
        {&presetsLabel, 348, 36, grid + 24, 20},
        {&presetBox, 348, 36, grid + 24, 54},
        {&previousPresetButton, 36, 36, grid + 24 - 198, 54},
        {&nextPresetButton, 36, 36, grid + 24 + 198, 54},
    };
    for (const auto& p : placements)
    {
        p.component->setSize(p.width, p.height);
        helper->placeComponent(p.component, p.x, p.y);
    }
}

// JUCE delivers a combo box change asynchronously. Between the user's choice and comboBoxChanged
// the selected identifier already differs from the recorded one, and that difference is what this
// tests.
bool PresetSelectorComponent::presetBoxChangePending() const
{
    return presetBox.getSelectedId() != presetBoxShownId;
}

// ---- Preset box -------------------------------------------------------------------------------

void PresetSelectorComponent::refreshPresetBox(bool nameOnly)
{
    // A refresh now would overwrite the selected identifier before comboBoxChanged has read it,
    // and the user's choice would be lost.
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
            // Selecting by identifier keeps presets of equal name apart: with "Lead" in two banks,
            // setText would select the first item of that text. The item's text is checked as
            // well, because the last built menu may be older than the banks, for example after a
            // rename; the name is then set as text.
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
    // A missing current preset counts as read-only, which disables Rename, Save and Delete without
    // further null checks.
    const bool presetReadOnly = current == nullptr || current->isReadOnly();

    presetBox.clear(juce::dontSendNotification);
    // The table's index is the item identifier. Slot 0 and the unused identifiers 12 to 15 stay at
    // kind none, so they resolve to nothing.
    presetMenuEntries.assign(static_cast<size_t>(firstSaveIntoBankId), {});
    // Relies on the command values running without a gap from commandNewPreset to
    // commandSaveIntoNewBank and staying below firstSaveIntoBankId. A command added outside that
    // range would get no entry, and choosing it would do nothing.
    for (int c = commandNewPreset; c <= commandSaveIntoNewBank; ++c)
        presetMenuEntries[static_cast<size_t>(c)] = {PresetMenuEntry::commandItem, c, -1, -1};
    // Each bank gets an entry, even one the "Save into Bank" menu leaves out, so that identifier
    // firstSaveIntoBankId + i belongs to bank i.
    for (int i = 0; i < banks.getNumBanks(); ++i)
        presetMenuEntries.push_back({PresetMenuEntry::saveIntoBankItem, 0, i, -1});
    // With three banks the save targets take 16 to 18 and the first program gets 19.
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
            // Read before the entry is added, so the identifier equals the index the entry is
            // about to take.
            const int id = static_cast<int>(presetMenuEntries.size());
            presetMenuEntries.push_back({PresetMenuEntry::programItem, 0, i, j});
            const bool ticked = i == banks.getCurrentBankIndex() && j == currentBank.getCurrentProgramIndex();
            holdsTicked = holdsTicked || ticked;
            bankMenu.addItem(id, toJuceString(bank.getProgram(j)->getName()), true, ticked);
            // Breaks after every 20th program except when it is the last, which would leave an
            // empty column: 40 programs give one break, 41 give two.
            if ((j + 1) % programsPerColumn == 0 && j + 1 < bank.getNumPrograms())
                bankMenu.addColumnBreak();
        }
        // The bank holding the current preset is ticked too. The result identifier 0 means the
        // bank's own line cannot be chosen, only the programs inside it.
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
    presetCommands.addItem(commandPastePreset, "Paste", PresetBankService::getPresetClipboard() != nullptr);

    root->addSectionHeader("Edit");
    root->addSubMenu("Current preset", presetCommands, true);
    root->addSubMenu("Current bank", bankCommands, true);
    root->addSeparator();
    root->addSectionHeader("Create");
    root->addItem(commandNewPreset, "New Preset", !bankReadOnly);
    root->addItem(commandNewBank, "New Bank", true);

    // Clearing the box dropped its selection. It is restored without a notification, so that a
    // rebuild does not come back through comboBoxChanged as a choice.
    presetBox.setSelectedId(presetMenuId(banks.getCurrentBankIndex(), currentBank.getCurrentProgramIndex()),
                            juce::dontSendNotification);
    notePresetBoxShown();
}

void PresetSelectorComponent::fillSaveIntoBankMenu(juce::PopupMenu& menu)
{
    auto& banks = processor.getProgramBankAggregator();
    const auto& currentName = banks.getCurrentBank().getName();
    for (int i = 0; i < banks.getNumBanks(); ++i)
    {
        const auto& bank = banks.getBank(i);
        if (bank.isReadOnly() || bank.getName() == currentName)
            continue;
        // The identifier uses the bank's index, not its position in this menu. If bank 0 is
        // skipped, bank 1 still gets 17, matching the table.
        menu.addItem(firstSaveIntoBankId + i, toJuceString(bank.getName()), true, false);
    }
    menu.addSeparator();
    menu.addItem(commandSaveIntoNewBank, "New Bank...", true, false);
}

PresetSelectorComponent::PresetMenuEntry PresetSelectorComponent::presetMenuEntry(int itemId) const
{
    // JUCE reports 0 when nothing is selected. That and identifiers beyond the table give a
    // default entry of kind none, which comboBoxChanged ignores.
    if (itemId <= 0 || itemId >= static_cast<int>(presetMenuEntries.size()))
        return {};
    return presetMenuEntries[static_cast<size_t>(itemId)];
}

int PresetSelectorComponent::presetMenuId(int bank, int program) const
{
    // Starts behind the save targets, whose program is -1 and which would otherwise match a search
    // for program -1. Before the first build the table is empty and the result is 0.
    for (size_t id = static_cast<size_t>(firstProgramId); id < presetMenuEntries.size(); ++id)
    {
        const auto& entry = presetMenuEntries[id];
        if (entry.bank == bank && entry.program == program)
            return static_cast<int>(id);
        // Program entries are stored in ascending bank order, so once a higher bank appears the
        // program cannot follow.
        if (entry.bank > bank)
            break;
    }
    return 0;
}

// Describes the preset by the names of its bank and itself rather than by indices. With no current
// preset the name is an empty string; with no banks the request is left as it came.
void PresetSelectorComponent::fillPresetMidiLearnRequest(MidiLearnRequest& request)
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

void PresetSelectorComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &presetBox)
        return;
    const int id = presetBox.getSelectedId();
    // Recorded before the choice is acted on, because the commands refresh the box themselves and
    // would be turned away while the choice still counted as pending.
    presetBoxShownId = id;
    const auto entry = presetMenuEntry(id);
    switch (entry.kind)
    {
        case PresetMenuEntry::commandItem:
            runPresetCommand(entry.command);
            break;
        case PresetMenuEntry::saveIntoBankItem:
            // Save targets travel as negative numbers so they cannot collide with the positive
            // command values: bank 0 becomes -1 and bank 2 becomes -3, which runPresetCommand
            // turns back with -1 - (-3) = 2.
            runPresetCommand(-1 - entry.bank);
            break;
        case PresetMenuEntry::programItem:
            selectPresetFromMenu(entry.bank, entry.program);
            break;
        case PresetMenuEntry::none:
            break;
    }
    // The box now shows the text of the chosen item, such as "Rename". This puts the current
    // preset's name back, also while a dialog or prompt is still waiting for its answer.
    refreshPresetBox(true);
}

void PresetSelectorComponent::runPresetCommand(int command)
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

// ---- Switching presets ------------------------------------------------------------------------

void PresetSelectorComponent::confirmDiscardPresetChanges(const Pyrix::Program* preset,
                                                          std::function<void()> onContinue,
                                                          std::function<void()> onCancel)
{
    // With no preset there are no edits to lose, so the switch goes ahead without a question.
    if (preset == nullptr)
    {
        if (onContinue)
            onContinue();
        return;
    }
    commands.confirmDiscardPresetChanges(*preset, std::move(onContinue), std::move(onCancel));
}

void PresetSelectorComponent::selectPresetFromMenu(int bank, int program)
{
    auto& banks = processor.getProgramBankAggregator();
    // The indices come from the last built menu, and the banks may have changed since, so they are
    // checked before getBank and the switch use them.
    if (bank < 0 || bank >= banks.getNumBanks() || program < 0 || program >= banks.getBank(bank).getNumPrograms())
        return;
    const Pyrix::Program* current = banks.getCurrentBank().getCurrentProgram();
    const int currentIndex = banks.getCurrentBank().getCurrentProgramIndex();
    juce::Component::SafePointer<PresetSelectorComponent> self(this);
    auto* presets = &service;
    // The answer may come much later, so the callbacks hold the name and index of the preset being
    // left instead of a pointer to it.
    const Pyrix::String currentName = current != nullptr ? current->getName() : Pyrix::String();
    auto showName = [self] {
        if (self != nullptr)
            self->refreshPresetBox(true);
    };
    confirmDiscardPresetChanges(
        current,
        [presets, bank, program, currentName, currentIndex, showName] {
            if (presets->switchToPreset(bank, program, currentName, currentIndex))
                showName();
        },
        showName);
}

void PresetSelectorComponent::stepPreset(int direction)
{
    auto& banks = processor.getProgramBankAggregator();
    if (banks.getNumBanks() == 0)
        return;
    auto& bank = banks.getCurrentBank();
    const int n = bank.getNumPrograms();
    const int c = bank.getCurrentProgramIndex();
    if (n == 0)
        return;
    // Wraps at both ends. With five presets, previous from 0 gives (5 - 1) = 4 and next from 4
    // gives 0. An index of -1 leads to the last preset going back and to the first going forward.
    const int target = direction < 0 ? (c < 1 ? n : c) - 1 : (c < n - 1 ? c + 1 : 0);
    const Pyrix::Program* current = bank.getCurrentProgram();
    const Pyrix::Program* targetProgram = bank.getProgram(target);
    const bool repaintCabinet = cabinetSet(current) != cabinetSet(targetProgram);

    juce::Component::SafePointer<PresetSelectorComponent> self(this);
    auto* presets = &service;
    const Pyrix::String currentName = current != nullptr ? current->getName() : Pyrix::String();
    const int bankIndex = banks.getCurrentBankIndex();
    confirmDiscardPresetChanges(current,
                                [self, presets, bankIndex, target, currentName, c] {
                                    // The step needs only the service, which belongs to the
                                    // longer-lived product. The component is tested afterwards,
                                    // since only the refresh touches it. A cancelled step needs no
                                    // callback, because the box never left the current name.
                                    if (presets->stepToPreset(bankIndex, target, currentName, c) && self != nullptr)
                                        self->refreshPresetBox(true);
                                },
                                {});
    if (repaintCabinet && onCabinetChange)
        onCabinetChange();
}

void PresetSelectorComponent::buttonClicked(juce::Button* button)
{
    if (button == &previousPresetButton)
        stepPreset(-1);
    else if (button == &nextPresetButton)
        stepPreset(1);
}
