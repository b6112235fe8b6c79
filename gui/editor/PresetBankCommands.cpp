/*
 * Runs the dialogs and prompts behind the preset and bank commands of the editor, leaving the
 * changes themselves to the preset bank service. A command checks that it applies, opens a text
 * dialog with a record of its target, and returns at once; the answer arrives later in a matching
 * result handler, which validates the name, may ask about overwriting, calls the service and then
 * refreshes the preset box. Failures go to an error box whose closing can open the dialog again.
 * Since answers come late, callbacks hold a weak guard on this object and look at the current bank
 * or preset again before acting.
 */
#include "gui/editor/PresetBankCommands.h"

#include "app/VDKSonavelXQAudioApplication.h"
#include "app/presets/PresetBankService.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/popups/EditorAlerts.h"

namespace
{
using Pyrix::juce_ext::fromJuceString;
using Pyrix::juce_ext::toJuceString;

// These names are the keys under which a dialog's controls are added and later read back, so the
// opening command and its result handler must use the same one.
const char* const presetNameFieldName = "PresetName";
const char* const bankNameFieldName = "BankName";
const char* const bankChoiceName = "Bank";

// Accepts an empty continuation, which std::function would otherwise answer with an exception when
// called. Prompts can therefore be given no action for one of their answers.
void run(const PresetBankCommands::Continuation& continuation)
{
    if (continuation)
        continuation();
}
}

// What a dialog keeps from the moment it opened. Banks and programs are
// kept by name, never by address: the bank list may change (a host restoring
// its state, a MIDI command) while a dialog is open, and the answer finds
// them again or does nothing.
struct PresetBankCommands::DialogTarget
{
    // Filled by the commands that act on a particular bank. The bank handlers compare it with the
    // current bank before they change anything, and removing a preset passes it to the service for
    // the same purpose.
    Pyrix::String bankName;
    Pyrix::String programName;
    // The position within the bank, recorded next to the name so that a removal can identify the
    // preset by both. -1 means the dialog was not opened for a particular preset.
    int programIndex = -1;
    int bankIndex = -1;
    // "Create preset" in a read-only bank: the dialog lists writable banks.
    bool choosesBank = false;
};

// The modal manager's callback of a dialog: runs the result handler only
// while this object and the dialog window still exist.
class PresetBankCommands::DialogCallback : public juce::ModalComponentManager::Callback
{
public:
    // Takes over the target record, so the record lives exactly as long as the callback. Handlers
    // get it by reference and must copy whatever a later prompt or error box needs.
    DialogCallback(std::weak_ptr<PresetBankCommands*> owner_, juce::AlertWindow* window_,
                   std::function<void(int, const DialogTarget&)> finished_, std::unique_ptr<DialogTarget> target_)
        : owner(std::move(owner_)), window(window_), finished(std::move(finished_)), target(std::move(target_))
    {}

    void modalStateFinished(int result) override
    {
        // The handlers read their fields from activeDialog, not from the window that was answered.
        // If openDialog has since put another dialog in place, the SafePointer is null and the
        // late answer is dropped instead of being applied to the new dialog's text.
        if (owner.expired() || window == nullptr)
            return;
        // Handlers capture a plain `this`; the expiry test just above is what makes that valid.
        // The record is dereferenced without a test, so openDialog must be given one even when it
        // holds nothing but defaults.
        finished(result, *target);
    }

private:
    std::weak_ptr<PresetBankCommands*> owner;
    juce::Component::SafePointer<juce::AlertWindow> window;
    std::function<void(int, const DialogTarget&)> finished;
    std::unique_ptr<DialogTarget> target;
};

// `alive` is a lifetime token: callbacks take weak pointers to it and ask whether it has expired.
// It has to stay the sole strong reference, because a second shared_ptr kept elsewhere would make
// a destroyed object look alive.
PresetBankCommands::PresetBankCommands(Pyrix::juce_ext::AudioApplication& application_,
                                       VDKSonavelXQAudioApplication& product_, juce::Component& host_,
                                       RefreshPresetBox refreshPresetBox_)
    : application(application_), service(product_.getPresetBankService()), host(host_),
      refreshPresetBox(std::move(refreshPresetBox_)), alive(std::make_shared<PresetBankCommands*>(this))
{}

