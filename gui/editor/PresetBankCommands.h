#pragma once

#include "app/presets/PresetWriteResult.h"
#include "core/String.h"
#include "framework/Program.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetBankService;
class VDKSonavelXQAudioApplication;

namespace Pyrix
{
class Result;
namespace juce_ext
{
class AudioApplication;
}
}

// The preset and bank commands of the main editor, their dialogs, what
// happens when the dialogs are answered, and the editor's confirmation
// prompts. The editor owns one and forwards its menu commands and its preset
// switches to it.
//
// - Every dialog and prompt is asynchronous: a command returns at once and
//   the answer arrives later on the message thread. An answer whose window
//   was replaced meanwhile, or whose editor is gone, does nothing.
// - There is one dialog window at a time (the active dialog): opening a
//   dialog deletes the window held before. An answered window is hidden and
//   stays until the next dialog replaces it or this object goes.
// - Every operation on the presets and banks is the product's preset and
//   bank service's (PresetBankService): it reads the bank's file again
//   right before it changes it and writes the whole bank back (several
//   instances share the banks folder), refuses what may not change and says
//   why. This class asks, confirms and tells the user what came of it.
// - Read-only banks (the factory banks) never receive a preset: storing into
//   one offers a writable bank instead, or says why there is none.
//
// Message thread only.
class PresetBankCommands
{
public:
    using Continuation = std::function<void()>;
    // Shows the current preset's name again (true) or rebuilds the whole
    // preset menu (false).
    using RefreshPresetBox = std::function<void(bool nameOnly)>;

    // The application and the product (the same processor) are not owned:
    // the bank list is read through the application, every operation goes
    // to the product's preset and bank service. host is the component the
    // dialogs are centred on and the prompts live in (the editor); it must
    // outlive this object.
    PresetBankCommands(Pyrix::juce_ext::AudioApplication& application, VDKSonavelXQAudioApplication& product,
                       juce::Component& host, RefreshPresetBox refreshPresetBox);
    ~PresetBankCommands();

    PresetBankCommands(const PresetBankCommands&) = delete;
    PresetBankCommands& operator=(const PresetBankCommands&) = delete;

    // ---- The eleven commands (return at once) ----------------------------
    // "Create preset": a new preset from the current settings. In a
    // read-only current bank the dialog also lets the user choose one of
    // the writable banks; without any, a message says why nothing can be
    // stored.
    void showCreatePresetDialog();
    // The current preset goes back to its saved values and is applied again.
    void revertCurrentPreset();
    // "Edit preset name", for a writable preset of a writable bank.
    void showRenamePresetDialog();
    // Saves the current preset in place in its bank's file. A read-only
    // preset or bank is not written; the user is told where to store it.
    void saveCurrentPreset();
    // "Remove preset", for a writable preset of a writable bank holding more
    // than one preset.
    void showRemovePresetDialog();
    // The current preset's values into the process-wide preset clipboard.
    void copyCurrentPreset();
    // The clipboard's values into the current preset (nothing when empty).
    void pastePreset();
    // "Create new Bank".
    void showCreateBankDialog();
    // "Edit bank name", for a writable current bank.
    void showRenameBankDialog();
    // "Remove bank", for a writable current bank when another bank exists.
    void showRemoveBankDialog();
    // "Set preset name": a copy of the current settings as a new preset of
    // the bank at that index (a writable bank other than the current one).
    void showSavePresetIntoBankDialog(int bankIndex);

    // ---- Prompts (return at once; empty continuations are skipped) --------
    // What every switch to another preset passes through: a preset that
    // exists only in a host's restored state is confirmed first ("Yes" /
    // "No"); then unsaved edits of the preset are handled
    // (confirmDiscardUnsavedSettings). onContinue performs the switch,
    // onCancel runs when the user keeps the current preset. Neither runs
    // when the editor is gone before the answer.
    void confirmDiscardPresetChanges(const Pyrix::Program& program, Continuation onContinue, Continuation onCancel);
    // When the preset has unsaved edits: "Save" (saves it in place, then
    // continues; a failed save keeps the current preset), "Discard" (the
    // edits are dropped, then continues) or "Cancel" (onCancel). A preset
    // that cannot be saved in place offers only "Discard" and "Cancel".
    // Without edits it continues at once.
    void confirmDiscardUnsavedSettings(const Pyrix::Program& program, Continuation onContinue, Continuation onCancel);
    // When the bank at bankIndex holds a preset of that name (ignoring
    // case), asks whether to overwrite it in the "current" or "selected"
    // bank; "Yes" runs onYes, anything else onNo. Otherwise onYes at once.
    void confirmPresetOverwrite(const Pyrix::String& name, int bankIndex, bool currentBank, Continuation onYes,
                                Continuation onNo);

