/*
 * Combines the file work of BankFiles with the matching changes to the bank list and the
 * application. An operation that writes a file goes on to the application or the undo history only
 * after the write has succeeded, so a failure leaves both alone. Where a program or bank is to
 * leave the list, another one is made current first and the old one is then removed by its index.
 * The switching methods follow the same order and also decide what becomes of the preset being
 * left. Copy and paste work in memory only, through one shared clipboard.
 */
#include "app/presets/PresetBankService.h"

#include "framework/ApplicationDescriptor.h"
#include "framework/ProgramBank.h"

#include <memory>

namespace
{
const char* const emptyPresetNameMessage = "Preset name cannot be empty.";

Pyrix::Result ok()
{
    return Pyrix::Result(true, "OK");
}

PresetWriteResult targetGone()
{
    return PresetWriteResult{PresetWriteResult::Outcome::targetGone, Pyrix::String()};
}

// The process-wide preset clipboard: every instance in this process shares
// it; only the message thread touches it.
std::unique_ptr<Pyrix::Program>& presetClipboard()
{
    // Starts out empty and is handed out by reference, so the pointer that copyCurrentPreset fills
    // is the one that pastePreset and getPresetClipboard see later.
    static std::unique_ptr<Pyrix::Program> clipboard;
    return clipboard;
}
}

// The folder is copied into a member, while the other four arguments are kept as references, so
// only the folder may be a temporary.
PresetBankService::PresetBankService(Pyrix::ProgramBankAggregator& banks_, Application& application_,
                                     const Pyrix::File& banksFolder_, const BankFiles::LegacyNames& legacyNames_,
                                     const Pyrix::ApplicationDescriptor& descriptor_)
    : banks(banks_), application(application_), banksFolder(banksFolder_), legacyNames(legacyNames_),
      descriptor(descriptor_)
{}

int PresetBankService::currentVersion() const
{
    return descriptor.getVersionNumber();
}

// ---- What may be changed ------------------------------------------------------------

bool PresetBankService::isWritableBank(int bankIndex) const
{
    // The range test must come first: it keeps getBank from being called with an index outside the
    // list, such as the negative one canSaveInPlace passes on for an unknown bank name.
    return bankIndex >= 0 && bankIndex < banks.getNumBanks() && !banks.getBank(bankIndex).isReadOnly();
}

int PresetBankService::firstWritableBank() const
{
    // Scans in list order, so with banks 0 and 1 read-only and bank 2 writable the answer is 2.
    for (int i = 0; i < banks.getNumBanks(); ++i)
        if (isWritableBank(i))
            return i;
    return -1;
}

std::vector<Pyrix::String> PresetBankService::writableBankNames() const
{
    // Holds names without their indices: once a read-only bank is skipped, a position in this
    // vector no longer matches the bank's index in the list.
    std::vector<Pyrix::String> names;
    for (int i = 0; i < banks.getNumBanks(); ++i)
        if (isWritableBank(i))
            names.push_back(banks.getBank(i).getName());
    return names;
}

bool PresetBankService::bankHoldsPreset(int bankIndex, const Pyrix::String& name) const
{
    return bankIndex >= 0 && bankIndex < banks.getNumBanks() && banks.getBank(bankIndex).containsProgram(name);
}

bool PresetBankService::isCurrentWritableBank(const Pyrix::String& bankName) const
{
    return hasCurrentBank() && banks.getCurrentBank().getName() == bankName && !banks.getCurrentBank().isReadOnly();
}

bool PresetBankService::isCurrentPreset(const Pyrix::String& bankName, const Pyrix::String& programName) const
{
    // The bank name is compared first, because a program of the same name in another bank must not
    // count as a match.
    if (!hasCurrentBank() || banks.getCurrentBank().getName() != bankName)
        return false;
    const Pyrix::Program* current = banks.getCurrentBank().getCurrentProgram();
    return current != nullptr && current->getName() == programName;
}

bool PresetBankService::canRenameCurrentPreset() const
{
    if (!hasCurrentBank())
        return false;
    const Pyrix::ProgramBank& bank = banks.getCurrentBank();
    const Pyrix::Program* program = bank.getCurrentProgram();
    return program != nullptr && !program->isReadOnly() && !bank.isReadOnly();
}

