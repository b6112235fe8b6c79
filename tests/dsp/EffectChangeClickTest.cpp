// The delay's and the reverb's settings changed alone while a tone plays:
// the band above 6 kHz after the change stays near what the settings held
// put there. A 220 Hz sine through a delay or a reverb has next to nothing
// up there, so a jump of a level or of the delay's read position shows as
// a click far above it.

#include "dsp/reverb/LongPlateReverb.h"
#include "dsp/delay/PingPongDelayEffect.h"
#include "support/HighBandPeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Delay = Pyrix::PingPongDelayEffect<double>;
using Reverb = Pyrix::LongPlateReverb;

constexpr float rate = 48000.0f;
constexpr int block = 256;
const double pi = std::acos(-1.0);

int samples(double seconds)
{
    return static_cast<int>(std::lround(seconds * rate));
}

// The tone fades in over 20 ms, so its start is no click for the delay to
// repeat.
double tone(int t)
{
    const int fade = samples(0.02);
    const double envelope = t < fade ? 0.5 - 0.5 * std::cos(pi * t / fade) : 1.0;
    return envelope * 0.5 * std::sin(2.0 * pi * 220.0 * t / rate);
}

double dB(double value)
{
    return 20.0 * std::log10(std::max(value, 1e-15));
}

// "Delay Time" value for a delay of ms with the 0.01 .. 1000 ms range.
float timeValue(double ms)
{
    return static_cast<float>((ms - 0.01) / (1000.0 - 0.01));
}

struct Stereo
{
    std::vector<double> left, right;
};

// The tone through a processor in mono-to-stereo form, n samples in blocks
// of the given size; before the block that starts at sample s, change(s).
Stereo play(Pyrix::AudioProcessor& processor, int n, int blockSize, const std::function<void(int)>& change)
{
    Stereo out{std::vector<double>(static_cast<size_t>(n)), std::vector<double>(static_cast<size_t>(n))};
    std::vector<double> in(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        in[static_cast<size_t>(i)] = tone(i);
    for (int at = 0; at < n; at += blockSize)
    {
        change(at);
        processor.processMonoToStereo(in.data() + at, out.left.data() + at, out.right.data() + at,
                                      std::min(blockSize, n - at));
    }
    return out;
}

// The band above 6 kHz of both outputs, the larger at each sample.
std::vector<double> highBand(const Stereo& out)
{
    PyrixTest::HighBandPeak left(rate);
    PyrixTest::HighBandPeak right(rate);
    std::vector<double> band(out.left.size());
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = std::max(std::fabs(left.process(out.left[i], false)), std::fabs(right.process(out.right[i], false)));
    return band;
}

double peakOf(const std::vector<double>& band, int from, int count)
{
    return *std::max_element(band.begin() + from, band.begin() + from + count);
}

std::unique_ptr<Delay> makeDelay()
{
    auto delay = std::make_unique<Delay>("Ping Pong Delay", 0.01, 1000.0, rate);
    delay->setBlockSize(4096);
    delay->setTempo(120.0f);
    delay->setParameter(Delay::delayTimeParameter, timeValue(152.0));
    return delay;
}

std::unique_ptr<Reverb> makeReverb()
{
    auto reverb = std::make_unique<Reverb>("Long Plate Reverb", rate);
    reverb->setBlockSize(4096);
    reverb->setParameter(Reverb::decayParameter, 0.5f);
    return reverb;
}

struct Step
{
    const char* name;
    std::function<std::unique_ptr<Pyrix::AudioProcessor>()> make;
    int parameter;
    float from;
    float to;
    // Settings before the step (after make).
    std::function<void(Pyrix::AudioProcessor&)> prepare = [](Pyrix::AudioProcessor&) {};
};

std::vector<Step> steps()
{
    auto delay = [] { return std::unique_ptr<Pyrix::AudioProcessor>(makeDelay()); };
    auto reverb = [] { return std::unique_ptr<Pyrix::AudioProcessor>(makeReverb()); };
    auto synced = [](Pyrix::AudioProcessor& p) { static_cast<Delay&>(p).setParameter(Delay::bpmSyncParameter, 1.0f); };
    return {
        {"Delay Mix up", delay, Delay::wetLevelParameter, 0.1f, 0.9f},
        {"Delay Mix down", delay, Delay::wetLevelParameter, 0.9f, 0.0f},
        {"Delay Feedback", delay, Delay::feedbackParameter, 0.1f, 0.8f},
        {"Delay Dry Level", delay, Delay::dryLevelParameter, 1.0f, 0.2f},
        {"Delay Time longer", delay, Delay::delayTimeParameter, timeValue(152.0), timeValue(433.0)},
        {"Delay Time shorter", delay, Delay::delayTimeParameter, timeValue(152.0), timeValue(3.0)},
        // From 152 ms to a quarter note at 120 BPM (500 ms) and back.
        {"BPM Sync on", delay, Delay::bpmSyncParameter, 0.0f, 1.0f},
        {"BPM Sync off", delay, Delay::bpmSyncParameter, 1.0f, 0.0f},
        {"Delay Tempo", delay, Delay::delayTempoParameter, 0.5f, 0.3f, synced},
        {"Reverb Wet Level up", reverb, Reverb::wetLevelParameter, 0.1f, 1.0f},
        {"Reverb Wet Level down", reverb, Reverb::wetLevelParameter, 1.0f, 0.0f},
        {"Reverb Dry Level", reverb, Reverb::dryLevelParameter, 1.0f, 0.3f},
    };
}

const int settling = samples(2.0);
const int steadyWindow = samples(0.3);
const int afterChange = samples(0.3);
// At the sample rate and block size of the test, a block start.
const int changeAt = (settling + steadyWindow + block - 1) / block * block;
// Below this the band holds nothing a listener hears; the levels' glides
// leave up to about -110 dBFS there, a level or a read position that jumps
// tens of dB more.
constexpr double quiet = -100.0;
} // namespace

