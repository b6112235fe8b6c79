#include "app/chain/SignalChain.h"
#include "framework/ProcessingState.h"
#include "support/Noise.h"
#include "support/Peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ProcessingState = Pyrix::ProcessingState;
using PyrixTest::noise;
using Signal = std::vector<std::vector<float>>;

namespace
{
using PyrixTest::peak;

float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float s) { return std::isfinite(s); });
}

std::unique_ptr<SignalChain> makeChain(float rate = 48000.0f, int blockSize = 512, int road = SignalChain::Mono)
{
    auto chain = std::make_unique<SignalChain>();
    chain->setRoutingMode(road);
    EXPECT_TRUE(chain->prepareSampleRate(rate));
    EXPECT_TRUE(chain->prepareBlockSize(blockSize));
    chain->reset();
    return chain;
}

// The amp simulators (with their overdrive) and the cabinets passed by: the
// chain is then linear, and a click keeps its shape.
void bypassAmpAndCabinets(SignalChain& chain)
{
    for (int channel : {0, 1})
    {
        chain.getAmpSimulator(channel).setParameter(AmpSimulator::ampStatus, 0.0f);
        chain.getAmpSimulator(channel).setParameter(AmpSimulator::odStatus, 0.0f);
    }
    chain.getCabSimulator().setParameter(CabSimulator::cabStatusParameter, 0.0f);
    chain.reset();
}

template <typename Effect>
void switchOn(Effect& processor, int statusParameter)
{
    processor.setMasterState(ProcessingState::Active, true);
    processor.setParameter(statusParameter, 1.0f);
    processor.setProcessingState(ProcessingState::Active);
}

// The gates, every delay and every reverb switched on (more than a program
// can: a program puts each effect either before or after the amplifier).
void switchEffectsOn(SignalChain& chain)
{
    for (int channel : {0, 1})
    {
        chain.getNoiseGate(channel).setParameter(Pyrix::NoiseGate::thresholdParameter, 0.1f);
        chain.getNoiseGate(channel).setParameter(Pyrix::NoiseGate::statusParameter, 1.0f);
        switchOn(chain.getPreDelay(channel), 0);
        switchOn(chain.getPreReverb(channel), Pyrix::LongPlateReverb::statusParameter);
    }
    switchOn(chain.getPostDelay(), 0);
    switchOn(chain.getPostReverb(), Pyrix::LongPlateReverb::statusParameter);
    chain.reset();
}

// Runs the input through the chain in blocks of the sizes given (repeated);
// the second channel is left out for one output channel.
Signal run(SignalChain& chain, Signal signal, const std::vector<int>& blockSizes, bool oneChannel = false)
{
    const int n = static_cast<int>(signal[0].size());
    size_t next = 0;
    for (int offset = 0; offset < n;)
    {
        const int count = std::min(blockSizes[next++ % blockSizes.size()], n - offset);
        float* right = oneChannel ? nullptr : signal[1].data() + offset;
        chain.processBlock(signal[0].data() + offset, right, count);
        offset += count;
    }
    return signal;
}
}

TEST(SignalChain, NothingRunsBeforeTheFirstBlockSizeIsPrepared)
{
    SignalChain chain;
    EXPECT_TRUE(chain.prepareSampleRate(48000.0f));
    EXPECT_FALSE(chain.prepareBlockSize(0));
    EXPECT_FALSE(chain.prepareBlockSize(-5));
    EXPECT_EQ(chain.getPreparedBlockSize(), 0);
    const Signal in = {noise(256, 0.5f, 1), noise(256, 0.5f, 2)};
    Signal block = in;
    EXPECT_FALSE(chain.processBlock(block[0].data(), block[1].data(), 256));
    EXPECT_EQ(block, in);
}

