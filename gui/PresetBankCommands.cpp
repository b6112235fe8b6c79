/*
 * Answers the editor's preset and bank requests without touching a preset or a bank. The command
 * methods return at once, and the three confirmations take the accepting path: they call their
 * first continuation before returning and drop the second. The two queries report that no bank can
 * be written and that the clipboard holds nothing.
 */
#include "gui/PresetBankCommands.h"

#include "app/VDKSonavelXQAudioApplication.h"
#include "framework/juce_ext/AudioApplication.h"

struct PresetBankCommands::DialogTarget
{
};

// alive puts this object's address in a shared cell with a lifetime of its own, which lasts as
// long as its last shared owner.
PresetBankCommands::PresetBankCommands(Pyrix::juce_ext::AudioApplication& application_,
                                       VDKSonavelXQAudioApplication& product_, juce::Component& host_,
                                       RefreshPresetBox refreshPresetBox_)
    : application(application_),
      product(product_),
      host(host_),
      refreshPresetBox(std::move(refreshPresetBox_)),
      alive(std::make_shared<PresetBankCommands*>(this))
{
}

PresetBankCommands::~PresetBankCommands() = default;

void PresetBankCommands::showCreatePresetDialog() {}
void PresetBankCommands::revertCurrentPreset() {}
void PresetBankCommands::showRenamePresetDialog() {}
void PresetBankCommands::saveCurrentPreset() {}
void PresetBankCommands::showRemovePresetDialog() {}
void PresetBankCommands::copyCurrentPreset() {}
void PresetBankCommands::pastePreset() {}
void PresetBankCommands::showCreateBankDialog() {}
void PresetBankCommands::showRenameBankDialog() {}
void PresetBankCommands::showRemoveBankDialog() {}
void PresetBankCommands::showSavePresetIntoBankDialog(int) {}

void PresetBankCommands::confirmDiscardPresetChanges(const Pyrix::Program&, Continuation onContinue, Continuation)
{
    // An empty continuation is skipped. Otherwise it runs inside this call, so its effects are
    // already there when the caller goes on.
    if (onContinue)
        onContinue();
}

void PresetBankCommands::confirmDiscardUnsavedSettings(const Pyrix::Program&, Continuation onContinue, Continuation)
{
    if (onContinue)
        onContinue();
}

void PresetBankCommands::confirmPresetOverwrite(const Pyrix::String&, int, bool, Continuation onYes, Continuation)
{
    if (onYes)
        onYes();
}

bool PresetBankCommands::isWritableBank(int) const
{
    return false;
}

// Callers have to test the result, as null stands for an empty clipboard.
const Pyrix::Program* PresetBankCommands::getPresetClipboard()
{
    return nullptr;
}

void PresetBankCommands::saveNewPresetInCurrentBank(const Pyrix::String&) {}
void PresetBankCommands::saveNewPresetInBank(const Pyrix::String&, int) {}
void PresetBankCommands::renameCurrentPreset(const Pyrix::String&, const Pyrix::String&) {}
void PresetBankCommands::showErrorBox(const Pyrix::String&, Continuation) {}
