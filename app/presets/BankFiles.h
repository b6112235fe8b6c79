#pragma once

#include "app/presets/PresetWriteResult.h"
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
//   list. They show nothing: each returns what happened, with the text the
//   editor shows when it did not happen.
namespace BankFiles
{
using LegacyNames = Pyrix::HashMap<Pyrix::String, Pyrix::String>;

extern const char* const emptyBankNameMessage;      // "Bank name cannot be empty."
extern const char* const saveFailedMessage;         // "Error while saving the bank.\n..."
extern const char* const deleteFailedMessage;       // "Error while deleting the bank.\n..."
extern const char* const presetSaveFailedMessage;   // "Error while saving the preset.\n..."
extern const char* const presetRemoveFailedMessage; // "Error while removing the preset.\n..."

// "A Bank named '<name>' already exists, please remove it and try again or
// choose another name."
Pyrix::String bankExistsMessage(const Pyrix::String& name);

// "The bank '<name>' is read-only: presets cannot be stored in it."
Pyrix::String readOnlyBankMessage(const Pyrix::String& bankName);

// "A preset named '<name>' has already been stored by another instance,
// please choose another name."
Pyrix::String presetStoredElsewhereMessage(const Pyrix::String& name);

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

// ---- Presets ----------------------------------------------------------------------
// Each reads the bank's file again (readStoredBank), changes what it read and
// writes it whole with writeBankFile; memory changes only once the file is
// written. A failed write gives writeFailed with the preset save (or remove)
// message followed by the folder's path.

// Saves the bank's current preset in place: in the file it takes the values
// of the preset of its name, at that preset's place, or is appended last;
// the file's default program is 0. Then the preset in memory commits its
// values as its saved ones; nothing else in memory changes. Refused for a
// read-only bank or preset.
PresetWriteResult savePresetInPlace(Pyrix::ProgramBank& bank, const Pyrix::File& folder, const LegacyNames& legacyNames,
                                    int currentVersion);

// A copy of the current bank's current preset under the name, stored into
// the bank at that index: into its file, then into memory, where it becomes
// that bank's current preset, replacing a preset of that name; the preset
// it was copied from goes back to its saved values (with notification; the
// unsaved edits now live in the copy). Into the current bank the preset goes
// back first and the copy is added after; into another bank the other way
// round. Neither the current bank nor the application changes: the caller
// makes the other bank current. Refused for a read-only bank or an index
// out of range; nameTakenInFile when memory has no preset of that name but
// the file has.
PresetWriteResult storeNewPreset(Pyrix::ProgramBankAggregator& banks, int bankIndex, const Pyrix::String& name,
                                 const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion);

// Renames the bank's current preset from oldName (refused when the current
// preset has another name, or it or the bank is read-only). A preset of the
// new name is overwritten: it leaves the file and memory, and the renamed
// preset stays current (also as the file's default program). The preset
// keeps its unsaved edits, the file its saved values (a preset the file
// lacks joins it last with its current values). A new name that only the
// file holds gives nameTakenInFile.
PresetWriteResult renamePreset(Pyrix::ProgramBank& bank, const Pyrix::String& newName, const Pyrix::String& oldName,
                               const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion);

// Removes the preset of that name from the bank's file; the file's default
// program becomes its neighbour (the one before it, or the second one for
// the first). A file without that preset is not written. Memory is left to
// the caller, which selects the neighbour and removes the preset once this
// succeeded.
PresetWriteResult removePresetFromFile(Pyrix::ProgramBank& bank, const Pyrix::String& programName,
                                       const Pyrix::File& folder, const LegacyNames& legacyNames, int currentVersion);
}
