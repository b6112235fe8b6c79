#pragma once

#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"

#include <string>
#include <vector>

// A bank file that the scan of the banks folder passed over, and why (or, for
// a bank that loaded, one part of it that was dropped).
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
// A bank keeps everything of it that can be read. A file that cannot be read
// at all adds nothing to the list and is reported with the reason: not a
// regular file of at most ProgramBankFiles::maximumFileSize bytes, not UTF-8,
// not JSON (the reader limits the nesting depth), not a bank of this product,
// a bank name that gives no file name, bank attributes or metadata of the
// wrong type, or more than ProgramBank::maximumPrograms (999) programs.
// Within a readable bank, what cannot be read is dropped and reported, and
// the rest loads: a program that is not an object with a name, attributes of
// their types and a "Parameters" array; a parameter entry that is not an
// object of one member, names no parameter of the prototype or holds no
// number; a metadata key the prototype lacks or a value not of the type of
// its default (keys whose default is null take any value). A number outside
// 0 to 1 is limited to that range, and a "Default Program" that is none of
// the programs read gives the first.
namespace BankFolderLoader
{
// The bank that is current after the scan when it is there.
extern const char* const artistBankName; // "Corvane"

// Whether the document is a bank that can be read for the prototype (see
// above); on success readable is the document without what cannot be read,
// and a line for each part dropped or changed is appended to dropped (when
// given). The failure names the first fault that makes the bank unreadable.
Pyrix::Result checkBankDocument(const Pyrix::Variant& document, const Pyrix::Program& prototype,
                                Pyrix::Variant& readable, std::vector<std::string>* dropped);

// Reads the bank file into bank, keeping what can be read (on failure bank is
// unchanged and the result says why); the lines of what was dropped are
// appended to dropped (when given).
Pyrix::Result readBankFile(const Pyrix::File& file, Pyrix::ProgramBank& bank,
                           std::vector<std::string>* dropped = nullptr);

// The same for a bank document given as text (a built-in bank text).
Pyrix::Result readBankText(const Pyrix::String& text, Pyrix::ProgramBank& bank);

// Fills the list from the folder as described above and chooses the current
// bank: the bank named startingBankName (ignoring case); else a loaded bank
// named "Default" (the user's own bank is kept as it is); else a new bank
// "Default" of the prototype, put in and made current. A missing folder gives
// only that new bank. Skipped files are appended to skipped, and what was
// dropped from the banks loaded to dropped (when given), one entry each.
void loadBanksFolder(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::Program& prototype,
                     const Pyrix::String& startingBankName, std::vector<SkippedBankFile>& skipped,
                     std::vector<SkippedBankFile>* dropped = nullptr);
}
