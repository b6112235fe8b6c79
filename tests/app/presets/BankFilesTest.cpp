// The preset operations on the bank files, without any window: saving the
// current preset in place, storing a copy under a new name (into the current
// bank or another one), renaming and removing a preset. Each case writes real
// files into a fresh banks folder and reads them back with the framework's
// bank reader.

#include "app/presets/BankFiles.h"
#include "framework/ProgramBankFiles.h"
#include "support/FileSizeLimit.h"
#include "support/NumberedBank.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using PresetTest::readFile;
using Pyrix::File;
using Pyrix::String;
using Outcome = PresetWriteResult::Outcome;
using Names = std::vector<std::string>;

namespace
{
// Built on the first call and shared by all later ones, so each operation in these tests gets the
// same settings.
const BankFiles::LegacyNames& legacyNames()
{
    static const BankFiles::LegacyNames names(16, 0.75f);
    return names;
}

// Taken from the same descriptor the test banks are built with, so files are written for the
// parameter set the reader expects.
int version()
{
    return PresetTest::descriptor().getVersionNumber();
}

// The first parameter of each program follows from its position: the first gets 0.1, the second
// 0.2, the third 0.3. So "Studio" has Clean 0.1, Crunch 0.2 and Lead 0.3, while a bank made as
// {"Lead", "Clean"} has Lead at 0.1. The expected values in the tests rest on this numbering.
Pyrix::ProgramBank makeBank(const char* name, const Names& programs, bool readOnly = false)
{
    return PyrixTest::numberedBank(name, programs, readOnly, PresetTest::prototype(), &PresetTest::descriptor());
}

// Bank order is kept, so comparing two results checks the position of each preset as well as its
// presence.
Names namesOf(const Pyrix::ProgramBank& bank)
{
    Names names;
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        names.push_back(bank.getProgram(i)->getName().toStdString());
    return names;
}

// The bank as its file holds it.
struct FileBank
{
    // While this is false the other members keep their initial values: no names, no values and a
    // default of -1.
    bool read = false;
    Names names;
    int defaultProgram = -1;
    // Parameter 0 of each program, at the same index as its name in names.
    std::vector<float> firstValues;

    // Looks the name up letter for letter, so "crunch" does not find "Crunch". A missing name
    // fails the test but lets it go on, with -1 as a value that no expectation here uses.
    float valueOf(const std::string& name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return firstValues[i];
        ADD_FAILURE() << name << " is not in the file";
        return -1.0f;
    }
};

// Reads into a scratch bank of its own, so the result shows what is on disk and takes nothing from
// the banks in memory that a test has changed.
FileBank readBack(const File& file)
{
    FileBank result;
    Pyrix::ProgramBank bank(String("?"), PresetTest::prototype(), &PresetTest::descriptor());
    result.read = Pyrix::ProgramBankFiles::readBankFile(file, bank, nullptr).ok;
    // Without this return, whatever the scratch bank holds after a failed read would pass for the
    // contents of the file.
    if (!result.read)
        return result;
    result.names = namesOf(bank);
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        result.firstValues.push_back(bank.getProgram(i)->getParameterValue(0));
    result.defaultProgram = bank.getCurrentProgramIndex();
    return result;
}

// Names of the direct entries only, files and folders alike. A directory iterator promises no
// order, so a set makes two listings comparable.
std::set<std::string> entriesOf(const File& folder)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder.getPath().toStdString()))
        entries.insert(entry.path().filename().string());
    return entries;
}

// One banks folder with its banks: "Studio" (Clean, Crunch, Lead; current),
// "Live" (Stage) and the read-only "Factory" (Factory Clean), each with its
// file. The current preset, Clean, has an unsaved edit (parameter 0 at 0.9).
struct BanksFolder
{
    // The order of the putBank calls fixes the bank indices: Studio 0, Live 1, Factory 2. Tests
    // that pass a plain index depend on it. The checks are EXPECT because the ASSERT macros return
    // from the function, which a constructor does not allow.
    explicit BanksFolder(const std::string& name) : folder(PresetTest::freshFolder(name))
    {
        banks.putBank(makeBank("Studio", {"Clean", "Crunch", "Lead"}), false);
        banks.putBank(makeBank("Live", {"Stage"}), false);
        banks.putBank(makeBank("Factory", {"Factory Clean"}, true), false);
        for (int i = 0; i < banks.getNumBanks(); ++i)
            EXPECT_TRUE(
                BankFiles::writeBankFile(banks.getBank(i), fileOf(banks.getBank(i).getName().toStdString())).ok);
        banks.setCurrentBankIndex(0);
        // The edit must come after the files are written: disk then holds 0.1 for Clean while
        // memory holds 0.9, and a test can tell which of the two an operation used.
        current().setValue(0, 0.9f);
    }