bool PresetBankService::canRemoveCurrentPreset() const
{
    // More than one program is required because removeCurrentPreset needs a neighbour to move to
    // before it takes the current one out.
    return canRenameCurrentPreset() && banks.getCurrentBank().getNumPrograms() > 1;
}

bool PresetBankService::canRenameCurrentBank() const
{
    return hasCurrentBank() && !banks.getCurrentBank().isReadOnly();
}

bool PresetBankService::canRemoveCurrentBank() const
{
    // The second bank is the one removeCurrentBank makes current before it removes this one.
    return canRenameCurrentBank() && banks.getNumBanks() >= 2;
}

bool PresetBankService::canSaveInPlace(const Pyrix::Program& program) const
{
    // The bank is looked up by the name the program carries, not taken from the current bank, so a
    // program of a bank that is not current can qualify too. A name no longer in the list gives a
    // negative index and so false.
    return !program.isReadOnly() && isWritableBank(banks.indexOfBank(program.getBankName()));
}

// ---- Names ----------------------------------------------------------------------------

Pyrix::Result PresetBankService::checkPresetName(const Pyrix::String& name)
{
    if (name.isNullOrEmpty())
        return Pyrix::Result(false, emptyPresetNameMessage);
    return ok();
}

Pyrix::Result PresetBankService::checkNewBankName(const Pyrix::String& name) const
{
    if (name.isNullOrEmpty())
        return Pyrix::Result(false, BankFiles::emptyBankNameMessage);
    if (banks.containsBank(name))
        return Pyrix::Result(false, BankFiles::bankExistsMessage(name));
    return ok();
}

Pyrix::Result PresetBankService::checkStoreTarget(int bankIndex, const Pyrix::String& bankName) const
{
    // The index alone decides; the name only fills in the message.
    if (!isWritableBank(bankIndex))
        return Pyrix::Result(false, BankFiles::readOnlyBankMessage(bankName));
    return ok();
}

Pyrix::String PresetBankService::noWritableBankMessage(const Pyrix::String& bankName)
{
    return Pyrix::String("The bank '")
        .concat(bankName)
        .concat("' is read-only and cannot hold new presets.\nCreate a bank of your own with \"New Bank\" first, "
                "then store the preset there.");
}

// ---- Presets ----------------------------------------------------------------------------

PresetWriteResult PresetBankService::storeNewPreset(const Pyrix::String& name)
{
    if (!hasCurrentBank())
        return targetGone();
    const PresetWriteResult stored =
        BankFiles::storeNewPreset(banks, banks.getCurrentBankIndex(), name, banksFolder, legacyNames, currentVersion());
    // Cleared only after a successful store, so the user can still undo earlier changes when the
    // store was refused or failed.
    if (stored.ok())
        application.clearUndoHistory();
    return stored;
}

PresetWriteResult PresetBankService::storePresetIntoBank(const Pyrix::String& name, int bankIndex)
{
    if (!hasCurrentBank() || bankIndex < 0 || bankIndex >= banks.getNumBanks())
        return targetGone();
    // The current bank needs no switch and no second application of the preset, so the plain store
    // does the whole job.
    if (bankIndex == banks.getCurrentBankIndex())
        return storeNewPreset(name);
    const PresetWriteResult stored =
        BankFiles::storeNewPreset(banks, bankIndex, name, banksFolder, legacyNames, currentVersion());
    // Leaves before any switch, so after a refusal or failure the user stays in the bank they were
    // in.
    if (!stored.ok())
        return stored;
    // The other bank holds the new preset as its current one: it is applied
    // again, although its values are those already playing.
    application.setCurrentBank(bankIndex);
    // The bank has to be switched first, since selectProgram takes an index within the current
    // bank and getCurrentBank now returns the target. Force is needed because that program already
    // is the current one there.
    application.selectProgram(banks.getCurrentBank().getCurrentProgramIndex(), true);
    application.clearUndoHistory();
    return stored;
}