TEST(EffectChangeClickTest, EachSettingStepsWithoutAClick)
{
    for (const Step& step : steps())
    {
        SCOPED_TRACE(step.name);
        auto processor = step.make();
        auto& component = dynamic_cast<Pyrix::ProgrammableComponent&>(*processor);
        step.prepare(*processor);
        component.setParameter(step.parameter, step.from);
        const std::vector<double> band = highBand(play(*processor, changeAt + afterChange, block, [&](int at) {
            if (at == changeAt)
                component.setParameter(step.parameter, step.to);
        }));
        const double steady = dB(peakOf(band, settling, steadyWindow));
        const double after = dB(peakOf(band, changeAt, afterChange));
        EXPECT_LT(after, std::max(steady + 6.0, quiet)) << "held " << steady << " dBFS";
        std::printf("%-24s held %7.1f dBFS, after the step %7.1f dBFS\n", step.name, steady, after);
    }
}

// A step's glide or fade is counted per sample: a change between two blocks
// gives the same output whatever the blocks around it.
TEST(EffectChangeClickTest, AnyBlockSplitGivesTheSameChange)
{
    for (const Step& step : steps())
    {
        SCOPED_TRACE(step.name);
        auto render = [&](int blockSize) {
            auto processor = step.make();
            auto& component = dynamic_cast<Pyrix::ProgrammableComponent&>(*processor);
            step.prepare(*processor);
            component.setParameter(step.parameter, step.from);
            // 12288 is a block start of every split; the fade and the glide
            // run across the following block boundaries.
            return play(*processor, 16384, blockSize, [&](int at) {
                if (at == 12288)
                    component.setParameter(step.parameter, step.to);
            });
        };
        const Stereo expected = render(4096);
        // Splits that all have a block start at 12288.
        for (int blockSize : {1, 96, 256, 1024})
        {
            SCOPED_TRACE(blockSize);
            const Stereo out = render(blockSize);
            EXPECT_EQ(out.left, expected.left);
            EXPECT_EQ(out.right, expected.right);
        }
    }
}
