#pragma once

#include "core/File.h"
#include "core/HashMap.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"

// The bank files of the banks folder as the preset and bank operations
// change them. Several instances share one folder, so an operation reads a
// bank's file again right before it changes it and writes the whole bank
// back.
//
// - A bank's file is "<name>.bank" directly in the folder, the name passed
//   through the framework's legal-file-name rule (ProgramBankFiles), so that
//   no name from a bank file, a host's state or the editor reaches another
//   folder. A name that gives no file name has no file: operations on it
//   fail with a message.
// - Files are replaced through the core library's safe replace (the old
//   content stays until the new one is stored whole); a new file is created
//   only where no file of that name exists, never over a file of the user.
// - The operations run on the message thread, which alone touches the bank
//   list.
namespace BankFiles
{
using LegacyNames = Pyrix::HashMap<Pyrix::String, Pyrix::String>;

extern const char* const emptyBankNameMessage; // "Bank name cannot be empty."
extern const char* const saveFailedMessage;    // "Error while saving the bank.\n..."
extern const char* const deleteFailedMessage;  // "Error while deleting the bank.\n..."

// "A Bank named '<name>' already exists, please remove it and try again or
// choose another name."
Pyrix::String bankExistsMessage(const Pyrix::String& name);

// The bank file of a bank name, or the null File when the name gives no file
// name.
Pyrix::File bankFileFor(const Pyrix::File& folder, const Pyrix::String& bankName);

// The bank's document as one line of JSON, replacing the file's content
// safely. "OK", or the failure (the old file then stays). A file there that
// cannot be read as a bank at all (one the start-up scan skipped) is never
// replaced: the user's data in it stays for the user to mend.
Pyrix::Result writeBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& file);

// The same into a new file: fails, writing nothing, when a file of that name
// exists.
Pyrix::Result createBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& file);

// The bank as its file holds it: a copy of bank that reads its file (what
// can be read of it, as the start-up scan reads it); when there is no file, bank is
// upgraded and written to it first. The copy's current program index is 0
// and it is upgraded. When the file cannot be read, the copy keeps bank's
// programs and readError (when given) receives why.
Pyrix::ProgramBank readStoredBank(Pyrix::ProgramBank& bank, const Pyrix::File& folder, const LegacyNames& legacyNames,
                                  int currentVersion, Pyrix::Result* readError = nullptr);

// A new bank of that name holding a copy of the current bank's current
// program (its current values as saved values), written to its new file and
// made the current bank. A program of the current bank that came from a
// host's state only (stored) moves to the new bank: it leaves the current
// bank only once the new file is written. Fails, changing nothing, for an
// empty name, a name of a listed bank (ignoring case), a name without a file
// name, an existing file of that name, or a failed write.
Pyrix::Result createBank(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::String& name);

// Renames the current bank: its file is read again (presets stored meanwhile
// by another instance join it), written whole under the new name and only
// then is the old file removed; when that removal fails, the new file is
// removed again and the bank keeps its old name. The program that was
// current stays current with its values and its unsaved-changes mark.
// Renaming to the same name in other letter case changes nothing and
// succeeds. Fails for an empty name, a listed bank's name, a name without a
// file name, an existing file of that name or a failed write or removal.
Pyrix::Result renameCurrentBank(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder,
                                const Pyrix::String& newName, const LegacyNames& legacyNames, int currentVersion);

// Removes the bank's file (success also when there is none, and when the
// file cannot be read as a bank: that file is not this bank's and stays).
Pyrix::Result removeBankFile(const Pyrix::ProgramBank& bank, const Pyrix::File& folder);
}