    // ---- For the menu and for tests ------------------------------------------
    // The one dialog window (hidden once answered), or null.
    juce::AlertWindow* getActiveDialog() const { return activeDialog.get(); }
    // Whether a preset may be stored into the bank at that index.
    bool isWritableBank(int bankIndex) const;
    // The process-wide preset clipboard (shared by every editor of every
    // instance in the process); null before the first copy.
    static const Pyrix::Program* getPresetClipboard();

    // ---- What the answers do (also reached directly by tests) ----------------
    // Store the current settings under a new name in the current bank /
    // into the bank at that index / rename the current preset. Each reads
    // the bank's file again, refuses a name that only another instance has
    // stored, writes the file and then changes the banks in memory.
    void saveNewPresetInCurrentBank(const Pyrix::String& name);
    void saveNewPresetInBank(const Pyrix::String& name, int bankIndex);
    void renameCurrentPreset(const Pyrix::String& newName, const Pyrix::String& oldName);

    // "Error" box over the host; when reopen is given it runs once the box
    // is closed.
    void showErrorBox(const Pyrix::String& message, Continuation reopen = {});

private:
    struct DialogTarget;
    class DialogCallback;

    // Builds the active dialog (question icon, optional text field, two
    // buttons) and makes it modal with a callback holding the target.
    juce::AlertWindow& openDialog(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                                  const juce::String& fieldText, const juce::String& yesText,
                                  const juce::String& noText, std::function<void(int, const DialogTarget&)> finished,
                                  std::unique_ptr<DialogTarget> target);
    void hideDialog();
    Pyrix::String readDialogName(const juce::String& fieldName) const;

    void createPresetDialogFinished(int result, const DialogTarget& target);
    void savePresetIntoBankDialogFinished(int result, const DialogTarget& target);
    void renamePresetDialogFinished(int result, const DialogTarget& target);
    void removePresetDialogFinished(int result, const DialogTarget& target);
    void createBankDialogFinished(int result, const DialogTarget& target);
    void renameBankDialogFinished(int result, const DialogTarget& target);
    void removeBankDialogFinished(int result, const DialogTarget& target);

    // Save in place; false when nothing was written (the user was told).
    bool saveCurrentPresetInPlace();
    // A copy of the current settings as a new preset of the bank at that
    // index; reopen runs after an error box of a failed write.
    void storePresetCopy(const Pyrix::String& name, int bankIndex, const Continuation& reopen);
    // Tells the user why a preset of that name was not stored, renamed or
    // written: a refused change closes the dialog with an error box, a name
    // another instance stored closes it with that instance's box, a failed
    // write shows the error and then runs reopen, a target that is gone
    // closes it without a word. True when it was done.
    bool presetWritten(const PresetWriteResult& result, const Pyrix::String& name, const Continuation& reopen);
    // Whether the bank a bank dialog was opened for is still the current
    // one and writable.
    bool isDialogBankStillCurrent(const DialogTarget& target) const;
    // Ends a bank dialog with the result of its change: an error box that
    // reopens the dialog, or the refreshed preset box.
    void finishBankChange(const Pyrix::Result& changed, const Continuation& reopen);

    Pyrix::juce_ext::AudioApplication& application;
    PresetBankService& service;
    juce::Component& host;
    RefreshPresetBox refreshPresetBox;
    std::unique_ptr<juce::AlertWindow> activeDialog;
    // Answers of prompts and error boxes arrive through this guard: when
    // this object is gone they do nothing.
    std::shared_ptr<PresetBankCommands*> alive;
};
