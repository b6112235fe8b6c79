// The preset and bank service without any window or processor: what it
// refuses, what it leaves alone when its target is gone, and what it asks
// of the application (selection, the bank switch, the undo history) once a
// bank file holds a change. Real files in a fresh banks folder; a recording
// application stands in for the product.

#include "app/presets/PresetBankService.h"
#include "framework/ProgramBankFiles.h"
#include "support/NumberedBank.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Pyrix::String;
using Outcome = PresetWriteResult::Outcome;
using Names = std::vector<std::string>;

namespace
{
// Names in bank order, so a comparison checks the positions as well as which presets are left.
Names namesOf(const Pyrix::ProgramBank& bank)
{
    Names names;
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        names.push_back(bank.getProgram(i)->getName().toStdString());
    return names;
}

// Does what the product does with the bank list, and records each call.
class RecordingApplication : public PresetBankService::Application
{
public:
    // Keeps a reference to the bank list, which has to outlive this object.
    explicit RecordingApplication(Pyrix::ProgramBankAggregator& banks_) : banks(banks_) {}

    void selectProgram(int index, bool force) override
    {
        // The call is noted before it is carried out. A forced selection gets a suffix, so tests
        // can tell "select 1" from "select 1 forced".
        calls.push_back("select " + std::to_string(index) + (force ? " forced" : ""));
        // The index applies to whichever bank is current at that moment, so a bank switch has to
        // come before the selection of a preset in the new bank.
        banks.getCurrentBank().setCurrentProgramIndex(index);
    }
    void setCurrentBank(int index) override
    {
        calls.push_back("bank " + std::to_string(index));
        banks.setCurrentBankIndex(index);
    }
    void clearUndoHistory() override { calls.push_back("undo cleared"); }

    Pyrix::ProgramBankAggregator& banks;
    Names calls;
};

// "Studio" (Clean, Crunch, Lead; current, Clean edited), "Live" (Stage) and
// the read-only "Factory" (Factory Clean), each with its file.
struct Fixture
{
    // Builds the three banks, writes their files, and then edits Clean in memory. The edit comes
    // last so that the file of "Studio" still holds the value from before it.
    explicit Fixture(const std::string& name) : folder(PresetTest::freshFolder(name))
    {
        struct Made
        {
            const char* name;
            Names programs;
            bool readOnly;
        };
        for (const Made& made : {Made{"Studio", {"Clean", "Crunch", "Lead"}, false}, Made{"Live", {"Stage"}, false},
                                 Made{"Factory", {"Factory Clean"}, true}})
            banks.putBank(PyrixTest::numberedBank(made.name, made.programs, made.readOnly, PresetTest::prototype(),
                                                  &PresetTest::descriptor()),
                          false);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // doesn't allow.
        for (int i = 0; i < banks.getNumBanks(); ++i)
            EXPECT_TRUE(BankFiles::writeBankFile(banks.getBank(i), fileOf(i)).ok);
        banks.setCurrentBankIndex(0);
        banks.getCurrentBank().getCurrentProgram()->setValue(0, 0.9f);
    }

    // Asks the same helper for the path that was used when the files were written, so the tests
    // don't spell out file names.
    Pyrix::File fileOf(int bankIndex) const
    {
        return BankFiles::bankFileFor(folder, banks.getBank(bankIndex).getName());
    }
    // A snapshot of the file contents in bank order. Comparing two of them reveals a rewritten
    // file, and also a deleted one, which reads as "".
    std::vector<std::string> files() const
    {
        std::vector<std::string> contents;
        for (int i = 0; i < banks.getNumBanks(); ++i)
            contents.push_back(PresetTest::readFile(fileOf(i)));
        return contents;
    }

    // The order of these members matters: they are constructed from top to bottom, and the
    // application and the service are given the ones above them.
    Pyrix::File folder;
    Pyrix::ProgramBankAggregator banks{&PresetTest::descriptor()};
    BankFiles::LegacyNames legacyNames{16, 0.75f};
    RecordingApplication application{banks};
    PresetBankService service{banks, application, folder, legacyNames, PresetTest::descriptor()};
};
}