PresetBankCommands::~PresetBankCommands()
{
    // Answers still pending find the guard gone and do nothing.
    alive.reset();
    activeDialog.reset();
}

// ---- Helpers ------------------------------------------------------------------

bool PresetBankCommands::isWritableBank(int bankIndex) const
{
    return service.isWritableBank(bankIndex);
}

const Pyrix::Program* PresetBankCommands::getPresetClipboard()
{
    return PresetBankService::getPresetClipboard();
}

// Shows one dialog without blocking: it returns while the dialog is still open, and `finished`
// runs later with 1 for the yes button or 0 for the no button. An empty fieldName leaves out the
// text field, as the two delete confirmations do. The returned reference is good until the next
// openDialog call replaces the window.
juce::AlertWindow& PresetBankCommands::openDialog(const juce::String& title, const juce::String& message,
                                                  const juce::String& fieldName, const juce::String& fieldText,
                                                  const juce::String& yesText, const juce::String& noText,
                                                  std::function<void(int, const DialogTarget&)> finished,
                                                  std::unique_ptr<DialogTarget> target)
{
    // The new window first, then the old one goes (an answer still pending
    // for it finds its window gone).
    auto window = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::QuestionIcon, nullptr);
    activeDialog = std::move(window);
    juce::AlertWindow& dialog = *activeDialog;
    if (fieldName.isNotEmpty())
        dialog.addTextEditor(fieldName, fieldText, juce::String(), 0);
    dialog.addButton(yesText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    dialog.addButton(noText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Escape then ends the dialog with 0, the same result as the no button, so the handlers need a
    // single test, `result != 1`, for both ways of backing out.
    dialog.setEscapeKeyCancels(true);
    // Centring comes after the field and the buttons because adding them changes the window's
    // size. A caller that adds more controls has to centre again.
    dialog.centreAroundComponent(&host, dialog.getWidth(), dialog.getHeight());
    // The last argument tells JUCE not to delete the window on dismissal, since activeDialog owns
    // it. That also keeps the text field readable in the result handler, which runs after the
    // modal state has ended. The callback object, in contrast, passes to the modal manager.
    dialog.enterModalState(true, new DialogCallback(alive, &dialog, std::move(finished), std::move(target)), false);
    return dialog;
}

// Hides the window without destroying it. An answered dialog stays on screen until this is called,
// so handler paths that are finished with it must come through here. The window itself is freed by
// the next openDialog or by the destructor.
void PresetBankCommands::hideDialog()
{
    if (activeDialog != nullptr)
        activeDialog->setVisible(false);
}

// Gives the typed name without surrounding spaces, so " Pad " is read as "Pad" and a field of
// nothing but spaces as an empty name. Without a dialog the result is empty too, and the name
// checks that follow decide what to do with it.
Pyrix::String PresetBankCommands::readDialogName(const juce::String& fieldName) const
{
    if (activeDialog == nullptr)
        return Pyrix::String();
    return fromJuceString(activeDialog->getTextEditorContents(fieldName)).trimCharacter(' ');
}

// Returns immediately; `reopen` runs once the user has closed the box. It usually calls the
// command that opened the dialog, which repeats its checks and builds a new window with its
// default text. Without a `reopen` the box just closes.
void PresetBankCommands::showErrorBox(const Pyrix::String& message, Continuation reopen)
{
    juce::ModalComponentManager::Callback* callback = nullptr;
    if (reopen)
    {
        // The box is not owned by this object and can still be open when the object is destroyed,
        // so the continuation is guarded by the weak token.
        std::weak_ptr<PresetBankCommands*> owner = alive;
        callback = juce::ModalCallbackFunction::create([owner, reopen](int) {
            if (!owner.expired())
                reopen();
        });
    }
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", toJuceString(message), "OK",
                                           &host, callback);
}

