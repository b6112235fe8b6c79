/*
 * Keeps the bank list in memory and one JSON file per bank in step while banks and presets are
 * created, saved, renamed and removed. A preset operation takes a fresh copy of the bank from its
 * file through readStoredBank, edits that copy, writes it back whole and makes its own changes in
 * memory only after the write succeeded. Two write paths exist: writeBankFile replaces a bank's
 * file, createBankFile refuses to replace one. File names come from bankFileFor, whose null File
 * travels through the code as the mark of a name without a file.
 */
#include "app/presets/BankFiles.h"

#include "app/presets/BankFolderLoader.h"
#include "app/presets/ProgramUpgrade.h"
#include "core/JSON.h"
#include "core/SafeFileOutputStream.h"
#include "core/Variant.h"
#include "framework/ProgramBankFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace BankFiles
{
const char* const emptyBankNameMessage = "Bank name cannot be empty.";
// This text and the three below end in a colon and an empty line because folderFailure or
// writeStoredBank appends the folder's path to them.
const char* const saveFailedMessage =
    "Error while saving the bank.\nPlease check your user permissions for the bank folder:\n\n";
const char* const deleteFailedMessage =
    "Error while deleting the bank.\nPlease check your user permissions for the bank folder:\n\n";
const char* const presetSaveFailedMessage =
    "Error while saving the preset.\nPlease check your user permissions for the bank folder:\n\n";
const char* const presetRemoveFailedMessage =
    "Error while removing the preset.\nPlease check your user permissions for the bank folder:\n\n";

namespace
{
Pyrix::Result ok()
{
    return Pyrix::Result(true, "OK");
}

Pyrix::Result failure(const Pyrix::String& message)
{
    return Pyrix::Result(false, message);
}

Pyrix::Result folderFailure(const char* message, const Pyrix::File& folder)
{
    return failure(Pyrix::String(message).concat(folder.getPath()));
}

// Shared by writeBankFile and createBankFile, so a bank gets the same document whether its file is
// new or replaced.
Pyrix::String bankText(const Pyrix::ProgramBank& bank)
{
    Pyrix::Variant document(Pyrix::Variant::Type::Object);
    bank.toJson(document);
    return Pyrix::JSON::toJsonText(document);
}

Pyrix::Result noFileName(const Pyrix::String& name)
{
    return failure(Pyrix::String("The bank name '").concat(name).concat("' gives no file name."));
}

// A file of the bank's name that cannot be read as a bank at all (the
// start-up scan skipped it) belongs to no bank of the list: the user may
// still mend it, so it is neither replaced nor removed.
bool holdsNoReadableBank(const Pyrix::ProgramBank& bank, const Pyrix::File& file)
{
    // A missing file does not count as unreadable, so writeBankFile may go on and write it.
    if (file.getPath().isNullOrEmpty() || !file.exists())
        return false;
    // readBankFile fills the bank it is given, so the test reads into a copy and the caller's bank
    // keeps its programs.
    Pyrix::ProgramBank probe(bank);
    return !BankFolderLoader::readBankFile(file, probe).ok;
}

Pyrix::Result unreadableFileKept(const Pyrix::File& file)
{
    return failure(
        Pyrix::String("The file '").concat(file.getPath()).concat("' cannot be read as a bank; it is left as it is."));
}

// Checks a new bank name against the list and the folder; on success file is
// the new bank's file.
Pyrix::Result checkNewName(const Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder,
                           const Pyrix::String& name, Pyrix::File& file)
{
    if (name.isNullOrEmpty())
        return failure(emptyBankNameMessage);
    // The list is asked before the folder, so a bank that is listed but has no file yet still
    // blocks the name.
    if (banks.containsBank(name))
        return failure(bankExistsMessage(name));
    // Passing the list check does not prove the file free, since different bank names can give one
    // file name. The existence of the file is not tested here: createBankFile and
    // renameCurrentBank do that themselves.
    file = bankFileFor(folder, name);
    if (file.getPath().isNullOrEmpty())
        return noFileName(name);
    return ok();
}

PresetWriteResult presetResult(PresetWriteResult::Outcome outcome, const Pyrix::String& message)
{
    return PresetWriteResult{outcome, message};
}

PresetWriteResult refused(const Pyrix::String& message)
{
    return presetResult(PresetWriteResult::Outcome::refused, message);
}

// Why a preset of the bank takes no change, or an empty text when it may.
Pyrix::String readOnlyReason(const Pyrix::ProgramBank& bank, const Pyrix::Program* program)
{
    // The order matters: the bank's own flag comes first, then the missing preset, and only then
    // is program dereferenced. Callers that get an empty text may therefore use the current
    // program without a null test of their own.
    if (bank.isReadOnly())
        return readOnlyBankMessage(bank.getName());
    if (program == nullptr)
        return Pyrix::String("The bank '").concat(bank.getName()).concat("' holds no preset.");
    if (program->isReadOnly())
        return Pyrix::String("The preset '").concat(program->getName()).concat("' is read-only.");
    return Pyrix::String();
}

// The bank as changed writes its file; a failure gives the message of that
// operation followed by the folder's path.
PresetWriteResult writeStoredBank(const Pyrix::ProgramBank& stored, const Pyrix::String& bankName,
                                  const Pyrix::File& folder, const char* failedMessage)
{
    // The reason writeBankFile gives is not passed on. A name without a file, an unreadable file
    // that was kept and a failed write all reach the caller as writeFailed with the same text.
    if (writeBankFile(stored, bankFileFor(folder, bankName)).ok)
        return PresetWriteResult::success();
    return presetResult(PresetWriteResult::Outcome::writeFailed, Pyrix::String(failedMessage).concat(folder.getPath()));
}
}

Pyrix::String readOnlyBankMessage(const Pyrix::String& bankName)
{
    return Pyrix::String("The bank '").concat(bankName).concat("' is read-only: presets cannot be stored in it.");
}

Pyrix::String presetStoredElsewhereMessage(const Pyrix::String& name)
{
    return Pyrix::String("A preset named '")
        .concat(name)
        .concat("' has already been stored by another instance, please choose another name.");
}

Pyrix::String bankExistsMessage(const Pyrix::String& name)
{
    return Pyrix::String("A Bank named '")
        .concat(name)
        .concat("' already exists, please remove it and try again or choose another name.");
}

Pyrix::File bankFileFor(const Pyrix::File& folder, const Pyrix::String& bankName)
{
    const Pyrix::String fileName = Pyrix::ProgramBankFiles::legalFileName(bankName);
    // Without this test, every name that leaves no legal characters would end up sharing one file
    // called ".bank".
    if (fileName.isEmpty())
        return Pyrix::File();
    return folder.resolveChild(fileName.concat(".bank"));
}

Pyrix::Result writeBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& file)
{
    if (file.getPath().isNullOrEmpty())
        return noFileName(bank.getName());
    // This check also protects operations that went on after a failed read in readStoredBank:
    // their copy then holds only the programs from memory, and writing it would destroy what the
    // unreadable file contains.
    if (holdsNoReadableBank(bank, file))
        return unreadableFileKept(file);
    return Pyrix::SafeFileOutputStream::replaceFileContent(file, bankText(bank));
}