TEST(PresetBankService, AnOperationWhoseTargetIsGoneChangesNothingAndSaysNothing)
{
    // One stale request: before puts the fixture into the state, and operation makes the call that
    // should find its target missing.
    struct Case
    {
        const char* what;
        std::function<void(Fixture&)> before;
        std::function<PresetWriteResult(PresetBankService&)> operation;
    };
    // Index -1 leaves the list without a current bank. It is set on the list directly, so the
    // recording application notes no call.
    auto noCurrentBank = [](Fixture& f) { f.banks.setCurrentBankIndex(-1); };
    auto nothing = [](Fixture&) {};
    // The fixture has banks 0 to 2, so 3 is just out of range. Current is "Clean" at index 0 of
    // "Studio", and each of the three removals gets one part wrong: the preset, the index or the
    // bank. A matching name alone is therefore not enough to remove anything.
    const Case cases[] = {
        {"store without a current bank", noCurrentBank,
         [](PresetBankService& s) { return s.storeNewPreset(String("Solo")); }},
        {"store into a bank without a current one", noCurrentBank,
         [](PresetBankService& s) { return s.storePresetIntoBank(String("Solo"), 1); }},
        {"store into a bank out of range", nothing,
         [](PresetBankService& s) { return s.storePresetIntoBank(String("Solo"), 3); }},
        {"rename without a current bank", noCurrentBank,
         [](PresetBankService& s) { return s.renameCurrentPreset(String("Solo"), String("Clean")); }},
        {"save without a current bank", noCurrentBank, [](PresetBankService& s) { return s.saveCurrentPreset(); }},
        {"remove a preset that is no longer current", nothing,
         [](PresetBankService& s) { return s.removeCurrentPreset(String("Studio"), String("Crunch"), 1); }},
        {"remove a preset of another index", nothing,
         [](PresetBankService& s) { return s.removeCurrentPreset(String("Studio"), String("Clean"), 2); }},
        {"remove a preset of a bank that is no longer current", nothing,
         [](PresetBankService& s) { return s.removeCurrentPreset(String("Live"), String("Clean"), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that no case sees the state left by another.
        Fixture f("presetservice-gone");
        c.before(f);
        // Taken after the preparation, so the comparison covers just the operation itself.
        const std::vector<std::string> filesBefore = f.files();
        const PresetWriteResult result = c.operation(f.service);
        EXPECT_EQ(result.outcome, Outcome::targetGone);
        // A missing target is reported by the outcome alone. A refusal, by contrast, carries a
        // message, as the removal test checks.
        EXPECT_TRUE(result.message.isNullOrEmpty());
        EXPECT_EQ(f.files(), filesBefore);
        EXPECT_EQ(namesOf(f.banks.getBank(0)), (Names{"Clean", "Crunch", "Lead"}));
        EXPECT_TRUE(f.application.calls.empty());
    }
}

TEST(PresetBankService, RemovingRefusesReadOnlyAndOnlyPresetsAndElseSelectsTheNeighbourBeforeItGoes)
{
    // The bank and preset made current before the removal, the expected outcome, the names left in
    // the bank, and the calls the application should receive.
    struct Case
    {
        int bank;
        int program;
        Outcome outcome;
        Names left;
        Names calls;
    };
    // Removing the first of three selects index 1, the following preset, and removing the last
    // also selects index 1, the one before it. Indices count from before the removal: "Crunch" is
    // selected as 1 and ends up as 0 once "Clean" is gone.
    const Case cases[] = {
        {2, 0, Outcome::refused, {"Factory Clean"}, {}},
        {1, 0, Outcome::refused, {"Stage"}, {}},
        {0, 0, Outcome::done, {"Crunch", "Lead"}, {"select 1"}},
        {0, 2, Outcome::done, {"Clean", "Crunch"}, {"select 1"}},
    };
    for (const Case& c : cases)
    {
        // Bank and preset are packed into one number for the failure output, such as 20 for preset
        // 0 of bank 2.
        SCOPED_TRACE(c.bank * 10 + c.program);
        Fixture f("presetservice-remove");
        f.banks.setCurrentBankIndex(c.bank);
        Pyrix::ProgramBank& bank = f.banks.getBank(c.bank);
        bank.setCurrentProgramIndex(c.program);
        const std::vector<std::string> filesBefore = f.files();
        // A copy of the name, as the preset it belongs to may be gone after the call.
        const String name = bank.getCurrentProgram()->getName();

        const PresetWriteResult removed = f.service.removeCurrentPreset(bank.getName(), name, c.program);
        EXPECT_EQ(removed.outcome, c.outcome) << removed.message;
        EXPECT_EQ(namesOf(bank), c.left);
        EXPECT_EQ(f.application.calls, c.calls);
        // A refusal has to explain itself and leave the files as they were. There is then no
        // changed file to read back.
        if (c.outcome != Outcome::done)
        {
            EXPECT_FALSE(removed.message.isNullOrEmpty());
            EXPECT_EQ(f.files(), filesBefore);
            continue;
        }
        // The file is read into a separate bank, which shows that the removal reached the disk and
        // not just the bank in memory.
        Pyrix::ProgramBank stored(String("?"), PresetTest::prototype(), &PresetTest::descriptor());
        ASSERT_TRUE(Pyrix::ProgramBankFiles::readBankFile(f.fileOf(c.bank), stored, nullptr).ok);
        EXPECT_EQ(namesOf(stored), c.left);
    }
}

TEST(PresetBankService, AStoredPresetForgetsTheUndoHistoryAndInAnotherBankIsAppliedThere)
{
    // The bank to store into, the expected outcome and application calls, and the bank that should
    // be current afterwards.
    struct Case
    {
        int bank;
        Outcome outcome;
        Names calls;
        int currentBank;
    };
    // Storing into the current bank needs no selection call. In "Live" the new preset lands behind
    // "Stage" at index 1, so the bank is switched first, then index 1 is selected with force, and
    // the undo history is cleared last. The read-only bank refuses and triggers no call at all.
    const Case cases[] = {
        {0, Outcome::done, {"undo cleared"}, 0},
        {1, Outcome::done, {"bank 1", "select 1 forced", "undo cleared"}, 1},
        {2, Outcome::refused, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bank);
        Fixture f("presetservice-store");
        const PresetWriteResult stored = f.service.storePresetIntoBank(String("Solo"), c.bank);
        EXPECT_EQ(stored.outcome, c.outcome) << stored.message;
        EXPECT_EQ(f.application.calls, c.calls);
        EXPECT_EQ(f.banks.getCurrentBankIndex(), c.currentBank);
        if (c.outcome == Outcome::done)
        {
            // Holds for both successful cases: the stored preset is the current one afterwards, in
            // whichever bank it went to.
            EXPECT_EQ(f.banks.getCurrentBank().getCurrentProgram()->getName().toStdString(), "Solo");
        }
    }
}

TEST(PresetBankService, LeavingAStateOnlyPresetTakesItOutOfItsBankUnlessTheSwitchIsStale)
{
    Fixture f("presetservice-switch");
    Pyrix::ProgramBank& studio = f.banks.getBank(0);
    // With this mark set, the preset is of the kind that drops out of its bank when it is left.
    studio.getCurrentProgram()->setStored(true);

    // "Clean" is current, so a request naming "Crunch" is out of date. The next request names the
    // right preset but asks for index 5 in a bank that holds one. Both must fail before the
    // application is called or the marked preset is removed.
    EXPECT_FALSE(f.service.switchToPreset(1, 0, String("Crunch"), 0)) << "the switch was asked for another preset";
    EXPECT_FALSE(f.service.switchToPreset(1, 5, String("Clean"), 0)) << "the target is gone";
    EXPECT_TRUE(f.application.calls.empty());
    EXPECT_EQ(namesOf(studio), (Names{"Clean", "Crunch", "Lead"}));

    ASSERT_TRUE(f.service.switchToPreset(1, 0, String("Clean"), 0));
    // The new bank becomes current before its preset is selected, since a selection acts on the
    // current bank.
    EXPECT_EQ(f.application.calls, (Names{"bank 1", "select 0"}));
    EXPECT_EQ(namesOf(studio), (Names{"Crunch", "Lead"}));
    // Index 0 is now "Crunch" with its own value of 0.2. The 0.9 that the fixture put into "Clean"
    // has gone with that preset.
    EXPECT_FLOAT_EQ(studio.getProgram(0)->getParameterValue(0), 0.2f);
}
