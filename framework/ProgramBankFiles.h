#pragma once

#include <cstdint>

#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"

namespace Pyrix
{
class ProgramReadListener;

// Banks on disk, in two layouts made of the program and bank documents:
// bank files (one file per bank in one folder, each a bank document with all
// its programs) and the folder-per-bank layout (one sub-folder per bank,
// named after it, with one program document per file). The loaders add to a
// bank list and always leave a current bank; a file that cannot be read,
// parsed or accepted is skipped with a line on the standard error stream
// naming the file and the reason ("Skipped bank file '<path>': <reason>"),
// and every other file still loads. Diagnostic lines of loading and
// conversion go to the standard output.
//
// Bank and program files are read only when they are regular files of at
// most maximumFileSize bytes (see FileInputStream): a FIFO or a device named
// like a bank cannot block loading, and a huge file is refused before it is
// read.
//
// Every file written here replaces its target only once the whole new
// content is stored (written to a sibling and renamed over it); a failed
// write leaves the old file as it was.
class ProgramBankFiles
{
public:
    // The largest bank or program file read; a full factory bank is about
    // 110 KB.
    static constexpr int64_t maximumFileSize = int64_t(16) << 20;

    // Loads every entry of folder whose extension matches (see
    // matchesExtension), in name order, into banks made from prototype; each
    // bank's programs are sorted by name and the bank is put into the list.
    // The bank named defaultBankName (ignoring case) then becomes current, or
    // a new bank "Default" of the prototype is put in and made current. A
    // missing folder gives just that "Default" bank.
    static void loadBankFiles(ProgramBankAggregator& banks, const File& folder, const String& extension,
                              const String& defaultBankName, const Program& prototype, ProgramReadListener* listener);

    // Loads one bank per visible sub-folder of root (names not starting with
    // '.'), each holding one program file per program; names and bank names
    // that disagree with the layout are corrected as they load, and programs
    // keep the versions of their own files. The current bank is chosen as
    // by loadBankFiles.
    static void loadBanksFromFolders(ProgramBankAggregator& banks, const File& root, const String& extension,
                                     const String& defaultBankName, const Program& prototype,
                                     ProgramReadListener* listener);

    // Writes every bank file of sourceFolder as a folder of program files
    // below targetFolder. Stops at the first program file that cannot be
    // written and answers false (files written before stay); true otherwise,
    // also when bank files were skipped or the source folder is missing.
    static bool convertBankFilesToProgramFiles(const ApplicationDescriptor* descriptor, const File& sourceFolder,
                                               const String& bankExtension, const File& targetFolder,
                                               const String& programExtension, const Program& prototype,
                                               ProgramReadListener* listener);

    // Reads a bank document from a file into bank: all or nothing. On
    // failure (no regular file, a file above maximumFileSize, an unreadable
    // file, text that is not JSON, a document the bank reader refuses) the
    // bank is unchanged and the result says why.
    static Result readBankFile(const File& file, ProgramBank& bank, ProgramReadListener* listener);
    // The same for a program document.
    static Result readProgramFile(const File& file, Program& program, ProgramReadListener* listener);

    // Replaces the file's content with the bank document (one line of JSON)
    // or program document. "OK", or the failure; the old file then stays.
    static Result writeBankFile(const ProgramBank& bank, const File& file);
    static Result writeProgramFile(const Program& program, const File& file);

    // The file-system name of a bank or program name: blanks trimmed at both
    // ends, the characters " # @ , ; : < > * ^ | ? \ / removed, at most 128
    // characters kept (a short extension survives the cut), then leading '.'
    // characters removed. The result never names a place outside the folder
    // it is joined to; it may be empty.
    static String legalFileName(const String& name);
    // "User Presets 1" for a bank named exactly "Default", else the legal
    // file name.
    static String bankFolderName(const String& bankName);
    // "User Preset 1" for a program named exactly "Default", else the legal
    // file name.
    static String programFileName(const String& programName);

    // The entry's extension, with the dot when the extension text starts
    // with one, equals the text exactly (so "bank" and ".bank" select the
    // same files, and "X.Bank" neither).
    static bool matchesExtension(const File& entry, const String& extension);
};
}