TEST(SignalChain, AnyBlockSplitGivesTheSameOutputOnEveryRoad)
{
    struct Case
    {
        int road;
        bool effects;
    };
    const Case cases[] = {{SignalChain::Mono, false},       {SignalChain::Mono, true},
                          {SignalChain::MonoStereo, false}, {SignalChain::MonoStereo, true},
                          {SignalChain::Stereo, false},     {SignalChain::Stereo, true}};
    const Signal in = {noise(6000, 0.3f, 3), noise(6000, 0.3f, 4)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "road " << c.road << (c.effects ? " with effects" : ""));
        auto whole = makeChain(48000.0f, 4096, c.road);
        auto split = makeChain(48000.0f, 4096, c.road);
        if (c.effects)
        {
            switchEffectsOn(*whole);
            switchEffectsOn(*split);
        }
        // 6000 samples in one block run in pieces of the largest prepared
        // size (2048); the other splits are ragged. The amp simulators'
        // start transient (far below hearing) depends on the split a little.
        const Signal a = run(*whole, in, {6000});
        const Signal b = run(*split, in, {1, 7, 64, 333, 2048, 5});
        ASSERT_TRUE(allFinite(a[0]) && allFinite(a[1]));
        EXPECT_GT(peak(a[0]), 1e-3f);
        EXPECT_LE(maxDifference(a[0], b[0]), 1e-6f);
        EXPECT_LE(maxDifference(a[1], b[1]), 1e-6f);
        if (c.road == SignalChain::Mono)
        {
            EXPECT_EQ(a[0], a[1]);
        }
        if (c.road == SignalChain::Stereo)
        {
            EXPECT_NE(a[0], a[1]);
        }
    }
}

TEST(SignalChain, OneOutputChannelRunsTheMonoRoadWhateverTheRouting)
{
    const std::vector<float> in = noise(4096, 0.3f, 5);
    auto mono = makeChain(48000.0f, 512, SignalChain::Mono);
    const Signal expected = run(*mono, {in, in}, {512});
    for (int road : {int(SignalChain::MonoStereo), int(SignalChain::Stereo), 7, -1})
    {
        SCOPED_TRACE(road);
        auto chain = makeChain(48000.0f, 512, road);
        const Signal out = run(*chain, {in, {}}, {512}, true);
        EXPECT_EQ(out[0], expected[0]);
        EXPECT_EQ(chain->getInputMeter(1).getLevel(), 0.0f);
    }
    // A routing mode out of range on two channels is the mono road too.
    auto wild = makeChain(48000.0f, 512, 7);
    EXPECT_EQ(run(*wild, {in, noise(4096, 0.9f, 6)}, {512}), expected);
}

