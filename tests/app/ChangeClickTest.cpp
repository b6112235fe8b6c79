// "Amp Model" and whole presets changed while a tone plays, as an offline
// host applies them (a parameter set between two blocks, a preset restored
// as the host's state between two blocks): the band above 6 kHz after each
// change stays within 6 dB of the louder of the two settings held. A 220 Hz
// tone at -12 dBFS has nothing up there but the amplifiers' own harmonics,
// so what rises above both steady states is the change itself.

#include "app/HostParameters.h"
#include "support/AppTestSupport.h"
#include "support/EveryOrderedPair.h"
#include "support/HighBandPeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using AppTest::Processor;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
const double pi = std::acos(-1.0);

// Seconds in samples.
int samples(double seconds)
{
    return static_cast<int>(std::lround(seconds * rate));
}

// A setting plays for its settling time and then the steady window, whose
// loudest sample above 6 kHz is its steady state; a change follows at the
// next block start, and the loudest sample in the time after it is
// measured. The tone fades in over its first 20 ms, so that its start is no
// click of its own for the delay to repeat.
const int fadeIn = samples(0.02);
const int steadyWindow = samples(0.4);
const int afterChange = samples(0.3);

class ChangeClickTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// A processor as an offline host runs it: mono in, stereo out, the
// plug-in's defaults, and everything handed over to other threads done
// before the block that follows.
std::unique_ptr<Processor> makeOfflineProcessor()
{
    auto processor = AppTest::makeProcessor(1, 2, rate, block);
    processor->setNonRealtime(true);
    return processor;
}

// The time a setting plays before its steady window: the amplifiers' and
// the reverb's onset, and with the delay heard, its echoes built up (the
// factory presets' delays are at most 720 ms with a feedback below 0.5:
// after 4 s what is still to come adds less than 3 % to the level).
int settlingFor(const Processor& processor)
{
    const bool delayHeard = processor.getStoredParameterValue(HostParameters::stompsStatus) >= 0.5f &&
                            processor.getStoredParameterValue(HostParameters::delayStatus) >= 0.5f;
    return samples(delayHeard ? 4.0 : 0.6);
}

// The band above 6 kHz of both outputs (the larger of the two at each
// sample) while the tone plays for n samples; before the block that starts
// at sample s, change(s) may change something.
std::vector<double> playHighBand(Processor& processor, int n, const std::function<void(int)>& change)
{
    PyrixTest::HighBandPeak left(rate);
    PyrixTest::HighBandPeak right(rate);
    std::vector<double> band(static_cast<size_t>(n));
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (int at = 0; at < n; at += block)
    {
        const int count = std::min(block, n - at);
        change(at);
        buffer.setSize(2, count, false, false, true);
        buffer.clear();
        for (int i = 0; i < count; ++i)
        {
            const int t = at + i;
            const double envelope = t < fadeIn ? 0.5 - 0.5 * std::cos(pi * t / fadeIn) : 1.0;
            buffer.setSample(0, i, static_cast<float>(envelope * 0.25119 * std::sin(2.0 * pi * 220.0 * t / rate)));
        }
        processor.processBlock(buffer, midi);
        for (int i = 0; i < count; ++i)
        {
            const double l = left.process(buffer.getSample(0, i), false);
            const double r = right.process(buffer.getSample(1, i), false);
            band[static_cast<size_t>(at + i)] = std::max(std::fabs(l), std::fabs(r));
        }
    }
    return band;
}

double peakOf(const std::vector<double>& band, int from, int count)
{
    const auto begin = band.begin() + from;
    return *std::max_element(begin, begin + std::min<int>(count, static_cast<int>(band.size()) - from));
}

double dB(double value)
{
    return 20.0 * std::log10(std::max(value, 1e-12));
}

// The band of a setting played and then changed.
struct Change
{
    std::vector<double> band;
    // The steady window starts here; the change comes at the first block
    // start at or after its end.
    int settling;
};

// The first block start at or after sample at.
int blockStartFrom(int at)
{
    return (at + block - 1) / block * block;
}

// Each change runs on a processor of its own, so that what the effects
// after the amplifier (the delay, the reverb) still carry comes from the
// setting before the change alone: from(processor) makes the setting before,
// then it plays for its settling time and the steady window; to(processor)
// follows between two blocks.
Change playChange(const std::function<void(Processor&)>& from, const std::function<void(Processor&)>& to)
{
    auto processor = makeOfflineProcessor();
    from(*processor);
    const int settling = settlingFor(*processor);
    const int at = blockStartFrom(settling + steadyWindow);
    return {playHighBand(*processor, at + afterChange,
                         [&](int start) {
                             if (start == at)
                                 to(*processor);
                         }),
            settling};
}

// The steady state of what setting(processor) makes.
double steadyOf(const std::function<void(Processor&)>& setting)
{
    auto processor = makeOfflineProcessor();
    setting(*processor);
    const int settling = settlingFor(*processor);
    return peakOf(playHighBand(*processor, settling + steadyWindow, [](int) {}), settling, steadyWindow);
}

