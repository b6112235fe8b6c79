#pragma once

#include "framework/MidiLearnRequest.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/editor/PresetBankCommands.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PresetBankService;
class VDKSonavelXQAudioApplication;

// The preset selector of the main editor's header (design size 1600 x 900,
// stretched over the whole editor like its views): the "PRESETS" caption,
// the preset box that shows the current preset and opens the preset and
// bank menu, and the previous and next buttons that step through the
// current bank. Its own area takes no clicks, so what lies underneath gets
// them. The menu is built when the box is clicked; its commands run through
// the bank and preset commands it owns (whose dialogs and prompts live in
// the main editor), and every switch to another preset asks the product's
// preset and bank service after the unsaved-edits question. Message thread
// only.
class PresetSelectorComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    // Items of the preset menu. The program items' identifiers start after
    // the commands and the "Save into Bank" targets and run on through every
    // program of every bank in menu order, so no two items share an
    // identifier for any number of banks and programs; the table of the
    // last built menu turns an identifier back into its bank and program.
    enum PresetMenuCommand : int
    {
        commandNewPreset = 1,
        commandRevertPreset,
        commandRenamePreset,
        commandSavePreset,
        commandDeletePreset,
        commandCopyPreset,
        commandPastePreset,
        commandNewBank,
        commandRenameBank,
        commandDeleteBank,
        commandSaveIntoNewBank,
        firstSaveIntoBankId = 16
    };

    // What a menu identifier stands for.
    struct PresetMenuEntry
    {
        enum Kind
        {
            none,
            commandItem,
            saveIntoBankItem,
            programItem
        };
        Kind kind = none;
        int command = 0;
        int bank = -1;
        int program = -1;
    };

    // The product outlives the selector; dialogHost (the main editor) is the
    // component the dialogs and prompts live in, and must outlive it too.
    PresetSelectorComponent(VDKSonavelXQAudioApplication& product, juce::Component& dialogHost);

    // Shows the current preset's name when the box shows another text, and
    // enables the previous and next buttons for a bank of several presets.
    void refreshFromProcessor() override;
    void layoutComponents() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    // With nameOnly, shows the current preset's name; otherwise rebuilds the
    // preset menu. Nothing while a choice in the box is not yet delivered.
    void refreshPresetBox(bool nameOnly);
    // The entry of an identifier of the last built preset menu.
    PresetMenuEntry presetMenuEntry(int itemId) const;
    // The identifier of a program in the last built menu (0 when absent).
    int presetMenuId(int bank, int program) const;

    // Previous (-1) or next (+1) preset of the current bank, wrapping.
    void stepPreset(int direction);
    // Loads program p of bank b after the unsaved-edits question.
    void selectPresetFromMenu(int bank, int program);

    // What every preset switch passes through: the questions about a
    // state-only preset and about unsaved edits (save, discard, cancel).
    void confirmDiscardPresetChanges(const Pyrix::Program* preset, std::function<void()> onContinue,
                                     std::function<void()> onCancel);

    // Runs when a step goes between a preset with a cabinet and one without
    // (the main editor repaints its cabinet view).
    std::function<void()> onCabinetChange;

    ComboBoxWithClickCallback presetBox;
    IconButton previousPresetButton;
    IconButton nextPresetButton;
    AutoResizableLabel presetsLabel;
    MidiConfigurableControl::LearnRequestHook presetLearnRequestFiller;

private:
    // Fills the learn request of the preset box with the current bank's
    // and preset's names.
    void fillPresetMidiLearnRequest(MidiLearnRequest& request);
    void fillSaveIntoBankMenu(juce::PopupMenu& menu);
    void runPresetCommand(int command);
    // The identifier last set or delivered: a box whose selected id differs
    // holds a choice whose change message is still queued.
    bool presetBoxChangePending() const;
    void notePresetBoxShown() { presetBoxShownId = presetBox.getSelectedId(); }

    PresetBankService& service;
    // The bank and preset commands, their dialogs (it holds the one active
    // dialog window) and the prompts.
    PresetBankCommands commands;
    std::vector<PresetMenuEntry> presetMenuEntries;
    int firstProgramId = firstSaveIntoBankId;
    int presetBoxShownId = 0;
};