TEST(SignalChain, AClickArrivesAtTheReportedLatencyAtEveryRate)
{
    for (float rate : {32000.0f, 44100.0f, 48000.0f, 64000.0f, 88200.0f, 96000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        auto chain = makeChain(rate, 512);
        bypassAmpAndCabinets(*chain);
        Signal in(2, std::vector<float>(4096, 0.0f));
        const int at = 300;
        in[0][at] = 0.5f;
        const Signal out = run(*chain, in, {512});
        const auto largest = std::max_element(out[0].begin(), out[0].end(),
                                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(static_cast<int>(largest - out[0].begin()) - at, chain->getLatency());
        // The amp simulators run at the rate times the power of two the
        // oversampler realises.
        const int factor = chain->getOversampler().getOversamplingFactor();
        EXPECT_EQ(factor & (factor - 1), 0);
        EXPECT_LE(factor, SignalChain::oversamplingFactorFor(rate));
        EXPECT_GT(2 * factor, SignalChain::oversamplingFactorFor(rate));
        EXPECT_FLOAT_EQ(chain->getAmpSimulator(1).getSampleRate(), rate * static_cast<float>(factor));
    }
}

// The index of the largest sample of x.
size_t largestSample(const std::vector<float>& x)
{
    const auto largest =
        std::max_element(x.begin(), x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<size_t>(largest - x.begin());
}

// Where the largest sample of x lies, between samples: the vertex of the
// parabola through it and its neighbours.
double peakPosition(const std::vector<float>& x)
{
    const size_t i = largestSample(x);
    if (i == 0 || i + 1 >= x.size())
        return static_cast<double>(i);
    const double a = std::fabs(x[i - 1]), b = std::fabs(x[i]), c = std::fabs(x[i + 1]);
    const double curvature = a - 2.0 * b + c;
    return static_cast<double>(i) + (curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0);
}

// A click of 0.01 with each stage that delays or shapes it on or off, at
// rates whose oversampling factors are 8, 4, 2 and 1. The reported latency
// is the same whatever is switched (the pedal's delay is matched on its
// bypass). The digital path alone (the pedal off or its stomp-box slot off,
// the amplifier and the cabinets off) is a pure delay: the click lands on
// the latency. With the pedal on it lands within its circuit's own phase
// (some 25 microseconds) after the latency, never before; at 22050 Hz, whose
// band ends at 11 kHz, the pedal's band-limited response peaks some 45
// microseconds late, so there it is only checked not to come early. The
// amplifier's and the cabinets' responses peak later still, never before the
// latency.
TEST(SignalChain, AClickLandsOnTheLatencyWhateverIsSwitched)
{
    enum Expect
    {
        onTheLatency,
        withinThePedalsPhase,
        notBefore
    };
    struct Stages
    {
        const char* name;
        bool pedal, slot, amp, cab;
        Expect expect;
    };
    const Stages table[] = {
        {"nothing", false, true, false, false, onTheLatency},
        {"pedal", true, true, false, false, withinThePedalsPhase},
        {"pedal, stomp boxes off", true, false, false, false, onTheLatency},
        {"amplifier", false, true, true, false, notBefore},
        {"cabinets", false, true, false, true, notBefore},
        {"pedal and cabinets", true, true, false, true, notBefore},
        {"pedal, amplifier and cabinets", true, true, true, true, notBefore},
    };
    constexpr double pedalPhaseSeconds = 25e-6;
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        int digitalPathLatency = -1;
        for (const Stages& stages : table)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << stages.name);
            auto chain = makeChain(rate, 512);
            for (int channel : {0, 1})
            {
                AmpSimulator& amp = chain->getAmpSimulator(channel);
                amp.setParameter(AmpSimulator::odStatus, stages.pedal ? 1.0f : 0.0f);
                amp.setOverdriveSlotEnabled(stages.slot);
                amp.setParameter(AmpSimulator::ampStatus, stages.amp ? 1.0f : 0.0f);
            }
            chain->getCabSimulator().setParameter(CabSimulator::cabStatusParameter, stages.cab ? 1.0f : 0.0f);
            chain->settle();
            const int at = 3000;
            Signal in(2, std::vector<float>(8192, 0.0f));
            in[0][at] = 0.01f;
            const Signal out = run(*chain, in, {512});
            const double arrival = peakPosition(out[0]) - at;
            const int latency = chain->getLatency();
            if (digitalPathLatency < 0)
                digitalPathLatency = latency;
            EXPECT_EQ(latency, digitalPathLatency);
            switch (stages.expect)
            {
                case onTheLatency:
                    EXPECT_EQ(static_cast<int>(largestSample(out[0])) - at, latency);
                    break;
                case withinThePedalsPhase:
                    EXPECT_GE(arrival, latency);
                    if (rate > 22050.0f)
                        EXPECT_LE(arrival, latency + pedalPhaseSeconds * rate);
                    break;
                case notBefore:
                    EXPECT_GE(arrival, latency);
                    break;
            }
        }
    }
}

TEST(SignalChain, ARateThatIsNoPositiveNumberChangesNothing)
{
    auto chain = makeChain(96000.0f, 256);
    const int latency = chain->getLatency();
    for (float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(chain->prepareSampleRate(rate));
        EXPECT_EQ(chain->getLatency(), latency);
        EXPECT_FLOAT_EQ(chain->getOversampler().getSampleRate(), 96000.0f);
    }
}

TEST(SignalChain, NonFiniteSamplesBecomeZeroAndAreReported)
{
    struct Case
    {
        int road;
        int channel;
        float value;
        bool repaired;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {SignalChain::Mono, 0, nan, true},
        {SignalChain::Mono, 0, -inf, true},
        // The mono road does not read the second channel: it becomes the copy.
        {SignalChain::Mono, 1, nan, false},
        {SignalChain::MonoStereo, 1, inf, false},
        {SignalChain::Stereo, 1, nan, true},
        {SignalChain::Stereo, 0, inf, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "road " << c.road << " channel " << c.channel << " " << c.value);
        auto chain = makeChain(48000.0f, 512, c.road);
        Signal block = {noise(512, 0.3f, 7), noise(512, 0.3f, 8)};
        block[static_cast<size_t>(c.channel)][100] = c.value;
        EXPECT_EQ(chain->processBlock(block[0].data(), block[1].data(), 512), c.repaired);
        EXPECT_TRUE(allFinite(block[0]));
        EXPECT_TRUE(allFinite(block[1]));
        // The next clean block has nothing to repair.
        Signal next = {noise(512, 0.3f, 9), noise(512, 0.3f, 10)};
        EXPECT_FALSE(chain->processBlock(next[0].data(), next[1].data(), 512));
    }
}