Pyrix::Result createBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& file)
{
    if (file.getPath().isNullOrEmpty())
        return noFileName(bank.getName());
    // An early answer that saves writing the temporary file. It does not settle the matter, as
    // another process can create the file right after it; the no-replace rename below decides.
    if (file.exists())
        return failure(bankExistsMessage(bank.getName()));
    const Pyrix::Result made = file.parent().makeDirectory();
    if (!made.ok)
        return made;
    // The whole text goes into a sibling first; it takes the name only where
    // no file of that name has appeared meanwhile.
    const std::string target = file.getPath().toStdString();
    // The temporary sits beside the target because a rename or hard link cannot cross file
    // systems, and the process id keeps two processes from sharing one. With process id 4242,
    // "Live.bank" is first written as "Live.bank.tmp-4242-new".
    const std::string temporary = target + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-new";
    const Pyrix::Result written =
        Pyrix::SafeFileOutputStream::replaceFileContent(Pyrix::File(Pyrix::String(temporary)), bankText(bank));
    if (!written.ok)
        return written;
    // RENAME_NOREPLACE makes the existence test and the rename one atomic step. A plain rename
    // would silently replace a file that another instance created since the test above.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return ok();
    // Saved at once, because the unlink calls below may overwrite errno.
    const int error = errno;
    // EINVAL means that the file system does not support the flag, ENOSYS that the kernel lacks
    // the call. Other errors are real failures and go to the end of the function.
    if (error == EINVAL || error == ENOSYS)
    {
        // A hard link also fails with EEXIST instead of replacing a file. On success the content
        // has two names for a moment, and removing the temporary one leaves the bank's file in
        // place.
        const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
        const int linkError = errno;
        ::unlink(temporary.c_str());
        if (linked)
            return ok();
        return linkError == EEXIST ? failure(bankExistsMessage(bank.getName()))
                                   : failure(Pyrix::String(std::strerror(linkError)));
    }
    ::unlink(temporary.c_str());
    // EEXIST gets the same text as the early test, so a file that appeared meanwhile is reported
    // just like one that was there from the start. createBank compares against this text.
    return error == EEXIST ? failure(bankExistsMessage(bank.getName())) : failure(Pyrix::String(std::strerror(error)));
}