// Plays every change (from, to) of settings that set(processor, setting)
// makes, and checks the band after each change against the louder of the
// two settings held (each setting's steady state before its own change, or
// held alone when it never comes first). Returns the largest excess in dB.
double sweep(const std::vector<std::pair<int, int>>& changes, const std::vector<std::string>& names,
             const std::function<void(Processor&, int)>& set)
{
    std::vector<double> steady(names.size(), -1.0);
    std::vector<double> after;
    for (const auto& [from, to] : changes)
    {
        const Change change =
            playChange([&, from = from](Processor& p) { set(p, from); }, [&, to = to](Processor& p) { set(p, to); });
        steady[static_cast<size_t>(from)] = peakOf(change.band, change.settling, steadyWindow);
        after.push_back(peakOf(change.band, blockStartFrom(change.settling + steadyWindow), afterChange));
    }
    for (const auto& change : changes)
    {
        const int to = change.second;
        if (steady[static_cast<size_t>(to)] < 0.0)
            steady[static_cast<size_t>(to)] = steadyOf([&](Processor& p) { set(p, to); });
    }

    double worst = -1000.0;
    std::string worstName;
    for (size_t c = 0; c < changes.size(); ++c)
    {
        const size_t from = static_cast<size_t>(changes[c].first);
        const size_t to = static_cast<size_t>(changes[c].second);
        const double excess = dB(after[c]) - dB(std::max(steady[from], steady[to]));
        const std::string name = names[from] + " to " + names[to];
        EXPECT_LT(excess, 6.0) << name << ": " << dB(after[c]) << " dBFS above 6 kHz, held " << dB(steady[from])
                               << " and " << dB(steady[to]) << " dBFS";
        if (excess > worst)
        {
            worst = excess;
            worstName = name;
        }
    }
    std::printf("worst change: %s, %+.1f dB above the louder setting held\n", worstName.c_str(), worst);
    return worst;
}
} // namespace

// Every ordered pair of the six models, with the cabinets following the
// model (the default lock) and with them off.
TEST_F(ChangeClickTest, AmpModelThroughEveryOrderedPairDoesNotClick)
{
    const std::vector<std::string> models = {"Uberschall", "JCM800", "Plexi", "Super Reverb", "Bassman", "SVT"};
    for (const float cabinets : {1.0f, 0.0f})
    {
        SCOPED_TRACE(cabinets > 0.5f ? "cabinets on" : "cabinets off");
        const std::vector<int> walk = PyrixTest::everyOrderedPair(6);
        std::vector<std::pair<int, int>> changes;
        for (size_t i = 1; i < walk.size(); ++i)
            changes.emplace_back(walk[i - 1], walk[i]);
        sweep(changes, models, [cabinets](Processor& processor, int model) {
            AppTest::setParameter(processor, HostParameters::cabStatus, cabinets);
            AppTest::setParameter(processor, HostParameters::ampModel, static_cast<float>(model) / 5.0f);
        });
    }
}

// Each factory preset to the next, bank by bank, and a few changes across
// the banks, each restored as a host restores its state between two blocks,
// with the delay and the reverb as each preset sets them. A preset that
// changes the amplifier and, with it, a louder output level or the reverb
// switched on: the amplifier fading out is heard through them as it played
// with the preset before, so it rises above neither preset held.
TEST_F(ChangeClickTest, PresetsRestoredAsAHostRestoresThemDoNotClick)
{
    // Every factory preset's state as a host stores it.
    std::vector<juce::MemoryBlock> states;
    std::vector<std::string> names;
    {
        auto source = makeOfflineProcessor();
        auto& banks = source->getProgramBankAggregator();
        for (int b = 0; b < banks.getNumBanks(); ++b)
        {
            // The three factory banks, not the tests' bank "Default".
            if (banks.getBank(b).getName() == Pyrix::String("Default"))
                continue;
            source->selectBank(b, true);
            for (int p = 0; p < banks.getBank(b).getNumPrograms(); ++p)
            {
                source->selectProgram(p, true);
                states.emplace_back();
                source->getStateInformation(states.back());
                names.push_back(banks.getBank(b).getName().toStdString() + ": " +
                                banks.getBank(b).getProgram(p)->getName().toStdString());
            }
        }
    }
    ASSERT_EQ(states.size(), 45u);
    auto indexOf = [&names](const std::string& name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    const std::pair<const char*, const char*> acrossBanks[] = {
        {"Vardeck: 13 Vardeck - Sky Dreams", "Corvane: 13 Tobrey - Tight Rhythm"},
        {"Corvane: 03 XQ Amp 3", "Vardeck: 13 Vardeck - Sky Dreams"},
        {"Derrowin: 04 Kellan Kellan", "Corvane: 17 Artist Tone - Coral Clean"},
        {"Corvane: 12 Tobrey - Heavy Rhythm 2", "Vardeck: 12 Vardeck - Clean 2"},
    };
    std::vector<std::pair<int, int>> changes;
    for (const auto& [from, to] : acrossBanks)
    {
        changes.emplace_back(indexOf(from), indexOf(to));
        ASSERT_LT(changes.back().first, 45) << from;
        ASSERT_LT(changes.back().second, 45) << to;
    }
    for (int i = 1; i < 45; ++i)
        changes.emplace_back(i - 1, i);

    auto restore = [&states](Processor& processor, int preset) {
        const juce::MemoryBlock& state = states[static_cast<size_t>(preset)];
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    };
    sweep(changes, names, restore);
}