    // Asks the code under test for the path, so the tests look at the same file the operations
    // write.
    File fileOf(const std::string& bankName) const { return BankFiles::bankFileFor(folder, String(bankName.c_str())); }
    FileBank fileBank(const std::string& bankName) const { return readBack(fileOf(bankName)); }
    // Writes the bank's file as another instance would.
    void storeElsewhere(const Pyrix::ProgramBank& bank)
    {
        // Only the file changes; the banks in memory know nothing of it, which is how a file gets
        // ahead of memory in these tests. A failed ASSERT leaves this function, not the calling
        // test.
        ASSERT_TRUE(BankFiles::writeBankFile(bank, fileOf(bank.getName().toStdString())).ok);
    }

    // The name must belong to one of the banks put in by the constructor, since the index found is
    // used without a check.
    Pyrix::ProgramBank& bank(const char* name) { return banks.getBank(banks.indexOfBank(String(name))); }
    Pyrix::ProgramBank& studio() { return bank("Studio"); }
    // Follows the current indices at the time of the call: Clean at first, but Crunch once a test
    // has set Studio's program index to 1.
    Pyrix::Program& current() { return *banks.getCurrentBank().getCurrentProgram(); }

    File folder;
    Pyrix::ProgramBankAggregator banks{&PresetTest::descriptor()};
};

}

// ---- Save in place --------------------------------------------------------------------