// Callers that pass no readError are not told of a failed read and continue with the programs from
// memory. For those that write back to the same file, writeBankFile then refuses to replace an
// unreadable one.
Pyrix::ProgramBank readStoredBank(Pyrix::ProgramBank& bank, const Pyrix::File& folder, const LegacyNames& legacyNames,
                                  int currentVersion, Pyrix::Result* readError)
{
    // Starting from a copy of bank is what leaves its programs in the result when nothing can be
    // read.
    Pyrix::ProgramBank stored(bank);
    const Pyrix::File file = bankFileFor(folder, bank.getName());
    if (!file.getPath().isNullOrEmpty() && !file.exists())
    {
        // Upgraded before it is written, so a new file starts out in the current form. This
        // changes the caller's bank in memory, so callers that need the program as it was copy it
        // before calling.
        ProgramUpgrade::upgradeBank(bank, legacyNames, currentVersion);
        // If another instance creates the file after the test above, this call leaves that file
        // alone and the read below takes its content.
        createBankFile(bank, file);
        // Copied again because the first copy was made before the upgrade.
        stored = bank;
    }
    const Pyrix::Result read =
        file.getPath().isNullOrEmpty() ? noFileName(bank.getName()) : BankFolderLoader::readBankFile(file, stored);
    if (readError != nullptr)
        *readError = read;
    Pyrix::ProgramBank result(stored);
    result.setCurrentProgramIndex(0);
    // The file may hold programs in an older form even when memory is up to date, so what was read
    // is upgraded as well.
    ProgramUpgrade::upgradeBank(result, legacyNames, currentVersion);
    return result;
}

// Needs a current bank with a current program, as the new bank is made from both. The file is
// written before the list is touched, so a failure leaves the list as it was.
Pyrix::Result createBank(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::String& name)
{
    Pyrix::File file;
    const Pyrix::Result checked = checkNewName(banks, folder, name, file);
    if (!checked.ok)
        return checked;
    Pyrix::ProgramBank& current = banks.getCurrentBank();
    const Pyrix::Program& playing = *current.getCurrentProgram();
    const Pyrix::Program first = Pyrix::Program::duplicate(playing.getName(), playing);
    // Such a program is taken out of the current bank below, but only when that bank has others,
    // so the bank is not left empty.
    const bool movesStoredProgram = playing.isStored();

    const Pyrix::ProgramBank created(name, first, current.getDescriptor());
    const Pyrix::Result written = createBankFile(created, file);
    // Comparing the message tells a name that was taken meanwhile, which the user solves with
    // another name, from other failures, which get the general text with the folder's path.
    if (!written.ok)
        return written.message == bankExistsMessage(name) ? written : folderFailure(saveFailedMessage, folder);

    // The program that lived in memory only now lives in the new bank's file.
    if (movesStoredProgram && current.getNumPrograms() > 1)
        current.removeCurrentProgram();
    // Comes after the last use of current and playing, which refer into the list that this call
    // changes.
    banks.putBank(created, true);
    return ok();
}

