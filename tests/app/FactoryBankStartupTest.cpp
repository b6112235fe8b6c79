// The processor's factory banks, start-up scan, program storage and bank
// operations over the banks folder of the test's home.

#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "app/presets/FactoryBankTexts.h"
#include "core/File.h"
#include "core/JSON.h"
#include "support/AppTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using AppTest::Processor;
using Pyrix::File;
using Pyrix::String;

namespace
{
std::string readFile(const File& file)
{
    std::ifstream in(file.getPath().toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const File& file, const std::string& bytes)
{
    std::ofstream out(file.getPath().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

const File& banksFolder()
{
    return banksFolderPath();
}

// Every ".bank" file of the banks folder with its bytes.
std::map<std::string, std::string> bankFiles()
{
    std::map<std::string, std::string> files;
    Pyrix::DirectoryEntryIterator children = banksFolder().iterateChildren();
    while (children.hasNext())
    {
        const File entry = children.next();
        if (entry.isFile())
            files[entry.fileName(true).toStdString()] = readFile(entry);
    }
    return files;
}

std::vector<std::string> bankNames(Processor& processor)
{
    std::vector<std::string> names;
    auto& banks = processor.getProgramBankAggregator();
    for (int i = 0; i < banks.getNumBanks(); ++i)
        names.push_back(banks.getBank(i).getName().toStdString());
    return names;
}

std::string current(Processor& processor)
{
    auto& bank = processor.getProgramBankAggregator().getCurrentBank();
    return bank.getName().toStdString() + " / " + bank.getCurrentProgram()->getName().toStdString();
}

float value(const Pyrix::Program& program, const char* name)
{
    return program.getParameterValue(program.indexOfParameter(String(name)));
}

// The product's documents folder (the banks and, beside them, the global
// MIDI bindings), removed before and after each test: the banks folder is
// the process's, so each test starts from a home without it, whatever ran
// before, and leaves none behind.
void removeProductDocuments()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(banksFolder().getPath().toStdString()).parent_path(), ignored);
}

class FactoryBankStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { removeProductDocuments(); }
    void TearDown() override { removeProductDocuments(); }

    juce::ScopedJuceInitialiser_GUI juce;
    void pumpMessages() { PyrixTest::runMessageLoop(50); }
};
}

TEST_F(FactoryBankStartupTest, AFreshHomeGetsTheThreeBanksUpgradedInMemoryWithTheArtistsBankCurrent)
{
    ASSERT_FALSE(banksFolder().exists());
    Processor processor;
    const std::map<std::string, std::string> expected = {
        {"Corvane.bank", kArtistBankJson}, {"Derrowin.bank", kGuestBankOneJson}, {"Vardeck.bank", kMakerBankJson}};
    EXPECT_EQ(expected, bankFiles());
    EXPECT_TRUE(processor.getSkippedBankFiles().empty());
    EXPECT_EQ((std::vector<std::string>{"Corvane", "Derrowin", "Vardeck"}), bankNames(processor));
    EXPECT_EQ("Corvane / 01 XQ Amp 1", current(processor));

    auto& banks = processor.getProgramBankAggregator();
    for (int b = 0; b < banks.getNumBanks(); ++b)
    {
        const Pyrix::ProgramBank& bank = banks.getBank(b);
        EXPECT_EQ(2030, bank.getVersion());
        for (int i = 0; i < bank.getNumPrograms(); ++i)
        {
            const Pyrix::Program& program = *bank.getProgram(i);
            EXPECT_EQ(2030, program.getVersion());
            EXPECT_TRUE(program.isReadOnly());
            EXPECT_FALSE(program.isModified());
            EXPECT_FLOAT_EQ(0.0f, value(program, "Cab Model")) << program.getName().toStdString();
            EXPECT_EQ(String(""), program.getMetadata(String("IRPath")).getString());
        }
    }
    // "05 XQ Amp 5" plays the Bassman (six-choice index 4) through "Cab 5".
    const Pyrix::Program& fifth = *banks.getBank(0).getProgram(4);
    EXPECT_EQ(4, static_cast<int>(value(fifth, "Amp Model") * 6.0f));
    EXPECT_EQ(String("Cab 5"), fifth.getMetadata(String("InternalCabinet")).getString());
    // The current program is applied: its output level reached the processor.
    EXPECT_NEAR(2.0f * 0.749047f, processor.getChain().getOutputGain(), 1e-5f);

    EXPECT_EQ(expected, bankFiles()); // upgraded in memory, never in the files
}