PresetWriteResult PresetBankService::renameCurrentPreset(const Pyrix::String& newName, const Pyrix::String& oldName)
{
    if (!hasCurrentBank())
        return targetGone();
    // No comparison with oldName is made here; it is handed on so that BankFiles::renamePreset can
    // refuse when the current preset has another name.
    return BankFiles::renamePreset(banks.getCurrentBank(), newName, oldName, banksFolder, legacyNames,
                                   currentVersion());
}

PresetWriteResult PresetBankService::removeCurrentPreset(const Pyrix::String& bankName,
                                                         const Pyrix::String& programName, int programIndex)
{
    // Bank name, program name and index must all still match. The index matters as well because it
    // is used below to pick the neighbour and to remove the program from the list.
    if (!isCurrentPreset(bankName, programName) || banks.getCurrentBank().getCurrentProgramIndex() != programIndex)
        return targetGone();
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    if (!canRemoveCurrentPreset())
        return PresetWriteResult{PresetWriteResult::Outcome::refused,
                                 Pyrix::String("The preset '").concat(programName).concat("' cannot be removed.")};
    // The file comes first: if it cannot be written, the method returns with the preset still
    // current and still in the bank.
    const PresetWriteResult removed =
        BankFiles::removePresetFromFile(bank, programName, banksFolder, legacyNames, currentVersion());
    if (!removed.ok())
        return removed;
    // Moves off the preset while all indices are unchanged: removing index 3 selects 2, removing
    // index 0 selects 1. Index 1 exists because canRemoveCurrentPreset asked for more than one
    // program.
    application.selectProgram(programIndex == 0 ? 1 : programIndex - 1, false);
    // Must follow the selection, so that the program taken out is no longer the current one.
    banks.getCurrentBank().removeProgram(programIndex);
    return removed;
}

PresetWriteResult PresetBankService::saveCurrentPreset()
{
    if (!hasCurrentBank())
        return targetGone();
    return BankFiles::savePresetInPlace(banks.getCurrentBank(), banksFolder, legacyNames, currentVersion());
}

void PresetBankService::revertCurrentPreset()
{
    if (!hasCurrentBank())
        return;
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    bank.getCurrentProgram()->revertToDefaults(true);
    // The index does not change, so without force the application would not apply the reverted
    // values.
    application.selectProgram(bank.getCurrentProgramIndex(), true);
}

void PresetBankService::discardUnsavedEdits(const Pyrix::String& bankName, const Pyrix::String& programName)
{
    // Both lookups go by name at the time of the call, so a bank or preset that was renamed or
    // removed meanwhile is skipped. The application is not told, and the preset need not be the
    // current one.
    const int b = banks.indexOfBank(bankName);
    if (b < 0)
        return;
    const int p = banks.getBank(b).indexOfProgram(programName);
    if (p >= 0)
        banks.getBank(b).getProgram(p)->revertToDefaults(false);
}

void PresetBankService::copyCurrentPreset()
{
    if (!hasCurrentBank())
        return;
    const Pyrix::Program& program = *banks.getCurrentBank().getCurrentProgram();
    // The first copy creates the clipboard program and later ones only overwrite its values, so
    // the pointer given out by getPresetClipboard stays the same from then on.
    auto& clipboard = presetClipboard();
    if (clipboard != nullptr)
        clipboard->copyValuesFrom(program);
    else
        clipboard = std::make_unique<Pyrix::Program>(program);
}

void PresetBankService::pastePreset()
{
    auto& clipboard = presetClipboard();
    if (clipboard == nullptr || !hasCurrentBank())
        return;
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    bank.getCurrentProgram()->copyValuesFrom(*clipboard);
    // Forced, because the values changed under a program that already is current.
    application.selectProgram(bank.getCurrentProgramIndex(), true);
}

const Pyrix::Program* PresetBankService::getPresetClipboard()
{
    return presetClipboard().get();
}

// ---- Switching presets -------------------------------------------------------------------