Pyrix::Result renameCurrentBank(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder,
                                const Pyrix::String& newName, const LegacyNames& legacyNames, int currentVersion)
{
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    if (newName.isNullOrEmpty())
        return failure(emptyBankNameMessage);
    // Must come before checkNewName, which would find this very bank in the list and refuse the
    // name.
    if (newName.equalsCaseInsensitive(bank.getName()))
        return ok();
    Pyrix::File newFile;
    const Pyrix::Result checked = checkNewName(banks, folder, newName, newFile);
    if (!checked.ok)
        return checked;
    const Pyrix::File oldFile = bankFileFor(folder, bank.getName());
    // Two names may share a file name ("AC/DC" and "ACDC"): then the file is
    // replaced in place and nothing is removed.
    const bool sameFile = !oldFile.getPath().isNullOrEmpty() && oldFile.getPath() == newFile.getPath();
    // Tested before any file is read or written. A file created after this point is still caught
    // by createBankFile, though it is then reported with the general save text.
    if (!sameFile && newFile.exists())
        return failure(bankExistsMessage(newName));

    // A copy, since the bank may be upgraded by readStoredBank and is replaced as a whole further
    // down. The modified mark is kept separately and set again at the end.
    const Pyrix::Program playing(*bank.getCurrentProgram());
    const bool playingModified = bank.getCurrentProgram()->isModified();

    // The bank as its file holds it now, renamed.
    Pyrix::ProgramBank renamed = readStoredBank(bank, folder, legacyNames, currentVersion);
    const bool wasReadOnly = renamed.isReadOnly();
    // The read-only flag is lifted only around setName and then put back, so a read-only bank
    // stays read-only under its new name.
    renamed.setReadOnly(false);
    renamed.setName(newName);
    renamed.setReadOnly(wasReadOnly);

    // With a shared file name the target already exists, so createBankFile would refuse it;
    // replacing is right there because the file is this bank's own.
    const Pyrix::Result written = sameFile ? writeBankFile(renamed, newFile) : createBankFile(renamed, newFile);
    if (!written.ok)
        return folderFailure(saveFailedMessage, folder);
    // The old file goes only after the new one is complete, so the presets are on disk at each
    // moment. An old file that cannot be read gave nothing to the new one and therefore stays.
    if (!sameFile && !oldFile.getPath().isNullOrEmpty() && oldFile.exists() && !holdsNoReadableBank(renamed, oldFile) &&
        !oldFile.remove().ok)
    {
        // bank is assigned only below, so at this point it still has its old name and matches the
        // old file.
        newFile.remove();
        return folderFailure(saveFailedMessage, folder);
    }

    // The list's bank takes the file's presets under the new name; the
    // program that was playing stays current as it was.
    bank = renamed;
    // The program is looked up by name, since its place in the file can differ from its place in
    // memory. If the file lacks it, it is added and made current; otherwise its entry takes the
    // playing values.
    const int index = bank.indexOfProgram(playing.getName());
    if (index < 0)
    {
        bank.putProgram(playing, true);
        if (playingModified)
            bank.getCurrentProgram()->setModified(true);
    }
    else
    {
        bank.setCurrentProgramIndex(index);
        bank.getCurrentProgram()->copyValuesFrom(playing);
        if (playingModified)
            bank.getCurrentProgram()->setModified(true);
    }
    return ok();
}