// Turns the outcome of a write into what the user sees, and returns true just for a completed
// write. On false the dialog and the message have been dealt with here, so callers simply return.
// `name` is used for the name conflict message, and `reopen` for a failed write alone.
bool PresetBankCommands::presetWritten(const PresetWriteResult& result, const Pyrix::String& name,
                                       const Continuation& reopen)
{
    switch (result.outcome)
    {
        case PresetWriteResult::Outcome::done:
            return true;
        // The target disappeared while the dialog was open. The dialog closes without a message.
        case PresetWriteResult::Outcome::targetGone:
            hideDialog();
            return false;
        case PresetWriteResult::Outcome::refused:
            hideDialog();
            showErrorBox(result.message);
            return false;
        case PresetWriteResult::Outcome::nameTakenInFile:
            showPresetStoredElsewhereError(host, name);
            hideDialog();
            return false;
        case PresetWriteResult::Outcome::writeFailed:
            // The dialog stays: the box brings it back to try again.
            showErrorBox(result.message, reopen);
            return false;
    }
    // An outcome that no case names counts as not written, so the caller does not refresh or
    // report success.
    return false;
}

bool PresetBankCommands::isDialogBankStillCurrent(const DialogTarget& target) const
{
    return service.isCurrentWritableBank(target.bankName);
}

// Common end of creating, renaming and removing a bank. The change has already been made or
// refused when this is called, since its result is the argument. The dialog is hidden in both
// cases, and after an error `reopen` builds a new one.
void PresetBankCommands::finishBankChange(const Pyrix::Result& changed, const Continuation& reopen)
{
    hideDialog();
    if (!changed.ok)
    {
        showErrorBox(changed.message, reopen);
        return;
    }
    if (refreshPresetBox)
        refreshPresetBox(true);
}

// ---- Commands -----------------------------------------------------------------

void PresetBankCommands::showCreatePresetDialog()
{
    auto& banks = application.getProgramBankAggregator();
    // A negative index means there is no current bank, and getCurrentBank must not be asked for
    // one.
    if (banks.getCurrentBankIndex() < 0)
        return;
    const Pyrix::ProgramBank& current = banks.getCurrentBank();
    // One handler serves both forms of the dialog and tells them apart by choosesBank in the
    // target.
    auto finished = [this](int result, const DialogTarget& target) { createPresetDialogFinished(result, target); };
    if (!current.isReadOnly())
    {
        // The default target names no bank: the handler stores into whichever bank is current when
        // the answer arrives.
        openDialog("Create preset", "Enter the new preset name:", presetNameFieldName, "New Preset", "OK", "Cancel",
                   finished, std::make_unique<DialogTarget>());
        return;
    }

    // A read-only bank takes no preset: offer the writable banks instead.
    if (service.firstWritableBank() < 0)
    {
        // No continuation here: opening the dialog again would lead straight back to this message.
        showErrorBox(PresetBankService::noWritableBankMessage(current.getName()));
        return;
    }
    auto target = std::make_unique<DialogTarget>();
    target->choosesBank = true;
    // The bank may have no current program, in which case the suggested name falls back to "New
    // Preset".
    const Pyrix::Program* playing = current.getCurrentProgram();
    juce::AlertWindow& dialog = openDialog(
        "Create preset",
        toJuceString(Pyrix::String("The bank '")
                         .concat(current.getName())
                         .concat("' is read-only.\nEnter the new preset name and choose the bank to store it in:")),
        presetNameFieldName, playing != nullptr ? toJuceString(playing->getName()) : juce::String("New Preset"), "OK",
        "Cancel", finished, std::move(target));
    juce::StringArray writable;
    // The names are offered as text and the handler reads the chosen text back, so the choice
    // stays meaningful if bank positions shift while the dialog is open.
    for (const Pyrix::String& name : service.writableBankNames())
        writable.add(toJuceString(name));
    // The box can be added after openDialog because entering the modal state does not block: no
    // answer is delivered before this method returns to the message loop.
    dialog.addComboBox(bankChoiceName, writable, "Bank");
    // The added box makes the window taller, so the position computed in openDialog no longer
    // centres it.
    dialog.centreAroundComponent(&host, dialog.getWidth(), dialog.getHeight());
}

void PresetBankCommands::revertCurrentPreset()
{
    service.revertCurrentPreset();
}

void PresetBankCommands::showRenamePresetDialog()
{
    // This test must come first: the current program can be null, and it is dereferenced below on
    // the strength of this answer.
    if (!service.canRenameCurrentPreset())
        return;
    const Pyrix::ProgramBank& bank = application.getProgramBankAggregator().getCurrentBank();
    const Pyrix::Program& program = *bank.getCurrentProgram();
    auto target = std::make_unique<DialogTarget>();
    target->bankName = bank.getName();
    target->programName = program.getName();
    target->programIndex = bank.getCurrentProgramIndex();
    openDialog(
        "Edit preset name", "Enter the new preset name:", presetNameFieldName, toJuceString(program.getName()), "OK",
        "Cancel", [this](int result, const DialogTarget& t) { renamePresetDialogFinished(result, t); },
        std::move(target));
}

