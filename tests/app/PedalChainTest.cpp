// The overdrive pedal inside the whole chain at the product's defaults (the
// pedal on): a fresh instance is silent for silence from its first block,
// renders the same samples for the same input and settings whatever the
// block split and whether the host renders in real time or not; at an
// amplifier's highest gain the pedal's clipper adds few aliases.

#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "simulators/amp/AmpSimulator.h"
#include "support/AppTestSupport.h"
#include "support/Peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using AppTest::Processor;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

class PedalChainTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

std::vector<float> sine(double amplitude, double hz, int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * pi * hz * i / rate));
    return x;
}

// The chain's own effects around the amplifier and the cabinets off, so
// that the pedal and the amplifier alone shape the tone.
void pedalAndAmplifierOnly(Processor& processor)
{
    using namespace HostParameters;
    AppTest::setParameter(processor, noiseGateThreshold, 0.0f);
    AppTest::setParameter(processor, delayStatus, 0.0f);
    AppTest::setParameter(processor, reverbStatus, 0.0f);
    AppTest::setParameter(processor, cabStatus, 0.0f);
}
} // namespace

TEST_F(PedalChainTest, AFreshInstanceIsSilentForSilenceFromItsFirstBlock)
{
    for (int outputs : {1, 2})
    {
        SCOPED_TRACE(outputs);
        auto processor = AppTest::makeProcessor(1, outputs, rate, 512);
        const auto out = AppTest::run(*processor, {std::vector<float>(static_cast<size_t>(rate / 2), 0.0f)}, {512});
        for (const auto& channel : out)
            EXPECT_LE(PyrixTest::peak(channel), 1e-10) << "-200 dBFS";
    }
}

TEST_F(PedalChainTest, FreshInstancesRenderTheSameSamplesForAnyBlockSplitInRealTimeOrNot)
{
    // A plucked-like burst while the drive moves every block, then held.
    const int n = static_cast<int>(1.5 * rate);
    std::vector<float> in = sine(0.3, 196.0, n);
    for (int i = 0; i < n; ++i)
        in[static_cast<size_t>(i)] *= static_cast<float>(std::exp(-2.0 * i / rate));
    auto render = [&](int block, bool offline) {
        auto processor = AppTest::makeProcessor(1, 1, rate, block);
        processor->setNonRealtime(offline);
        // (The cabinets' and the time effects' own renders are left out.)
        pedalAndAmplifierOnly(*processor);
        std::vector<float> out(static_cast<size_t>(n));
        for (int start = 0; start < n; start += 960)
        {
            // The drive moves at the same sample for every split (960 is a
            // multiple of each block size below).
            const float drive = start < n / 2 ? static_cast<float>(start) / static_cast<float>(n / 2) : 0.8f;
            AppTest::setParameter(*processor, HostParameters::ampSimulatorParameter(AmpSimulator::od1Drive), drive);
            std::vector<float> piece(in.begin() + start, in.begin() + std::min(n, start + 960));
            const auto rendered = AppTest::run(*processor, {piece}, {block});
            std::copy(rendered[0].begin(), rendered[0].end(), out.begin() + start);
        }
        return out;
    };
    const auto reference = render(480, false);
    EXPECT_GT(PyrixTest::peak(reference), 1e-3);
    for (auto [block, offline] : {std::pair{480, true}, std::pair{64, false}, std::pair{960, true}})
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << block << (offline ? ", offline" : ", real time"));
        const auto out = render(block, offline);
        int differing = 0;
        for (size_t i = 0; i < out.size(); ++i)
            differing += out[i] != reference[i] ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// A 9 kHz sine at -6 dBFS into the Uberschall's lead channel at its highest
// gain with the pedal on (the product's default): at four times 48 kHz every
// harmonic of 9 kHz folds onto a multiple of 3 kHz, so 3, 6, 12, 15 and
// 21 kHz at the output are aliases and 9 and 18 kHz the tone's own. The
// amplifier lifts 3 kHz some 30 dB over 9 kHz, so what the pedal's clipper
// folds back there is what limits this case: with one clipper step a sample
// at four times 48 kHz the aliases came to about +1 dB against 9 kHz, with
// two about -16 dB, with four (as now) about -39 dB (the amplifier alone,
// the pedal off, -30 dB; the other amplifiers with the pedal, -22 to -72).
TEST_F(PedalChainTest, AtTheUberschallsHighestGainThePedalFoldsLittleBackIntoTheBand)
{
    using namespace HostParameters;
    auto processor = AppTest::makeProcessor(1, 1, rate, 512);
    pedalAndAmplifierOnly(*processor);
    const int model = AmpSimulator::uberschallModel;
    AppTest::setParameter(*processor, ampModel, (static_cast<float>(model) + 0.5f) / AmpSimulator::kNumModels);
    AppTest::setParameter(*processor,
                          ampSimulatorParameter(AmpSimulator::modelParameter(model, AmpSimulator::guitarGain)), 1.0f);
    AppTest::setParameter(*processor, odStatus, 1.0f);
    const int settle = static_cast<int>(rate / 2), length = static_cast<int>(rate);
    const auto out = AppTest::run(*processor, {sine(0.5, 9000.0, settle + length)}, {512})[0];
    auto power = [&](double hz) {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum +=
                static_cast<double>(out[static_cast<size_t>(settle + i)]) * std::polar(1.0, -2.0 * pi * hz * i / rate);
        return std::norm(sum);
    };
    double aliases = 0.0;
    for (double hz : {3000.0, 6000.0, 12000.0, 15000.0, 21000.0})
        aliases += power(hz);
    const double dBc = 10.0 * std::log10(aliases / power(9000.0));
    EXPECT_LE(dBc, -25.0);
}