// Unlike a rename, this merges nothing back: presets that another instance stored in the file go
// with it.
Pyrix::Result removeBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& folder)
{
    const Pyrix::File file = bankFileFor(folder, bank.getName());
    if (file.getPath().isNullOrEmpty() || !file.exists() || holdsNoReadableBank(bank, file))
        return ok();
    if (!file.remove().ok)
        return folderFailure(deleteFailedMessage, folder);
    return ok();
}

// ---- Presets ----------------------------------------------------------------------

PresetWriteResult savePresetInPlace(Pyrix::ProgramBank& bank, const Pyrix::File& folder, const LegacyNames& legacyNames,
                                    int currentVersion)
{
    const Pyrix::String reason = readOnlyReason(bank, bank.getCurrentProgram());
    if (!reason.isNullOrEmpty())
        return refused(reason);
    // Safe to dereference because readOnlyReason has ruled out a missing preset. Copied before the
    // read, which may upgrade the bank.
    const Pyrix::Program playing(*bank.getCurrentProgram());

    // The bank as its file holds it now (presets another instance stored
    // meanwhile stay), the current preset merged in at its place or last.
    Pyrix::ProgramBank stored = readStoredBank(bank, folder, legacyNames, currentVersion);
    // If the file holds A, B and C and B is being saved, the index is 1: only B takes new values,
    // while A and C stay as the file has them, even where memory differs.
    const int index = stored.indexOfProgram(playing.getName());
    if (index < 0)
        stored.putProgram(playing, false);
    else
        stored.getProgram(index)->copyValuesFrom(playing);

    const PresetWriteResult written = writeStoredBank(stored, bank.getName(), folder, presetSaveFailedMessage);
    // Only after a successful write do the current values become the saved ones, so a failed save
    // leaves the earlier saved values to go back to.
    if (written.ok())
        bank.getCurrentProgram()->commitAsDefaults();
    return written;
}

PresetWriteResult storeNewPreset(Pyrix::ProgramBankAggregator& banks, int bankIndex, const Pyrix::String& name,
                                 const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion)
{
    // Both indexes are checked before getCurrentBank and getBank are called with them, and the
    // last test ensures that there is a preset to copy.
    if (banks.getCurrentBankIndex() < 0 || bankIndex < 0 || bankIndex >= banks.getNumBanks() ||
        banks.getCurrentBank().getCurrentProgram() == nullptr)
        return refused(Pyrix::String("There is no bank to store the preset '").concat(name).concat("' in."));
    Pyrix::ProgramBank& target = banks.getBank(bankIndex);
    if (target.isReadOnly())
        return refused(readOnlyBankMessage(target.getName()));
    const bool intoCurrent = bankIndex == banks.getCurrentBankIndex();
    // Decides what a name found in the file means. If memory has it too, the preset is replaced;
    // if only the file has it, another instance stored it and the operation stops.
    const bool inMemory = target.containsProgram(name);
    // Copied before the file is read: reading may upgrade the bank in memory.
    const Pyrix::Program created = Pyrix::Program::duplicate(name, *banks.getCurrentBank().getCurrentProgram());
    Pyrix::ProgramBank stored = readStoredBank(target, folder, legacyNames, currentVersion);
    if (!inMemory && stored.containsProgram(name))
        return presetResult(PresetWriteResult::Outcome::nameTakenInFile, presetStoredElsewhereMessage(name));
    stored.putProgram(created, false);
    const PresetWriteResult written = writeStoredBank(stored, target.getName(), folder, presetSaveFailedMessage);
    if (!written.ok())
        return written;

    // The unsaved edits now live in the new preset.
    if (intoCurrent)
    {
        // Must come first: once putProgram makes the copy current, getCurrentProgram would return
        // the copy, and the revert would hit it instead of the preset it came from.
        target.getCurrentProgram()->revertToDefaults(true);
        target.putProgram(created, true);
    }
    else
    {
        target.putProgram(created, true);
        banks.getCurrentBank().getCurrentProgram()->revertToDefaults(true);
    }
    return written;
}

