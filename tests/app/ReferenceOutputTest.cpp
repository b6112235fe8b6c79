// The whole plug-in chain against its recorded output (see
// support/ReferenceOutput.h) for a table of settings: every amplifier model
// with the pedal off and on, the second cabinet mixed in and alone, and the
// delay and reverb before and after the amplifier. Work on the structure of
// the code must leave the output exactly as it was.
//
// After a deliberate change of the sound (of a model, the pedal, a cabinet
// or an effect), record again with
//   PYRIX_WRITE_REFERENCE_OUTPUT=1 ctest --test-dir build -R ReferenceOutput
// and commit tests/reference.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "support/AppTestSupport.h"
#include "support/ReferenceOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using AppTest::Processor;
using Pyrix::Variant;
using Signal = std::vector<std::vector<float>>;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

class ReferenceOutputTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// A small linear congruential generator: the same numbers on every library.
struct Lcg
{
    std::uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

// Plucked notes every 0.1 s (six decaying harmonics and a noise attack) at
// rising levels, then silence for the effect tails; the right channel plays
// other notes. Half a second.
Signal pluckedStereoSignal()
{
    static const double fundamentals[2][4] = {{82.41, 110.0, 146.83, 196.0}, {123.47, 164.81, 220.0, 293.66}};
    const int n = static_cast<int>(0.5 * rate);
    const int every = n / 5;
    Signal x(2, std::vector<float>(static_cast<std::size_t>(n), 0.0f));
    Lcg lcg{777u};
    for (int c = 0; c < 2; ++c)
        for (int note = 0; note < 4; ++note)
        {
            const double level = 0.04 * std::pow(2.5, note);
            for (int i = note * every; i < 4 * every; ++i)
            {
                const double t = static_cast<double>(i - note * every) / rate;
                double v = 0.0;
                for (int h = 1; h <= 6; ++h)
                    v += std::exp(-t * (3.0 + 2.0 * h)) / h * std::sin(2.0 * pi * fundamentals[c][note] * h * t);
                if (i - note * every < 240)
                    v += 0.3 * lcg.next();
                x[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] += static_cast<float>(level * v);
            }
        }
    return x;
}

struct Setting
{
    std::string name;
    int model; // 0..5
    bool pedal;
    float balance; // 0: cabinet 1 only .. 1: cabinet 2 only
    // Null: both cabinets are the model's (locked to it); else the second.
    const char* secondCabinet;
    bool effectsAfterAmp;
};

std::vector<Setting> settings()
{
    std::vector<Setting> table;
    for (int model = 0; model < 6; ++model)
        for (bool pedal : {false, true})
            table.push_back(
                {"model" + std::to_string(model) + (pedal ? "-pedal" : ""), model, pedal, 0.0f, nullptr, true});
    table.push_back({"model2-both-cabinets", 2, false, 0.5f, "Cab 5", true});
    table.push_back({"model4-second-cabinet", 4, true, 1.0f, "Cab 1", true});
    table.push_back({"model1-effects-before-amp", 1, true, 0.5f, "Cab 3", false});
    return table;
}

void apply(Processor& processor, const Setting& s)
{
    using namespace HostParameters;
    processor.setProgramMetadata(MetadataKeys::routing, Variant("Stereo"));
    AppTest::switchEverythingOn(processor);
    AppTest::setParameter(processor, ampModel, (static_cast<float>(s.model) + 0.5f) / 6.0f);
    AppTest::setParameter(processor, odStatus, s.pedal ? 1.0f : 0.0f);
    AppTest::setParameter(processor, balance, s.balance);
    if (s.secondCabinet != nullptr)
    {
        processor.setProgramMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
        processor.setProgramMetadata(MetadataKeys::internalCabinet2, Variant(s.secondCabinet));
    }
    AppTest::setParameter(processor, delayPosition, s.effectsAfterAmp ? 1.0f : 0.0f);
    AppTest::setParameter(processor, reverbPosition, s.effectsAfterAmp ? 1.0f : 0.0f);
    AppTest::setParameter(processor, delayTime, 0.05f);
    AppTest::setParameter(processor, delayMix, 0.5f);
    AppTest::setParameter(processor, reverbWetLevel, 0.5f);
    // The locked cabinets of the model are rendered now, not by the worker
    // at some later block.
    processor.getChain().getCabSimulator().completePendingRenders();
}
}

TEST_F(ReferenceOutputTest, EverySettingOfTheTableSoundsAsRecorded)
{
    const Signal in = pluckedStereoSignal();
    for (const Setting& s : settings())
    {
        SCOPED_TRACE(s.name);
        auto processor = AppTest::makeProcessor(2, 2, rate, 512);
        apply(*processor, s);
        const Signal out = AppTest::run(*processor, in, {512});
        ASSERT_EQ(out.size(), 2u);
        std::vector<float> interleaved;
        interleaved.reserve(2 * out[0].size());
        for (std::size_t i = 0; i < out[0].size(); ++i)
        {
            interleaved.push_back(out[0][i]);
            interleaved.push_back(out[1][i]);
        }
        PyrixTest::checkReferenceOutput("chain", s.name, interleaved);
    }
}
