#include <gtest/gtest.h>

#include "app/presets/FactoryBanks.h"
#include "core/File.h"
#include "support/AppTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

using AppTest::Processor;

namespace
{
class HostPrograms : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

std::string banksFolder()
{
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string base = documents != nullptr ? documents : std::string(std::getenv("HOME")) + "/Documents";
    return base + "/VDK/Sonavel/Corvane/Banks";
}
}

// The host's program list is the 45 factory programs as built in, in the
// order of the installed banks, under "<bank>: <program>"; a fresh instance
// starts on the artist bank's default program.
TEST_F(HostPrograms, TheListIsTheFactoryProgramsOfTheInstalledBanksInOrder)
{
    Processor processor;
    ASSERT_EQ(processor.getNumPrograms(), 45);
    const FactoryProgramList& factory = processor.getFactoryPrograms();
    const std::vector<std::pair<int, const char*>> examples = {{0, "Corvane: 01 XQ Amp 1"},
                                                               {24, "Corvane: 25 Artist Tone - Summit Rhythm"},
                                                               {25, "Vardeck: 1 Vardeck - High Gain 1"},
                                                               {38, "Derrowin: 01 Storm Path"},
                                                               {44, "Derrowin: 07 Night Walk"}};
    for (const auto& [index, name] : examples)
        EXPECT_EQ(processor.getProgramName(index).toStdString(), name);
    std::set<std::string> names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_TRUE(names.insert(processor.getProgramName(i).toStdString()).second) << i;
    EXPECT_EQ(factory.getDefaultIndex(), 0);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // The instance plays it: its parameters are the program's.
    for (int i = 0; i < 92; ++i)
        EXPECT_FLOAT_EQ(processor.getParameters()[i]->getValue(), factory.get(0).program.getParameterValue(i)) << i;
    // Out of range: no name, nothing selected.
    EXPECT_EQ(processor.getProgramName(45), juce::String());
    processor.setCurrentProgram(45);
    processor.setCurrentProgram(-1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}

// Selecting a host program loads the factory program: its values and its
// bank and name become current, whatever the home's bank file holds.
TEST_F(HostPrograms, SelectingOneLoadsTheBuiltInProgramEvenWhenTheHomesBankDiffers)
{
    {
        Processor installer; // installs the factory banks into the home
    }
    // The user's Vardeck bank now has other values (a bank file the user
    // edited): every "0.5" of its text becomes "0.25".
    const std::string file = banksFolder() + "/Vardeck.bank";
    std::string text;
    {
        std::ifstream in(file);
        ASSERT_TRUE(in.good()) << file;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t at = text.find("0.500000"); at != std::string::npos; at = text.find("0.500000", at))
        text.replace(at, 8, "0.250000");
    {
        std::ofstream out(file, std::ios::trunc);
        out << text;
    }

    Processor processor;
    const FactoryProgramList& factory = processor.getFactoryPrograms();
    for (const int k : {9, 30, 44})
    {
        SCOPED_TRACE(factory.getDisplayName(k));
        processor.setCurrentProgram(k);
        EXPECT_EQ(processor.getCurrentProgram(), k);
        const Pyrix::Program* current = processor.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->getName().toStdString(), factory.get(k).program.getName().toStdString());
        EXPECT_EQ(processor.getProgramBankAggregator().getCurrentBank().getName().toStdString(),
                  factory.get(k).bankName.toStdString());
        int differs = 0;
        for (int i = 0; i < 92; ++i)
        {
            // To the six decimals that program JSON keeps.
            EXPECT_NEAR(processor.getParameters()[i]->getValue(), factory.get(k).program.getParameterValue(i), 1e-6)
                << i;
            differs += factory.get(k).program.getParameterValue(i) != factory.get(0).program.getParameterValue(i);
        }
        EXPECT_GT(differs, 0) << "the program does not differ from the first";
    }
    // The built-in list did not take the edited file's values.
    Processor other;
    for (int i = 0; i < 92; ++i)
        EXPECT_FLOAT_EQ(other.getFactoryPrograms().get(30).program.getParameterValue(i),
                        factory.get(30).program.getParameterValue(i));
}

// A host that selects a program on its own thread and saves its project at
// once gets the program it chose: the state it reads before the message
// thread has applied the program is that program's, so the project reopens
// on it.
TEST_F(HostPrograms, AStateReadRightAfterAProgramChangeOnTheHostsThreadCarriesThatProgram)
{
    Processor processor;
    const FactoryProgramList& factory = processor.getFactoryPrograms();
    for (const int k : {12, 38})
    {
        SCOPED_TRACE(factory.getDisplayName(k));
        juce::MemoryBlock saved;
        std::thread host([&] {
            processor.setCurrentProgram(k);
            processor.getStateInformation(saved);
        });
        host.join();

        Processor reopened;
        reopened.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        const Pyrix::Program* current = reopened.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->getName().toStdString(), factory.get(k).program.getName().toStdString());
        for (int i = 0; i < 92; ++i)
            EXPECT_NEAR(reopened.getParameters()[i]->getValue(), factory.get(k).program.getParameterValue(i), 1e-6)
                << i;
    }
}