PresetWriteResult renamePreset(Pyrix::ProgramBank& bank, const Pyrix::String& newName, const Pyrix::String& oldName,
                               const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion)
{
    Pyrix::Program* current = bank.getCurrentProgram();
    const Pyrix::String reason = readOnlyReason(bank, current);
    if (!reason.isNullOrEmpty())
        return refused(reason);
    // The preset the rename was asked for must still be the current one.
    if (current->getName() != oldName)
        return refused(Pyrix::String("The preset '").concat(oldName).concat("' is no longer the current preset."));
    Pyrix::Program& program = *current;
    // Taken from memory, not from the file: a preset the user can see may be overwritten, one that
    // only the file holds may not.
    const bool overwrite = bank.containsProgram(newName);
    Pyrix::ProgramBank stored = readStoredBank(bank, folder, legacyNames, currentVersion);
    int storedIndex = stored.indexOfProgram(oldName);
    if (!overwrite && stored.containsProgram(newName))
        return presetResult(PresetWriteResult::Outcome::nameTakenInFile, presetStoredElsewhereMessage(newName));
    if (overwrite)
    {
        // The overwritten preset leaves the file; the renamed one stays the
        // file's current preset.
        const int replaced = stored.indexOfProgram(newName);
        if (replaced >= 0)
        {
            // Making the renamed preset current lets its index be read back after the removal.
            // With A, B and C in the file and C renamed to A, the index is 2; once A is gone, C is
            // found at 1.
            stored.setCurrentProgramIndex(storedIndex >= 0 ? storedIndex : 0);
            stored.removeProgram(replaced);
            if (storedIndex >= 0)
                storedIndex = stored.getCurrentProgramIndex();
        }
    }
    // A preset missing from the file is added under its new name with its current values. One that
    // is there only changes its name, so unsaved edits do not slip into the file.
    if (storedIndex < 0)
        stored.putProgram(Pyrix::Program::duplicate(newName, program), false);
    else
        stored.getProgram(storedIndex)->setName(newName);
    // Keeps the default index written to the file within the list after presets were removed or
    // added.
    if (stored.getCurrentProgramIndex() >= stored.getNumPrograms())
        stored.setCurrentProgramIndex(0);

    // On a failed write memory is unchanged: the overwritten preset is still
    // there.
    const PresetWriteResult written = writeStoredBank(stored, bank.getName(), folder, presetSaveFailedMessage);
    if (!written.ok())
        return written;
    if (overwrite)
    {
        // removeProgram keeps the renamed preset current.
        const int replaced = bank.indexOfProgram(newName);
        if (replaced >= 0 && replaced != bank.getCurrentProgramIndex())
            bank.removeProgram(replaced);
    }
    // Fetched again, so the rename does not depend on a reference taken before a preset left the
    // list.
    bank.getCurrentProgram()->setName(newName);
    return written;
}

PresetWriteResult removePresetFromFile(Pyrix::ProgramBank& bank, const Pyrix::String& programName,
                                       const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion)
{
    Pyrix::ProgramBank stored = readStoredBank(bank, folder, legacyNames, currentVersion);
    const int storedIndex = stored.indexOfProgram(programName);
    // The goal is already met when another instance has removed the preset, so this counts as
    // success.
    if (storedIndex < 0)
        return PresetWriteResult::success();
    // The file's current preset becomes the neighbour, as in memory.
    const int neighbour = storedIndex == 0 ? 1 : storedIndex - 1;
    // Set before the removal, while the indexes still match. Removing index 2 selects 1, and
    // removing index 0 selects 1, which then moves to the front. With a single preset, 1 is out of
    // range and 0 is used.
    stored.setCurrentProgramIndex(neighbour < stored.getNumPrograms() ? neighbour : 0);
    stored.removeProgram(storedIndex);
    return writeStoredBank(stored, bank.getName(), folder, presetRemoveFailedMessage);
}
}