// Drops the result, as a plain save has nothing to do afterwards. The unsaved changes prompt calls
// saveCurrentPresetInPlace directly because it must know whether it may go on.
void PresetBankCommands::saveCurrentPreset()
{
    saveCurrentPresetInPlace();
}

// Returns true only when the preset was written. False also covers the case where the create
// dialog has just been opened: nothing is saved yet at that point, so a caller waiting to switch
// presets must treat it as a stop.
bool PresetBankCommands::saveCurrentPresetInPlace()
{
    const PresetWriteResult saved = service.saveCurrentPreset();
    switch (saved.outcome)
    {
        case PresetWriteResult::Outcome::done:
            return true;
        case PresetWriteResult::Outcome::refused:
            // A factory preset or bank is never written: offer a writable bank.
            showCreatePresetDialog();
            return false;
        case PresetWriteResult::Outcome::targetGone:
            return false;
        case PresetWriteResult::Outcome::nameTakenInFile:
        case PresetWriteResult::Outcome::writeFailed:
            break;
    }
    // There is no dialog behind a direct save, so the error box gets nothing to reopen.
    showErrorBox(saved.message);
    return false;
}

void PresetBankCommands::showRemovePresetDialog()
{
    // Also protects the dereference of the current program below, as in the rename command.
    if (!service.canRemoveCurrentPreset())
        return;
    const Pyrix::ProgramBank& bank = application.getProgramBankAggregator().getCurrentBank();
    const Pyrix::Program& program = *bank.getCurrentProgram();
    auto target = std::make_unique<DialogTarget>();
    target->bankName = bank.getName();
    target->programName = program.getName();
    target->programIndex = bank.getCurrentProgramIndex();
    // The empty field name makes this a plain yes or no question. The names shown and the names
    // recorded are taken at the same moment, so the service can check that the preset the user
    // agreed to delete is still the current one.
    openDialog(
        "Remove preset", toJuceString(Pyrix::String("Are you sure to delete '").concat(program.getName()).concat("'?")),
        juce::String(), juce::String(), "OK", "Cancel",
        [this](int result, const DialogTarget& t) { removePresetDialogFinished(result, t); }, std::move(target));
}

void PresetBankCommands::copyCurrentPreset()
{
    service.copyCurrentPreset();
}

void PresetBankCommands::pastePreset()
{
    service.pastePreset();
}

void PresetBankCommands::showCreateBankDialog()
{
    auto& banks = application.getProgramBankAggregator();
    auto target = std::make_unique<DialogTarget>();
    if (banks.getCurrentBankIndex() >= 0)
        target->bankName = banks.getCurrentBank().getName();
    openDialog(
        "Create new Bank", "Enter the new Bank name:", bankNameFieldName, "My Bank", "OK", "Cancel",
        [this](int result, const DialogTarget& t) { createBankDialogFinished(result, t); }, std::move(target));
}

void PresetBankCommands::showRenameBankDialog()
{
    auto& banks = application.getProgramBankAggregator();
    // Has to pass before getCurrentBank is called, because there may be no current bank to name.
    if (!service.canRenameCurrentBank())
        return;
    auto target = std::make_unique<DialogTarget>();
    target->bankName = banks.getCurrentBank().getName();
    const juce::String bankName = toJuceString(target->bankName);
    openDialog(
        "Edit bank name", "Enter the new bank name:", bankNameFieldName, bankName, "OK", "Cancel",
        [this](int result, const DialogTarget& t) { renameBankDialogFinished(result, t); }, std::move(target));
}

void PresetBankCommands::showRemoveBankDialog()
{
    auto& banks = application.getProgramBankAggregator();
    if (!service.canRemoveCurrentBank())
        return;
    auto target = std::make_unique<DialogTarget>();
    target->bankName = banks.getCurrentBank().getName();
    const juce::String message = toJuceString(Pyrix::String("Are you sure to delete '")
                                                  .concat(target->bankName)
                                                  .concat("'?\nCurrent settings will be discarded."));
    openDialog(
        "Remove bank", message, juce::String(), juce::String(), "Yes", "No",
        [this](int result, const DialogTarget& t) { removeBankDialogFinished(result, t); }, std::move(target));
}