TEST_F(FactoryBankStartupTest, ASecondProcessorOfTheProcessWritesADeletedFactoryBankAgainAndNoOther)
{
    {
        Processor first;
    }
    ASSERT_TRUE(banksFolder().resolveChild("Vardeck.bank").remove().ok);
    writeFile(banksFolder().resolveChild("Corvane.bank"), "edited by the user");
    Processor second;
    EXPECT_EQ(std::string(kMakerBankJson), readFile(banksFolder().resolveChild("Vardeck.bank")));
    EXPECT_EQ("edited by the user", readFile(banksFolder().resolveChild("Corvane.bank")));
    // The edited file is no bank any more: it is reported, and the start goes
    // on with what is left and a bank "Default".
    ASSERT_EQ(1u, second.getSkippedBankFiles().size());
    EXPECT_EQ((std::vector<std::string>{"Derrowin", "Vardeck", "Default"}), bankNames(second));
    EXPECT_EQ("Default / Default", current(second));
}

TEST_F(FactoryBankStartupTest, ARestoredStateLandsInItsBankOrJoinsTheCurrentOne)
{
    Processor processor;
    auto& banks = processor.getProgramBankAggregator();
    const int programs = banks.getBank(0).getNumPrograms();

    // A program of an existing bank and name takes the values; the read-only
    // factory program stays read-only and no program is added.
    Pyrix::Program known(*banks.getBank(2).getProgram(3));
    known.setName(String("4 VARDECK - HIGH GAIN 4"));
    known.setValue(String("Amp1 Gain"), 0.123f);
    processor.storeProgramInBank(known);
    EXPECT_EQ("Vardeck / 4 Vardeck - High Gain 4", current(processor));
    EXPECT_FLOAT_EQ(0.123f, value(*banks.getCurrentBank().getCurrentProgram(), "Amp1 Gain"));
    EXPECT_TRUE(banks.getCurrentBank().getCurrentProgram()->isReadOnly());
    EXPECT_EQ(13, banks.getCurrentBank().getNumPrograms());

    // A new name in an existing bank is appended, stored and writable.
    Pyrix::Program fresh(known);
    fresh.setReadOnly(false);
    fresh.setName(String("Mine"));
    fresh.setBankName(String("corvane"));
    fresh.setReadOnly(true);
    processor.storeProgramInBank(fresh);
    EXPECT_EQ("Corvane / Mine", current(processor));
    EXPECT_EQ(programs + 1, banks.getCurrentBank().getNumPrograms());
    EXPECT_TRUE(banks.getCurrentBank().getCurrentProgram()->isStored());
    EXPECT_FALSE(banks.getCurrentBank().getCurrentProgram()->isReadOnly());

    // No such bank: the current bank takes it under a free name.
    for (const char* bankName : {"Elsewhere", "", "../../etc"})
    {
        Pyrix::Program outside(fresh);
        outside.setReadOnly(false);
        outside.setBankName(String(bankName));
        processor.storeProgramInBank(outside);
    }
    EXPECT_EQ("Corvane / Mine 2 2 2", current(processor));
    EXPECT_EQ(programs + 4, banks.getCurrentBank().getNumPrograms());
    EXPECT_TRUE(banks.getCurrentBank().containsProgram(String("Mine 2")));
    // Nothing of it reached a file.
    EXPECT_EQ(kArtistBankJson, readFile(banksFolder().resolveChild("Corvane.bank")));
}

TEST_F(FactoryBankStartupTest, AStateRestoredOnAnotherThreadIsAppliedOnTheMessageThread)
{
    Processor processor;
    auto& banks = processor.getProgramBankAggregator();
    processor.selectProgram(5, true);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.selectProgram(0, true);

    std::thread host([&] { processor.setStateInformation(state.getData(), static_cast<int>(state.getSize())); });
    host.join();
    EXPECT_EQ(0, banks.getCurrentBank().getCurrentProgramIndex()); // not yet: the bank list is the message thread's
    // The processor's message-thread work runs on its timer, which a loaded
    // machine can hold back longer than one short pump.
    PyrixTest::runMessageLoopUntil([&] { return banks.getCurrentBank().getCurrentProgramIndex() == 5; }, 5000);
    EXPECT_EQ(5, banks.getCurrentBank().getCurrentProgramIndex());
    EXPECT_EQ(25, banks.getCurrentBank().getNumPrograms());
}