bool PresetBankService::switchToPreset(int bankIndex, int programIndex, const Pyrix::String& leavingName,
                                       int leavingIndex)
{
    if (!hasCurrentBank())
        return false;
    Pyrix::Program* leaving = banks.getCurrentBank().getCurrentProgram();
    // The bank list may have changed since the switch was asked for.
    if (leaving == nullptr || leaving->getName() != leavingName || bankIndex < 0 || programIndex < 0 ||
        bankIndex >= banks.getNumBanks() || programIndex >= banks.getBank(bankIndex).getNumPrograms())
        return false;
    // Read before anything changes, since the choice between dropping edits and removing the
    // program depends on it to the end of the method.
    const bool stateOnly = leaving->isStored();
    // Copied now because the owning bank is looked up by this name after the switch, when the
    // current bank may be another one.
    const Pyrix::String leavingBank = leaving->getBankName();
    if (!stateOnly)
        leaving->revertToDefaults(true);
    // Force re-applies a preset that was left unmodified; a state-only one is
    // not re-applied when chosen in its own place.
    const bool force = !stateOnly && !leaving->isModified();
    // The bank goes first, as programIndex counts within the bank being switched to.
    application.setCurrentBank(bankIndex);
    application.selectProgram(programIndex, force);
    // Removal waits until the switch is done, because programIndex was given for the list with the
    // leaving preset still in it.
    if (stateOnly && leavingIndex >= 0)
    {
        const int owner = banks.indexOfBank(leavingBank);
        // The last condition keeps a state-only preset that was chosen in its own place: leaving
        // index 4 for index 4 of the same bank makes it current again, and it must stay.
        if (owner >= 0 && leavingIndex < banks.getBank(owner).getNumPrograms() &&
            !(owner == banks.getCurrentBankIndex() && leavingIndex == banks.getBank(owner).getCurrentProgramIndex()))
            banks.getBank(owner).removeProgram(leavingIndex);
    }
    return true;
}

bool PresetBankService::stepToPreset(int bankIndex, int targetIndex, const Pyrix::String& leavingName, int leavingIndex)
{
    // The indices belong to the bank that was current when the step was asked for, so a changed
    // current bank ends the step.
    if (!hasCurrentBank() || banks.getCurrentBankIndex() != bankIndex)
        return false;
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    Pyrix::Program* leaving = bank.getCurrentProgram();
    if (leaving == nullptr || leaving->getName() != leavingName || targetIndex >= bank.getNumPrograms())
        return false;
    const bool stateOnly = leaving->isStored();
    if (!stateOnly)
        leaving->revertToDefaults(true);
    // Selects before the removal below, for targetIndex counts with the leaving preset still in
    // the bank.
    application.selectProgram(targetIndex, false);
    if (stateOnly && leavingIndex != targetIndex && leavingIndex < bank.getNumPrograms())
        bank.removeProgram(leavingIndex);
    return true;
}

// ---- Banks ---------------------------------------------------------------------------------

Pyrix::Result PresetBankService::createBank(const Pyrix::String& name)
{
    const Pyrix::Result result = BankFiles::createBank(banks, banksFolder, name);
    // As with storing a preset, a failed attempt keeps the undo history.
    if (result.ok)
        application.clearUndoHistory();
    return result;
}

Pyrix::Result PresetBankService::renameCurrentBank(const Pyrix::String& newName)
{
    return BankFiles::renameCurrentBank(banks, banksFolder, newName, legacyNames, currentVersion());
}

Pyrix::Result PresetBankService::removeCurrentBank()
{
    const int current = banks.getCurrentBankIndex();
    // With two banks or more, the switch below always finds another bank to go to.
    if (current < 0 || banks.getNumBanks() < 2)
        return Pyrix::Result(false, "The only bank cannot be removed.");
    const Pyrix::Result removed = BankFiles::removeBankFile(banks.getCurrentBank(), banksFolder);
    if (!removed.ok)
        return removed;
    // Removing bank 2 moves to bank 1, removing bank 0 moves to bank 1. The index in current stays
    // right for removeBank, as nothing has left the list yet.
    application.setCurrentBank(current == 0 ? 1 : current - 1);
    banks.removeBank(current);
    return removed;
}
