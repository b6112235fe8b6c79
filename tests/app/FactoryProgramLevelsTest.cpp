#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "amps/support/PluckedSignal.h"
#include "support/AppTestSupport.h"

using AppTest::Processor;

namespace
{
class FactoryProgramLevels : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};
}

// Every installed factory program is a usable sound at the default input
// level: a plucked guitar signal peaking at -8 dBFS (a typical direct-input
// level) played through each program, after its first half second, never
// reaches full scale at the output.
TEST_F(FactoryProgramLevels, NoFactoryProgramClipsAtTheDefaultInputLevel)
{
    Processor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor.setBusesLayout(layout);
    // Offline, so every program's cabinets are in place at its first block.
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    const auto plucked = PyrixTest::pluckedSignal(48000.0, 48000 * 2, std::pow(10.0, -8.0 / 20.0));
    const std::vector<float> in(plucked.begin(), plucked.end());

    auto& banks = processor.getProgramBankAggregator();
    ASSERT_EQ(3, banks.getNumBanks());
    int programs = 0;
    for (int b = 0; b < banks.getNumBanks(); ++b)
    {
        processor.selectBank(b, true);
        for (int p = 0; p < banks.getBank(b).getNumPrograms(); ++p, ++programs)
        {
            processor.selectProgram(p, true);
            const auto out = AppTest::run(processor, {in}, {512});
            float peak = 0.0f;
            for (const auto& channel : out)
                for (size_t i = 24000; i < channel.size(); ++i)
                    peak = std::max(peak, std::abs(channel[i]));
            EXPECT_LT(peak, 1.0f) << banks.getBank(b).getName().toStdString() << " / "
                                  << banks.getBank(b).getProgram(p)->getName().toStdString();
            EXPECT_GT(peak, 0.01f) << "silent: " << banks.getBank(b).getProgram(p)->getName().toStdString();
        }
    }
    EXPECT_EQ(45, programs);
}