TEST(SignalChain, AReverbResetAskedElsewhereClearsTheTailAtTheNextBlock)
{
    auto chain = makeChain(48000.0f, 512);
    bypassAmpAndCabinets(*chain);
    switchOn(chain->getPostReverb(), Pyrix::LongPlateReverb::statusParameter);
    chain->reset();
    Signal in(2, std::vector<float>(48000, 0.0f));
    std::copy_n(noise(2048, 0.5f, 11).begin(), 2048, in[0].begin());

    auto kept = makeChain(48000.0f, 512);
    bypassAmpAndCabinets(*kept);
    switchOn(kept->getPostReverb(), Pyrix::LongPlateReverb::statusParameter);
    kept->reset();

    const Signal first = run(*chain, {std::vector<float>(in[0].begin(), in[0].begin() + 4096), in[1]}, {512});
    run(*kept, {std::vector<float>(in[0].begin(), in[0].begin() + 4096), in[1]}, {512});

    chain->requestReverbReset();
    // Asking alone changes nothing until the audio thread takes it.
    const Signal silence(2, std::vector<float>(9600, 0.0f));
    kept->applyPendingWork();
    const Signal tail = run(*kept, silence, {512});
    chain->applyPendingWork();
    const Signal cleared = run(*chain, silence, {512});
    EXPECT_GT(peak(first[0]), 0.0f);
    EXPECT_GT(peak(tail[0]), 1e-4f);
    EXPECT_LT(peak(cleared[0]), 1e-7f);
}

// A stage listener hears every point of each piece once, in the chain's
// order, on every road (the mono-to-stereo road with the post-amp delay on
// and off), for pieces of host blocks longer than prepared too; and listening
// changes nothing in the output.
TEST(SignalChain, AStageListenerHearsEveryPointOfEachPieceInOrder)
{
    struct Recorder final : SignalChain::StageListener
    {
        std::vector<int> heard;
        void stageReached(SignalChain::Stage stage) noexcept override { heard.push_back(stage); }
    };
    struct Case
    {
        int road;
        bool postDelay;
    };
    const Case cases[] = {{SignalChain::Mono, true},
                          {SignalChain::MonoStereo, true},
                          {SignalChain::MonoStereo, false},
                          {SignalChain::Stereo, true}};
    const Signal in = {noise(1000, 0.3f, 11), noise(1000, 0.3f, 12)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "road " << c.road << (c.postDelay ? " with" : " without")
                                        << " the post-amp delay");
        auto heard = makeChain(48000.0f, 256, c.road);
        auto plain = makeChain(48000.0f, 256, c.road);
        for (SignalChain* chain : {heard.get(), plain.get()})
        {
            switchEffectsOn(*chain);
            if (!c.postDelay)
                chain->getPostDelay().setProcessingState(ProcessingState::Bypassed);
            chain->reset();
        }
        Recorder recorder;
        heard->setStageListener(&recorder);
        // 100 + 600 + 300: the 600-sample block runs as pieces of 256, 256
        // and 88, so six pieces in all.
        const Signal a = run(*heard, in, {100, 600, 300});
        const Signal b = run(*plain, in, {100, 600, 300});
        EXPECT_EQ(a, b);
        std::vector<int> expected;
        for (int piece = 0; piece < 6; ++piece)
            for (int stage = 0; stage < SignalChain::stageCount; ++stage)
                expected.push_back(stage);
        EXPECT_EQ(recorder.heard, expected);

        heard->setStageListener(nullptr);
        recorder.heard.clear();
        run(*heard, in, {256});
        EXPECT_TRUE(recorder.heard.empty());
    }
}