TEST_F(FactoryBankStartupTest, OfflineAStateRestoredOnAnotherThreadIsAppliedBeforeTheCallReturns)
{
    // A host exporting: the blocks after the restore hear it from their first
    // sample, whatever the message thread's timing.
    Processor processor;
    auto& banks = processor.getProgramBankAggregator();
    processor.selectProgram(5, true);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.selectProgram(0, true);

    processor.setNonRealtime(true);
    std::thread host([&] { processor.setStateInformation(state.getData(), static_cast<int>(state.getSize())); });
    host.join();
    EXPECT_EQ(5, banks.getCurrentBank().getCurrentProgramIndex());
    pumpMessages();
    EXPECT_EQ(5, banks.getCurrentBank().getCurrentProgramIndex());
}

TEST_F(FactoryBankStartupTest, CreateRenameAndRemoveKeepEveryOtherBankFileByteForByte)
{
    Processor processor;
    writeFile(
        banksFolder().resolveChild("Other.bank"),
        R"({"Name": "Other", "Application": {"Name": "VDK Sonavel - Corvane"}, "Programs": [{"Name": "O1", "Parameters": []}]})");
    const auto before = bankFiles();
    auto& banks = processor.getProgramBankAggregator();
    processor.selectProgram(2, true);
    processor.getHostParameter(25)->setValueNotifyingHost(0.9f); // an unsaved change

    ASSERT_TRUE(processor.createBank(String("Mine")).ok);
    EXPECT_EQ("Mine / 03 XQ Amp 3", current(processor));
    EXPECT_TRUE(banksFolder().resolveChild("Mine.bank").exists());
    EXPECT_FLOAT_EQ(0.9f, value(*banks.getCurrentBank().getCurrentProgram(), "Amp1 Gain"));
    EXPECT_FALSE(banks.getCurrentBank().getCurrentProgram()->isModified());

    // Refused: a listed name, a name without a file name, a file of the user.
    writeFile(banksFolder().resolveChild("Taken.bank"), "not a bank of mine");
    EXPECT_EQ(String("A Bank named 'corvane' already exists, please remove it and try again or choose another name."),
              processor.createBank(String("corvane")).message);
    EXPECT_FALSE(processor.createBank(String("/..")).ok);
    EXPECT_FALSE(processor.renameCurrentBank(String("Taken")).ok);
    EXPECT_EQ("not a bank of mine", readFile(banksFolder().resolveChild("Taken.bank")));
    ASSERT_TRUE(banksFolder().resolveChild("Taken.bank").remove().ok);

    ASSERT_TRUE(processor.renameCurrentBank(String("Yours")).ok);
    EXPECT_FALSE(banksFolder().resolveChild("Mine.bank").exists());
    EXPECT_EQ("Yours / 03 XQ Amp 3", current(processor));
    Pyrix::Variant renamed;
    ASSERT_TRUE(Pyrix::JSON::parseJsonText(String(readFile(banksFolder().resolveChild("Yours.bank"))), renamed).ok);
    EXPECT_EQ(String("Yours"), renamed.getObject().getValue(String("Name")).getString());

    // A name with separators stays in the folder.
    ASSERT_TRUE(processor.renameCurrentBank(String("../Up/There")).ok);
    EXPECT_TRUE(banksFolder().resolveChild("UpThere.bank").exists());
    EXPECT_FALSE(banksFolder().resolveChild("Yours.bank").exists());

    const int index = banks.getCurrentBankIndex();
    ASSERT_TRUE(processor.removeCurrentBank().ok);
    EXPECT_FALSE(banksFolder().resolveChild("UpThere.bank").exists());
    EXPECT_EQ(index - 1, banks.getCurrentBankIndex());
    EXPECT_EQ(before, bankFiles());

    // Loading again finds the same banks and files.
    Processor again;
    EXPECT_EQ((std::vector<std::string>{"Corvane", "Derrowin", "Other", "Vardeck"}), bankNames(again));
    EXPECT_EQ(before, bankFiles());
}
