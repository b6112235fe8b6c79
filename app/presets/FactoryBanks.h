#pragma once

#include "core/File.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <array>
#include <mutex>

// Installation of the factory banks: the artist's, the maker's and the first
// guest artist's bank texts written as "Corvane.bank", "Vardeck.bank" and
// "Derrowin.bank" into the banks folder, in that order, each only when no
// file of that name is there. An existing file, the user's own or one they
// edited, is never rewritten or appended to; the files are created whole or
// not at all (written beside the target and moved into place only when no
// file of that name has appeared meanwhile).
namespace FactoryBanks
{
struct InstalledBank
{
    const char* fileName;
    const char* bankName;
    const char* const* text;
};

// The three installed banks in the order of installation.
const std::array<InstalledBank, 3>& installedBanks();

// True at once, writing nothing, when the file exists. Otherwise the text's
// bytes go into a new file of that name; true when the whole text was
// stored, also when another writer created the file meanwhile (then its file
// stays as it is). False when the file could not be created or written:
// nothing is left behind.
bool writeFileIfMissing(const Pyrix::File& file, const Pyrix::String& text);

// Creates the folder when nothing exists at its path (with missing parents),
// then writes each missing bank file, stopping at the first that fails.
// True when the folder exists and every file is there.
bool installInto(const Pyrix::File& folder);
}

// The process's lock of the factory-bank installation, with its banks
// folder. Whole installations run one at a time; each one writes every bank
// file that is missing, so a file the user deleted comes back with the next
// processor, also within the same process.
class FactoryBankInstallLock : private Pyrix::Uncopyable
{
public:
    // The one lock of the process, made on the first call with that call's
    // folder (thread-safe); later calls return it whatever folder they pass.
    static FactoryBankInstallLock& getInstance(const Pyrix::File& banksFolder);

    const Pyrix::File& getFolder() const { return folder; }

    // Under the lock: installInto the folder. Answers whether the banks are
    // installed.
    bool installFactoryBanks();

    // For tests: an installation of its own over another folder.
    explicit FactoryBankInstallLock(const Pyrix::File& banksFolder);

private:
    std::mutex mutex;
    Pyrix::File folder;
};