// The index comes from the caller and is range checked before use: with 4 banks, 0 to 3 pass while
// -1 and 4 return silently. The handler's reopen comes back through here with the same index, so
// these checks are repeated then.
void PresetBankCommands::showSavePresetIntoBankDialog(int bankIndex)
{
    auto& banks = application.getProgramBankAggregator();
    if (banks.getCurrentBankIndex() < 0 || bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return;
    // A bank that cannot take the preset is reported before the user has typed a name.
    const Pyrix::Result writable = service.checkStoreTarget(bankIndex, banks.getBank(bankIndex).getName());
    if (!writable.ok)
    {
        showErrorBox(writable.message);
        return;
    }
    auto target = std::make_unique<DialogTarget>();
    target->bankIndex = bankIndex;
    target->bankName = banks.getBank(bankIndex).getName();
    openDialog(
        "Set preset name", "Enter the preset name:", presetNameFieldName,
        toJuceString(banks.getCurrentBank().getCurrentProgram()->getName()), "OK", "Cancel",
        [this](int result, const DialogTarget& t) { savePresetIntoBankDialogFinished(result, t); }, std::move(target));
}

// ---- Result handlers ------------------------------------------------------------

void PresetBankCommands::createPresetDialogFinished(int result, const DialogTarget& target)
{
    if (result != 1)
    {
        hideDialog();
        return;
    }
    auto reopen = [this] { showCreatePresetDialog(); };
    const Pyrix::String name = readDialogName(presetNameFieldName);
    auto& banks = application.getProgramBankAggregator();
    if (target.choosesBank)
    {
        // A missing dialog or box gives an empty bank name instead of a null access, and
        // checkStoreTarget then judges it like any other choice.
        const Pyrix::String bankName =
            activeDialog != nullptr && activeDialog->getComboBoxComponent(bankChoiceName) != nullptr
                ? fromJuceString(activeDialog->getComboBoxComponent(bankChoiceName)->getText())
                : Pyrix::String();
        const int bankIndex = banks.indexOfBank(bankName);
        const Pyrix::Result named = PresetBankService::checkPresetName(name);
        if (!named.ok)
        {
            showErrorBox(named.message, reopen);
            return;
        }
        const Pyrix::Result writable = service.checkStoreTarget(bankIndex, bankName);
        if (!writable.ok)
        {
            hideDialog();
            showErrorBox(writable.message, reopen);
            return;
        }
        // Affects just the wording of the overwrite prompt. Where the preset really goes is
        // decided again in storePresetCopy.
        const bool isCurrent = bankIndex == banks.getCurrentBankIndex();
        confirmPresetOverwrite(
            name, bankIndex, isCurrent,
            [this, name, bankName, reopen] {
                // The index is looked up again because the overwrite prompt may have been open for
                // a while. If the chosen bank was at 3 and a bank before it has been removed, the
                // name now leads to 2, where the old index would point at its neighbour.
                const int index = application.getProgramBankAggregator().indexOfBank(bankName);
                storePresetCopy(name, index, reopen);
            },
            reopen);
        return;
    }
    const Pyrix::Result named = PresetBankService::checkPresetName(name);
    if (!named.ok)
    {
        showErrorBox(named.message, reopen);
        return;
    }
    // Runs the store at once if the name is free in the current bank. If it is taken, the store
    // waits for a yes, and a no opens the create dialog again.
    confirmPresetOverwrite(
        name, banks.getCurrentBankIndex(), true, [this, name] { saveNewPresetInCurrentBank(name); }, reopen);
}

void PresetBankCommands::savePresetIntoBankDialogFinished(int result, const DialogTarget& target)
{
    if (result != 1)
    {
        hideDialog();
        return;
    }
    const int bankIndex = target.bankIndex;
    auto reopen = [this, bankIndex] { showSavePresetIntoBankDialog(bankIndex); };
    const Pyrix::String name = readDialogName(presetNameFieldName);
    const Pyrix::Result named = PresetBankService::checkPresetName(name);
    if (!named.ok)
    {
        showErrorBox(named.message, reopen);
        return;
    }
    // `false` selects the word "selected" in the prompt. The bank may still turn out to be the
    // current one, which storePresetCopy handles.
    confirmPresetOverwrite(
        name, bankIndex, false, [this, name, bankIndex] { saveNewPresetInBank(name, bankIndex); }, reopen);
}

void PresetBankCommands::renamePresetDialogFinished(int result, const DialogTarget& target)
{
    if (result != 1)
    {
        hideDialog();
        return;
    }
    auto reopen = [this] { showRenamePresetDialog(); };
    const Pyrix::String name = readDialogName(presetNameFieldName);
    const Pyrix::Result named = PresetBankService::checkPresetName(name);
    if (!named.ok)
    {
        showErrorBox(named.message, reopen);
        return;
    }
    // A rename that changes only letter case is not carried out.
    if (name.equalsCaseInsensitive(target.programName))
    {
        // For example, "pad" typed for a preset called "Pad" ends here. Without this exit the
        // search for an existing name could find the preset itself and ask to overwrite it.
        hideDialog();
        return;
    }
    // Copied because `target` belongs to the dialog's callback, which is gone by the time an
    // overwrite prompt is answered. The service receives the old name along with the new one to
    // recognise the preset.
    const Pyrix::String oldName = target.programName;
    auto& banks = application.getProgramBankAggregator();
    confirmPresetOverwrite(
        name, banks.getCurrentBankIndex(), true, [this, name, oldName] { renameCurrentPreset(name, oldName); }, reopen);
}

void PresetBankCommands::removePresetDialogFinished(int result, const DialogTarget& target)
{
    if (result != 1)
    {
        hideDialog();
        return;
    }
    // The preset must still be the current one of the bank it was in, and
    // removable; otherwise the dialog just closes.
    const PresetWriteResult removed =
        service.removeCurrentPreset(target.bankName, target.programName, target.programIndex);
    // These two outcomes close without a message, so the generic presetWritten, which shows a box
    // for a refusal, is not used here.
    if (removed.outcome == PresetWriteResult::Outcome::targetGone ||
        removed.outcome == PresetWriteResult::Outcome::refused)
    {
        hideDialog();
        return;
    }
    // What remains is a removal that was attempted and failed; closing its box asks the question
    // again.
    if (!removed.ok())
    {
        showErrorBox(removed.message, [this] { showRemovePresetDialog(); });
        return;
    }
    hideDialog();
    if (refreshPresetBox)
        refreshPresetBox(true);
}

void PresetBankCommands::createBankDialogFinished(int result, const DialogTarget&)
{
    if (result != 1)
    {
        hideDialog();
        return;
    }
    auto reopen = [this] { showCreateBankDialog(); };
    const Pyrix::String name = readDialogName(bankNameFieldName);
    // The dialog stays visible under the error box, and the reopened dialog then replaces it.
    const Pyrix::Result named = service.checkNewBankName(name);
    if (!named.ok)
    {
        showErrorBox(named.message, reopen);
        return;
    }
    finishBankChange(service.createBank(name), reopen);
}

void PresetBankCommands::renameBankDialogFinished(int result, const DialogTarget& target)
{
    // renameCurrentBank takes no old name and acts on whichever bank is current, so this
    // comparison is what ties the answer to the bank shown in the dialog. If another bank has
    // become current, or the bank is no longer writable, the dialog closes without a message.
    if (result != 1 || !isDialogBankStillCurrent(target))
    {
        hideDialog();
        return;
    }
    auto reopen = [this] { showRenameBankDialog(); };
    const Pyrix::String name = readDialogName(bankNameFieldName);
    // The bank's own name (ignoring case) changes nothing.
    if (!name.isNullOrEmpty() && name.equalsCaseInsensitive(target.bankName))
    {
        hideDialog();
        return;
    }
    // An empty name is excluded from the comparison above so that it reaches this check.
    const Pyrix::Result named = service.checkNewBankName(name);
    if (!named.ok)
    {
        showErrorBox(named.message, reopen);
        return;
    }
    finishBankChange(service.renameCurrentBank(name), reopen);
}

void PresetBankCommands::removeBankDialogFinished(int result, const DialogTarget& target)
{
    // As with renaming, removeCurrentBank is not told which bank is meant. Without this test, a
    // bank change while the question was open would delete a different bank from the one named in
    // it.
    if (result != 1 || !isDialogBankStillCurrent(target))
    {
        hideDialog();
        return;
    }
    finishBankChange(service.removeCurrentBank(), [this] { showRemoveBankDialog(); });
}

// ---- Storing ----------------------------------------------------------------------

void PresetBankCommands::saveNewPresetInCurrentBank(const Pyrix::String& name)
{
    const PresetWriteResult stored = service.storeNewPreset(name);
    // Without a current bank there is nothing to store into.
    if (stored.outcome == PresetWriteResult::Outcome::targetGone)
        return;
    if (!presetWritten(stored, name, [this] { showCreatePresetDialog(); }))
        return;
    if (refreshPresetBox)
        refreshPresetBox(true);
    hideDialog();
}

// The last step of "save into bank", after any overwrite prompt. On a failed write the dialog
// returns for the same bank index.
void PresetBankCommands::saveNewPresetInBank(const Pyrix::String& name, int bankIndex)
{
    storePresetCopy(name, bankIndex, [this, bankIndex] { showSavePresetIntoBankDialog(bankIndex); });
}

void PresetBankCommands::storePresetCopy(const Pyrix::String& name, int bankIndex, const Continuation& reopen)
{
    // Into the current bank it is a new preset of that bank, whose dialog a
    // failed write brings back.
    const auto& banks = service.getBanks();
    // The first test matters when there is no current bank: -1 for the current index and -1 for
    // bankIndex would be equal, and the preset would be sent down the path for the current bank.
    if (banks.getCurrentBankIndex() >= 0 && bankIndex == banks.getCurrentBankIndex())
    {
        saveNewPresetInCurrentBank(name);
        return;
    }
    // Storing into another bank goes through its own service call. `reopen` comes from the caller
    // because two different dialogs lead here.
    if (!presetWritten(service.storePresetIntoBank(name, bankIndex), name, reopen))
        return;
    if (refreshPresetBox)
        refreshPresetBox(true);
    hideDialog();
}

void PresetBankCommands::renameCurrentPreset(const Pyrix::String& newName, const Pyrix::String& oldName)
{
    const PresetWriteResult renamed = service.renameCurrentPreset(newName, oldName);
    if (renamed.outcome == PresetWriteResult::Outcome::targetGone)
        return;
    // A preset that is no longer the one the dialog was opened for, or that
    // became read-only, is left alone without a word.
    if (renamed.outcome == PresetWriteResult::Outcome::refused)
    {
        // Handled before presetWritten, which would show an error box for the same outcome.
        hideDialog();
        return;
    }
    if (!presetWritten(renamed, newName, [this] { showRenamePresetDialog(); }))
        return;
    if (refreshPresetBox)
        refreshPresetBox(true);
    hideDialog();
}

// ---- Prompts ------------------------------------------------------------------------

namespace
{
// A prompt's answer: the first continuation for 1, the second for anything
// else; each only while its owner lives.
std::unique_ptr<juce::ModalComponentManager::Callback> promptRecord(std::weak_ptr<PresetBankCommands*> owner,
                                                                    PresetBankCommands::Continuation onYes,
                                                                    PresetBankCommands::Continuation onNo)
{
    // Adapts a pair of continuations to the callback the alerts expect. They are copied into the
    // lambda, so the caller's objects need not outlive the call, and the owner test comes first
    // because the continuations use this object.
    return std::unique_ptr<juce::ModalComponentManager::Callback>(
        juce::ModalCallbackFunction::create([owner, onYes, onNo](int result) {
            if (owner.expired())
                return;
            run(result == 1 ? onYes : onNo);
        }));
}
}

// Entry point for leaving a preset. Exactly one question at most is asked: either the one about
// the preset itself or the one about its edits. `isStored` has to be read against its name here:
// true stands for a preset held only in the host's state.
void PresetBankCommands::confirmDiscardPresetChanges(const Pyrix::Program& program, Continuation onContinue,
                                                     Continuation onCancel)
{
    if (!program.isStored())
    {
        confirmDiscardUnsavedSettings(program, std::move(onContinue), std::move(onCancel));
        return;
    }
    // A preset that exists only in a host's restored state: its prompt says
    // it will be discarded, which covers unsaved edits too.
    showTwoButtonAlert(juce::MessageBoxIconType::WarningIcon, "Warning",
                       "Current preset is not saved and will be discarded, do you wish to continue?", "Yes", "No", host,
                       promptRecord(alive, std::move(onContinue), std::move(onCancel)), nullptr, false, 0);
}

// Asks before edits are lost. A preset that can be saved in place gets Save, Discard and Cancel; a
// read-only one gets a yes or no question with a hint on how to keep the changes.
void PresetBankCommands::confirmDiscardUnsavedSettings(const Pyrix::Program& program, Continuation onContinue,
                                                       Continuation onCancel)
{
    // With nothing to lose, onContinue runs before this method returns, while in the other cases
    // it runs later from a callback. Callers must cope with both.
    if (!program.isModified() || program.isStored())
    {
        run(onContinue);
        return;
    }
    // Names are copied because the program reference may no longer be valid when the answer
    // arrives.
    const Pyrix::String bankName = program.getBankName();
    const Pyrix::String programName = program.getName();
    // Decided once, when the question is asked, as it determines which buttons are shown.
    const bool savable = service.canSaveInPlace(program);

    // The edits are dropped: the preset goes back to its saved values, if it
    // is still there.
    auto discard = [this, bankName, programName] { service.discardUnsavedEdits(bankName, programName); };

    if (!savable)
    {
        showTwoButtonAlert(juce::MessageBoxIconType::WarningIcon, "Warning",
                           toJuceString(Pyrix::String("Currently unsaved settings will be discarded, do you wish to "
                                                      "continue?\n\n'")
                                            .concat(programName)
                                            .concat("' is read-only.\nTo keep the changes, use \"New Preset\" or "
                                                    "\"Save into Bank\".")),
                           "Yes", "No", host,
                           promptRecord(
                               alive,
                               [discard, onContinue] {
                                   // The edits are reverted before the continuation runs, so
                                   // whatever it does next finds the preset back at its saved
                                   // values.
                                   discard();
                                   run(onContinue);
                               },
                               onCancel),
                           nullptr, false, 0);
        return;
    }

    // The answer has three outcomes, which promptRecord cannot express, so this callback carries
    // its own weak token and tests it itself.
    std::weak_ptr<PresetBankCommands*> owner = alive;
    auto answer = [this, owner, bankName, programName, discard, onContinue, onCancel](int result) {
        if (owner.expired())
            return;
        // 1 is Save, 2 is Discard, and everything else counts as Cancel. saveCurrentPresetInPlace
        // writes whichever preset is current, so the name comparison has to come first: if another
        // preset became current meanwhile, nothing is written and onCancel runs.
        if (result == 1)
        {
            // Saved in place when it is still the current preset; a failed
            // save (its error is shown) keeps the current preset.
            if (service.isCurrentPreset(bankName, programName) && saveCurrentPresetInPlace())
                run(onContinue);
            else
                run(onCancel);
        }
        else if (result == 2)
        {
            discard();
            run(onContinue);
        }
        else
            run(onCancel);
    };
    showThreeButtonAlert(
        juce::MessageBoxIconType::WarningIcon, "Warning",
        toJuceString(Pyrix::String("The preset '")
                         .concat(programName)
                         .concat("' has unsaved changes. Do you wish to save them first?")),
        "Save", "Discard", "Cancel", host,
        std::unique_ptr<juce::ModalComponentManager::Callback>(juce::ModalCallbackFunction::create(std::move(answer))),
        nullptr, false, 0);
}

// Runs onYes directly when the bank has no preset of that name; otherwise the answer decides.
// Callers pass their reopen step as onNo, so declining leads back to the name dialog. currentBank
// changes the wording alone.
void PresetBankCommands::confirmPresetOverwrite(const Pyrix::String& name, int bankIndex, bool currentBank,
                                                Continuation onYes, Continuation onNo)
{
    if (!service.bankHoldsPreset(bankIndex, name))
    {
        run(onYes);
        return;
    }
    showTwoButtonAlert(juce::MessageBoxIconType::WarningIcon, "Warning",
                       toJuceString(Pyrix::String("A Preset named '")
                                        .concat(name)
                                        .concat("' already exists in the ")
                                        .concat(currentBank ? "current" : "selected")
                                        .concat(" bank, do you wish to overwrite it?")),
                       "Yes", "No", host, promptRecord(alive, std::move(onYes), std::move(onNo)), nullptr, false, 0);
}