TEST(BankFilesPresets, SaveInPlaceMergesTheCurrentPresetIntoWhatTheFileHoldsNow)
{
    // Every case changes the file behind memory's back, then saves Crunch from memory. The save
    // has to start from the file's present list and put in the one preset; writing memory's list
    // instead would drop what another instance stored.
    struct Case
    {
        const char* what;
        std::function<void(BanksFolder&)> before; // what happened to the file meanwhile
        // Expected order in the file after the save.
        Names fileNames;
    };
    const Case cases[] = {
        {"the file as memory holds it", [](BanksFolder&) {}, {"Clean", "Crunch", "Lead"}},
        {"another instance added a preset and moved the file's default",
         [](BanksFolder& b) {
             // "Other" exists only in this file, never in memory, so it survives only if the save
             // reads the file first.
             Pyrix::ProgramBank other = makeBank("Studio", {"Clean", "Crunch", "Lead", "Other"});
             other.setCurrentProgramIndex(2);
             b.storeElsewhere(other);
         },
         {"Clean", "Crunch", "Lead", "Other"}},
        {"another instance removed the preset and reordered the rest",
         [](BanksFolder& b) {
             // Crunch is gone from this file, so there is no slot to update and the save appends
             // it: {"Lead", "Clean"} becomes {"Lead", "Clean", "Crunch"}.
             b.storeElsewhere(makeBank("Studio", {"Lead", "Clean"}));
         },
         {"Lead", "Clean", "Crunch"}},
        {"the file is missing",
         [](BanksFolder& b) { fs::remove(b.fileOf("Studio").getPath().toStdString()); },
         {"Clean", "Crunch", "Lead"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BanksFolder b("bankfiles-save");
        c.before(b);
        b.studio().setCurrentProgramIndex(1);
        // Crunch starts at 0.2 in memory and in each file that has it, so 0.44 in the file can
        // only come from this save.
        b.current().setValue(0, 0.44f);

        const PresetWriteResult saved = BankFiles::savePresetInPlace(b.studio(), b.folder, legacyNames(), version());

        ASSERT_EQ(saved.outcome, Outcome::done) << saved.message;
        EXPECT_EQ(saved.message.toStdString(), "OK");
        const FileBank file = b.fileBank("Studio");
        // The lines below index into the values read, so there is no point in going on without a
        // readable file.
        ASSERT_TRUE(file.read);
        EXPECT_EQ(file.names, c.fileNames);
        EXPECT_FLOAT_EQ(file.valueOf("Crunch"), 0.44f);
        // Lead comes first only in the reordered file, where its position gives it 0.1. Elsewhere
        // it is third with 0.3, and when the file is missing that value has to come from memory.
        EXPECT_FLOAT_EQ(file.valueOf("Lead"), c.fileNames[0] == "Lead" ? 0.1f : 0.3f)
            << "the others as the file had them";
        EXPECT_EQ(file.defaultProgram, 0);
        // Memory: only the saved preset changes, and only its saved values.
        EXPECT_EQ(namesOf(b.studio()), (Names{"Clean", "Crunch", "Lead"}));
        EXPECT_EQ(b.studio().getCurrentProgramIndex(), 1);
        EXPECT_FALSE(b.current().isModified());
        // A cleared modified flag alone would not show that the saved values became the ones to
        // return to. If they had not, reverting would bring back 0.2.
        b.current().revertToDefaults(false);
        EXPECT_FLOAT_EQ(b.current().getParameterValue(0), 0.44f) << "reverting returns to what was just saved";
    }
}

// Read-only can be set on the bank or on a single preset, and either must stop the save before the
// file is touched. Each has its own message, naming the bank or the preset.
TEST(BankFilesPresets, ReadOnlyBanksAndPresetsAreNeverSavedInPlace)
{
    struct Case
    {
        const char* what;
        const char* bank;
        std::function<void(BanksFolder&)> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"read-only bank", "Factory", [](BanksFolder&) {},
         "The bank 'Factory' is read-only: presets cannot be stored in it."},
        {"read-only preset of a writable bank", "Studio", [](BanksFolder& b) { b.current().setReadOnly(true); },
         "The preset 'Clean' is read-only."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BanksFolder b("bankfiles-save-readonly");
        // Runs after the files were written, so the read-only mark on Clean exists in memory only
        // and the refusal has to come from there.
        c.prepare(b);
        Pyrix::ProgramBank& bank = b.bank(c.bank);
        bank.getCurrentProgram()->setValue(0, 0.7f);
        const std::string before = readFile(b.fileOf(c.bank));

        const PresetWriteResult saved = BankFiles::savePresetInPlace(bank, b.folder, legacyNames(), version());

        EXPECT_EQ(saved.outcome, Outcome::refused);
        EXPECT_EQ(saved.message.toStdString(), c.message);
        // Compares the whole text of the file, so a change beyond the names and first values would
        // show as well.
        EXPECT_EQ(readFile(b.fileOf(c.bank)), before);
        // A refusal that cleared the flag would make the edit look saved.
        EXPECT_TRUE(bank.getCurrentProgram()->isModified());
    }
}

// ---- A copy under a new name ------------------------------------------------------------

TEST(BankFilesPresets, StoreNewPresetWritesTheTargetFileThenMemory)
{
    // The source is the same in all cases: Studio's current preset Clean, with its unsaved 0.9.
    // Only the target bank, the name and the state of the target file vary.
    struct Case
    {
        const char* what;
        const char* bank;
        const char* name;
        std::function<void(BanksFolder&)> before;
        Outcome outcome;
        Names fileNames;   // of the target bank, after
        // May be shorter than the file's list: presets that another instance added to the file are
        // kept there but not taken into memory.
        Names memoryNames; // of the target bank, after
        // The target bank's current preset afterwards: the new copy on success, the one from
        // before when nothing was stored.
        const char* targetCurrent;
    };
    // Names are matched without regard to letter case. Storing "crunch" takes over the slot of
    // "Crunch" with the new spelling, so the bank still has three presets, not four.
    const Case cases[] = {
        {"a new name in the current bank",
         "Studio",
         "Solo",
         [](BanksFolder&) {},
         Outcome::done,
         {"Clean", "Crunch", "Lead", "Solo"},
         {"Clean", "Crunch", "Lead", "Solo"},
         "Solo"},
        {"a name of the current bank in other letter case",
         "Studio",
         "crunch",
         [](BanksFolder&) {},
         Outcome::done,
         {"Clean", "crunch", "Lead"},
         {"Clean", "crunch", "Lead"},
         "crunch"},
        {"another bank",
         "Live",
         "Solo",
         [](BanksFolder&) {},
         Outcome::done,
         {"Stage", "Solo"},
         {"Stage", "Solo"},
         "Solo"},
        {"another bank whose file gained presets meanwhile",
         "Live",
         "Solo",
         [](BanksFolder& b) {
             // Encore reaches the file after Live was put into memory, so the store must append
             // Solo to the file's list, not write out memory's.
             b.storeElsewhere(makeBank("Live", {"Stage", "Encore"}));
         },
         Outcome::done,
         {"Stage", "Encore", "Solo"},
         {"Stage", "Solo"},
         "Solo"},
        {"a name only the file holds, stored by another instance",
         "Live",
         "Encore",
         [](BanksFolder& b) {
             // Memory has no Encore, so only a look at the file reveals the clash. Going ahead
             // would overwrite a preset the user of this instance has never seen.
             b.storeElsewhere(makeBank("Live", {"Stage", "Encore"}));
         },
         Outcome::nameTakenInFile,
         {"Stage", "Encore"},
         {"Stage"},
         "Stage"},
        {"a read-only bank",
         "Factory",
         "Solo",
         [](BanksFolder&) {},
         Outcome::refused,
         {"Factory Clean"},
         {"Factory Clean"},
         "Factory Clean"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BanksFolder b("bankfiles-store");
        c.before(b);
        // Taken after the other instance's write, which is thus part of the state that a refused
        // store must leave alone.
        const std::string before = readFile(b.fileOf(c.bank));
        const int bankIndex = b.banks.indexOfBank(String(c.bank));

        const PresetWriteResult stored =
            BankFiles::storeNewPreset(b.banks, bankIndex, String(c.name), b.folder, legacyNames(), version());

        ASSERT_EQ(stored.outcome, c.outcome) << stored.message;
        const FileBank file = b.fileBank(c.bank);
        EXPECT_EQ(file.names, c.fileNames);
        EXPECT_EQ(namesOf(b.bank(c.bank)), c.memoryNames);
        EXPECT_EQ(b.bank(c.bank).getCurrentProgram()->getName().toStdString(), c.targetCurrent);
        EXPECT_EQ(b.banks.getCurrentBankIndex(), 0) << "the caller makes another bank current";
        const Pyrix::Program& clean = *b.studio().getProgram(0);
        if (stored.ok())
        {
            // The copy takes the current value with the unsaved edit, 0.9, not the 0.1 last saved
            // for Clean.
            EXPECT_FLOAT_EQ(file.valueOf(c.name), 0.9f);
            EXPECT_FLOAT_EQ(b.bank(c.bank).getCurrentProgram()->getParameterValue(0), 0.9f);
            EXPECT_FALSE(b.bank(c.bank).getCurrentProgram()->isModified());
            // The source is expected back at its saved value only while its slot still bears its
            // own name.
            if (clean.getName() == String("Clean"))
            {
                EXPECT_FLOAT_EQ(clean.getParameterValue(0), 0.1f) << "the unsaved edit moved into the copy";
                EXPECT_FALSE(clean.isModified());
            }
            continue;
        }
        EXPECT_EQ(readFile(b.fileOf(c.bank)), before) << "nothing written";
        EXPECT_TRUE(clean.isModified()) << "the edit stays where it was";
        // The two texts name Factory and Encore outright, so a further failing case with another
        // bank or name needs its own text here.
        EXPECT_EQ(stored.message.toStdString(),
                  c.outcome == Outcome::refused
                      ? "The bank 'Factory' is read-only: presets cannot be stored in it."
                      : "A preset named 'Encore' has already been stored by another instance, please choose another "
                        "name.");
    }
}

// ---- Rename and remove ------------------------------------------------------------------

TEST(BankFilesPresets, RenameChangesFileAndMemoryAndKeepsTheUnsavedEdit)
{
    // Crunch is current with 0.2 saved and 0.55 unsaved, so the value found in the file tells
    // which of the two a rename wrote. A rename is no save: the edit must stay unsaved in memory.
    struct Case
    {
        const char* what;
        const char* newName;
        const char* oldName;
        std::function<void(BanksFolder&)> before;
        Outcome outcome;
        Names fileNames;
        // Checked where the rename replaces Clean, the file's first preset: {"Clean", "Crunch",
        // "Lead"} becomes {"clean", "Lead"}, and the default must be index 0, the renamed preset.
        int fileDefault; // -1: not checked
        Names memoryNames;
        // Read only after a successful rename; the 0.0 of the failing cases is never compared.
        float fileValue; // of the renamed preset in the file
    };
    const Case cases[] = {
        // The file keeps the renamed preset's saved values.
        {"a new name",
         "Heavy",
         "Crunch",
         [](BanksFolder&) {},
         Outcome::done,
         {"Clean", "Heavy", "Lead"},
         -1,
         {"Clean", "Heavy", "Lead"},
         0.2f},
        {"onto another preset, which goes",
         "clean",
         "Crunch",
         [](BanksFolder&) {},
         Outcome::done,
         {"clean", "Lead"},
         0,
         {"clean", "Lead"},
         0.2f},
        // A preset the file lacks joins it last, with its current values.
        {"a preset the file lacks",
         "Heavy",
         "Crunch",
         [](BanksFolder& b) {
             // With no Crunch in the file there are no saved values to carry over, so the current
             // 0.55 is written. The orders then differ: Heavy is last in the file but keeps second
             // place in memory.
             b.storeElsewhere(makeBank("Studio", {"Clean", "Lead"}));
         },
         Outcome::done,
         {"Clean", "Lead", "Heavy"},
         -1,
         {"Clean", "Heavy", "Lead"},
         0.55f},
        {"a name only the file holds",
         "Encore",
         "Crunch",
         [](BanksFolder& b) {
             // Encore is unknown to memory, so the clash must be found in the file, and both sides
             // keep their names.
             b.storeElsewhere(makeBank("Studio", {"Clean", "Crunch", "Lead", "Encore"}));
         },
         Outcome::nameTakenInFile,
         {"Clean", "Crunch", "Lead", "Encore"},
         -1,
         {"Clean", "Crunch", "Lead"},
         0.0f},
        {"no longer the current preset",
         "Heavy",
         "Lead",
         [](BanksFolder&) {},
         Outcome::refused,
         {"Clean", "Crunch", "Lead"},
         -1,
         {"Clean", "Crunch", "Lead"},
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BanksFolder b("bankfiles-rename");
        c.before(b);
        b.studio().setCurrentProgramIndex(1);
        b.current().setValue(0, 0.55f);

        // The old name states which preset the caller means. It must still be the current one: in
        // the last case it is Lead while Crunch is current, and the rename is refused.
        const PresetWriteResult renamed = BankFiles::renamePreset(b.studio(), String(c.newName), String(c.oldName),
                                                                  b.folder, legacyNames(), version());

        ASSERT_EQ(renamed.outcome, c.outcome) << renamed.message;
        const FileBank file = b.fileBank("Studio");
        EXPECT_EQ(file.names, c.fileNames);
        if (c.fileDefault >= 0)
        {
            EXPECT_EQ(file.defaultProgram, c.fileDefault);
        }
        EXPECT_EQ(namesOf(b.studio()), c.memoryNames);
        // Holds in every case, even where the current values went into the file along with the new
        // name.
        EXPECT_TRUE(b.current().isModified());
        EXPECT_FLOAT_EQ(b.current().getParameterValue(0), 0.55f);
        if (renamed.ok())
        {
            EXPECT_EQ(b.current().getName().toStdString(), c.newName);
            EXPECT_FLOAT_EQ(file.valueOf(c.newName), c.fileValue);
        }
    }
}

TEST(BankFilesPresets, RemoveFromFileMakesTheNeighbourTheFilesDefault)
{
    struct Case
    {
        const char* removed;
        Names left;
        // The preset before the removed one becomes the default, or the new first one if the first
        // was removed: without Lead it is Crunch, without Crunch it is Clean, without Clean it is
        // Crunch.
        const char* fileDefault;
    };
    for (const Case& c : {Case{"Clean", {"Crunch", "Lead"}, "Crunch"}, Case{"Crunch", {"Clean", "Lead"}, "Clean"},
                          Case{"Lead", {"Clean", "Crunch"}, "Crunch"}})
    {
        SCOPED_TRACE(c.removed);
        BanksFolder b("bankfiles-remove");
        const PresetWriteResult removed =
            BankFiles::removePresetFromFile(b.studio(), String(c.removed), b.folder, legacyNames(), version());
        ASSERT_TRUE(removed.ok()) << removed.message;
        const FileBank file = b.fileBank("Studio");
        EXPECT_EQ(file.names, c.left);
        // Must stop here on -1, because the next line uses the default as an index.
        ASSERT_GE(file.defaultProgram, 0);
        EXPECT_EQ(file.names[size_t(file.defaultProgram)], c.fileDefault);
        EXPECT_EQ(namesOf(b.studio()), (Names{"Clean", "Crunch", "Lead"})) << "memory is the caller's";
    }

    // A preset the file does not hold (one from a host's state) writes nothing.
    BanksFolder b("bankfiles-remove-absent");
    const std::string before = readFile(b.fileOf("Studio"));
    // Removing a name the file lacks counts as success, since the file is already as the caller
    // wants it.
    EXPECT_TRUE(
        BankFiles::removePresetFromFile(b.studio(), String("From Host"), b.folder, legacyNames(), version()).ok());
    EXPECT_EQ(readFile(b.fileOf("Studio")), before);
}

// ---- Writes that fail ---------------------------------------------------------------------

TEST(BankFilesPresets, AWriteThatFailsIsReportedAndChangesNeitherTheFileNorMemory)
{
    // Each operation is run under each kind of failure. Every one must get as far as writing its
    // file, otherwise it would be refused or succeed without meeting the failure.
    struct Operation
    {
        const char* what;
        // Also tells the failure which file to spoil, and the checks which file must stay the
        // same.
        const char* bank; // whose file is written
        std::function<PresetWriteResult(BanksFolder&)> run;
        // Only the beginning of the expected message; the path of the banks folder follows it.
        const char* message;
    };
    const Operation operations[] = {
        {"save in place", "Studio",
         [](BanksFolder& b) { return BankFiles::savePresetInPlace(b.studio(), b.folder, legacyNames(), version()); },
         BankFiles::presetSaveFailedMessage},
        {"new preset in the current bank", "Studio",
         [](BanksFolder& b) {
             return BankFiles::storeNewPreset(b.banks, 0, String("Solo"), b.folder, legacyNames(), version());
         },
         BankFiles::presetSaveFailedMessage},
        {"new preset in another bank", "Live",
         [](BanksFolder& b) {
             // Index 1 is Live. The preset copied is still Studio's Clean, so a failure here could
             // harm either bank.
             return BankFiles::storeNewPreset(b.banks, 1, String("Solo"), b.folder, legacyNames(), version());
         },
         BankFiles::presetSaveFailedMessage},
        {"rename", "Studio",
         [](BanksFolder& b) {
             // Clean is the current preset, as a rename requires; another old name would be
             // refused before any write.
             return BankFiles::renamePreset(b.studio(), String("Heavy"), String("Clean"), b.folder, legacyNames(),
                                            version());
         },
         BankFiles::presetSaveFailedMessage},
        {"remove", "Studio",
         [](BanksFolder& b) {
             // Crunch is in the file. A name that is not there would return success without
             // writing.
             return BankFiles::removePresetFromFile(b.studio(), String("Crunch"), b.folder, legacyNames(), version());
         },
         BankFiles::presetRemoveFailedMessage},
    };

    // Each way of failing prepares the folder and returns what undoes it
    // afterwards; the operation runs while it holds.
    struct Failure
    {
        const char* what;
        std::function<std::function<void()>(BanksFolder&, const std::string& bank)> hold;
    };
    const Failure failures[] = {
        {"read-only banks folder",
         [](BanksFolder& b, const std::string&) -> std::function<void()> {
             // Mode 0555 still allows listing and reading, so the bank file can be read, but no
             // entry can be created, renamed or removed in the folder.
             const std::string path = b.folder.getPath().toStdString();
             ::chmod(path.c_str(), 0555);
             // The path is captured by value because this function runs after the local string is
             // gone. The mode must be restored because the next operation sets up a folder of the
             // same name.
             return [path] { ::chmod(path.c_str(), 0755); };
         }},
        {"a folder where the bank file should be",
         [](BanksFolder& b, const std::string& bank) -> std::function<void()> {
             const std::string path = b.fileOf(bank).getPath().toStdString();
             // The file has to go first, as a directory cannot be created under a name already in
             // use.
             fs::remove(path);
             fs::create_directory(path);
             // Nothing to undo: the directory stays until the folder is set up afresh for the next
             // operation.
             return [] {};
         }},
        {"a disk that fills up during the write",
         [](BanksFolder&, const std::string&) -> std::function<void()> {
             // Held by a shared pointer because std::function needs a callable that can be copied.
             // Once this function has returned, the returned callable holds the limit, and its
             // reset ends it.
             auto full = std::make_shared<PyrixTest::FileSizeLimit>(512);
             EXPECT_TRUE(full->active);
             return [full]() mutable { full.reset(); };
         }},
    };

    // Root ignores permissions: the read-only folder then cannot fail a write.
    bool permissionsHold = true;
    {
        const File probeFolder = PresetTest::freshFolder("bankfiles-permission-probe");
        const std::string path = probeFolder.getPath().toStdString();
        ::chmod(path.c_str(), 0555);
        // Tries a real write instead of asking for the user's identity, so it also covers other
        // setups in which permissions do not bind.
        const int probe = ::open((path + "/probe").c_str(), O_CREAT | O_WRONLY, 0644);
        permissionsHold = probe < 0;
        if (probe >= 0)
            ::close(probe);
        ::chmod(path.c_str(), 0755);
    }

    for (const Failure& failure : failures)
    {
        // The failure is recognised by its text, so this string and the one in the table must be
        // changed together.
        if (std::string(failure.what) == "read-only banks folder" && !permissionsHold)
        {
            std::cout << "[ NOTE     ] skipping \"" << failure.what << "\": this user ignores permissions\n";
            continue;
        }
        for (const Operation& op : operations)
        {
            SCOPED_TRACE(std::string(failure.what) + ": " + op.what);
            // A new folder for each operation, so that neither the damage done by a failure nor a
            // changed bank carries over to the next.
            BanksFolder b("bankfiles-write-fails");
            const Names studioBefore = namesOf(b.studio());
            const Names liveBefore = namesOf(b.bank("Live"));
            const std::string before = readFile(b.fileOf(op.bank));
            // The full-disk case limits files to 512 bytes; a bank file that fitted within that
            // would be written without an error.
            ASSERT_GT(before.size(), 1024u) << "larger than the full disk's room";
            const std::function<void()> release = failure.hold(b, op.bank);
            // Listed after the failure is set up, so that its own changes to the folder do not
            // count as leftovers of the operation.
            const std::set<std::string> entriesBefore = entriesOf(b.folder);

            const PresetWriteResult result = op.run(b);
            const std::set<std::string> entriesAfter = entriesOf(b.folder);
            // Released before the checks, so that they run under normal conditions, but after the
            // second listing, which must show the folder just as the failed write left it.
            release();

            EXPECT_EQ(result.outcome, Outcome::writeFailed) << result.message;
            EXPECT_EQ(result.message.toStdString(), op.message + b.folder.getPath().toStdString());
            EXPECT_EQ(entriesAfter, entriesBefore) << "no half-written file left behind";
            // Where a directory took the place of the bank file there is no text to compare.
            if (fs::is_regular_file(b.fileOf(op.bank).getPath().toStdString()))
            {
                EXPECT_EQ(readFile(b.fileOf(op.bank)), before);
            }
            // Both banks are checked whichever was the target, since storing into Live takes its
            // preset from Studio.
            EXPECT_EQ(namesOf(b.studio()), studioBefore);
            EXPECT_EQ(namesOf(b.bank("Live")), liveBefore);
            EXPECT_EQ(b.current().getName().toStdString(), "Clean");
            EXPECT_TRUE(b.current().isModified()) << "the unsaved edit is still there";
        }
    }
}
