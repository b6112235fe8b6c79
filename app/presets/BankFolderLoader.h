#pragma once

#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"

#include <vector>

// A bank file that the scan of the banks folder passed over, and why.
struct SkippedBankFile
{
    Pyrix::String path;
    Pyrix::String reason;
};

// The start-up scan of the banks folder: every ".bank" file (extension exact,
// case kept) of the folder, in name order ignoring case, read into a bank of
// the prototype and put into the bank list (a bank whose name repeats an
// earlier one's, ignoring case, takes its place).
//
// A file is read all or nothing: a file that is not a regular file of at
// most ProgramBankFiles::maximumFileSize bytes, not UTF-8, not JSON (the
// reader limits the nesting depth), or whose document is not a whole valid
// bank of this product adds nothing to the list and is reported with the
// reason; every other file still loads. A valid bank document here: a bank
// name that gives a file name, programs that are objects with a name, the
// prototype's parameters only, each a finite number from 0 to 1, the
// prototype's metadata keys only, each of the type of its default (keys
// whose default is null take any value), at most ProgramBank::maximumPrograms
// (999) programs, and a "Default Program" that is one of the bank's program
// indexes.
namespace BankFolderLoader
{
// The bank that is current after the scan when it is there.
extern const char* const artistBankName; // "Corvane"

// Whether the document is a whole valid bank for the prototype (see above);
// the failure names the first fault found.
Pyrix::Result checkBankDocument(const Pyrix::Variant& document, const Pyrix::Program& prototype);

// Reads the bank file into bank: all or nothing (on failure bank is
// unchanged and the result says why).
Pyrix::Result readBankFile(const Pyrix::File& file, Pyrix::ProgramBank& bank);

// The same for a bank document given as text (a built-in bank text).
Pyrix::Result readBankText(const Pyrix::String& text, Pyrix::ProgramBank& bank);

// Fills the list from the folder as described above and chooses the current
// bank: the bank named startingBankName (ignoring case); else a loaded bank
// named "Default" (the user's own bank is kept as it is); else a new bank
// "Default" of the prototype, put in and made current. A missing folder gives
// only that new bank. Skipped files are appended to skipped.
void loadBanksFolder(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::Program& prototype,
                     const Pyrix::String& startingBankName, std::vector<SkippedBankFile>& skipped);
}
