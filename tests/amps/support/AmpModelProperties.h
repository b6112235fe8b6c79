#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/AudioProcessorLite.h"
#include "tests/amps/support/PluckedSignal.h"

namespace PyrixTest
{
// The properties every amp model (each channel of a two-channel model, and
// the pedal) shows, checked through the processor interface (processMono) the
// way the amp simulator drives it. Every model is built fresh for each run.
struct AmpModelUnderTest
{
    std::string name;
    std::function<std::unique_ptr<PyrixLib::AudioProcessorLite<double>>(float sampleRate)> create;
    std::vector<std::pair<int, float>> setup; // parameter (index, value) applied after create (e.g. channel)
    std::vector<int> controls;                // continuous controls swept / pushed to extremes (not Status)
    int parameterCount = 0;                   // every index 0..parameterCount-1 is tried at 0, 1, NaN, +-inf
    double silenceDb = -120.0;                // silence bound (dBFS) after construction and after reset
    double outputBound = 4.0;                 // |y| bound for extreme settings and +12 dBFS input
    double sweepStepBound = 0.5;              // |y[n] - y[n-1]| bound while a control sweeps 0->1 in 1 s
    double rateToleranceDb = 0.5;             // small-signal response vs 96 kHz, 40 Hz .. 5 kHz
    double smallSignalDbfs = -40.0;
    // The model's count of returns to rest from a state that ran away
    // (recoveriesOf<M>()), when it keeps one: no setting and no +12 dBFS
    // playing makes it count.
    std::function<int64_t(const PyrixLib::AudioProcessorLite<double>&)> recoveries;
    // For the runaway check, where the model's input cannot make its state
    // run away: puts an unstable pole into one of its networks, so that the
    // state runs away by itself within a few hundred samples, and again after
    // every return to rest.
    std::function<void(PyrixLib::AudioProcessorLite<double>&)> destabilise;
};

// The recoveries of a model class with getRecoveries(), for AmpModelUnderTest.
template <class M>
std::function<int64_t(const PyrixLib::AudioProcessorLite<double>&)> recoveriesOf()
{
    return
        [](const PyrixLib::AudioProcessorLite<double>& model) { return static_cast<const M&>(model).getRecoveries(); };
}

// The playing level of the block-split, sweep and reset checks: the plucked
// signal peaks at -6 dBFS.
inline constexpr double kPlayingPeak = 0.5;

// Each records gtest failures (EXPECT) naming the model.

// 0.5 s of zeros in gives every output sample below silenceDb from the first
// sample: after construction, and after 1 s of loud playing (0 dBFS) and
// reset(); at 48 kHz.
void expectSilence(const AmpModelUnderTest&);
// 0.5 s of playing processed in blocks of 1, 7, 64, 512 and a mixed pattern
// gives output bit-identical to one whole-signal pass (48 kHz).
void expectBlockSplitIdentity(const AmpModelUnderTest&);
// Steady-state gain of a smallSignalDbfs sine at 12 log-spaced frequencies
// from 40 Hz to 5 kHz (tone bursts after the model has settled), at 44.1,
// 48, 88.2, 176.4 and 192 kHz, within rateToleranceDb of the gain at 96 kHz.
void expectRateIndependence(const AmpModelUnderTest&);
// Each parameter at 0, 1, NaN, +infinity and -infinity alone, and all of them
// together at each of these values, with 0.5 s
// of plucked signal at +12 dBFS (48 kHz): finite output, |y| <= outputBound,
// and, for the non-finite values, not silent (exact zeros) over the second
// half; no recovery counted, for a model that counts them.
void expectFiniteAndBounded(const AmpModelUnderTest&);
// While the plucked signal plays (48 kHz), each control goes from 0 to 1
// linearly over one second (setParameter every 32 samples);
// |y[n] - y[n-1]| <= sweepStepBound throughout.
void expectSmoothSweeps(const AmpModelUnderTest&);
// While the plucked signal plays, a burst of NaN, +infinity, -infinity or
// +40 dBFS playing arrives; the output stays finite throughout, and after 1 s
// of playing that follows the burst it is within -60 dB (RMS of the
// difference over the next 0.25 s) of the output of a freshly reset instance
// given the same playing; no recovery counted (non-finite input plays as
// silence, and hot input never makes the state run away). Every burst at the lowest and the highest rate the
// models run at (44.1 and 192 kHz), the NaN and the hot bursts at the rates
// between.
void expectRecovery(const AmpModelUnderTest&);
// Samples far beyond any signal (1e300, finite) in the playing, and, for a
// model with destabilise, an unstable pole in a network, drive the state to
// infinity in the middle of blocks: in blocks of 512 and of 100, in place or
// not, the output and the count of recoveries are exactly those of a pass
// where every sample is its own block (48 kHz). With destabilise, at least
// one recovery must be counted there.
void expectRunawayRecoversAsSampleBySample(const AmpModelUnderTest&);

// The model as a test gets it: created at the rate, the setup applied.
std::unique_ptr<PyrixLib::AudioProcessorLite<double>> createWithSetup(const AmpModelUnderTest&, float sampleRate);
// Runs in through processMono in blocks of blockSize samples.
std::vector<double> processInBlocks(PyrixLib::AudioProcessorLite<double>&, const std::vector<double>& in,
                                    int blockSize);
} // namespace PyrixTest

// Defines TEST(Suite, Silence), TEST(Suite, BlockSplitIdentity), TEST(Suite, RateIndependence),
// TEST(Suite, FiniteAndBounded), TEST(Suite, SmoothSweeps), TEST(Suite, Recovery),
// TEST(Suite, RunawayInsideABlockRecoversAsSampleBySample), each calling the function above with makeUnderTest().
#define PYRIX_AMP_MODEL_PROPERTY_TESTS(Suite, makeUnderTest)                                                           \
    TEST(Suite, Silence)                                                                                               \
    {                                                                                                                  \
        ::PyrixTest::expectSilence(makeUnderTest());                                                                   \
    }                                                                                                                  \
    TEST(Suite, BlockSplitIdentity)                                                                                    \
    {                                                                                                                  \
        ::PyrixTest::expectBlockSplitIdentity(makeUnderTest());                                                        \
    }                                                                                                                  \
    TEST(Suite, RateIndependence)                                                                                      \
    {                                                                                                                  \
        ::PyrixTest::expectRateIndependence(makeUnderTest());                                                          \
    }                                                                                                                  \
    TEST(Suite, FiniteAndBounded)                                                                                      \
    {                                                                                                                  \
        ::PyrixTest::expectFiniteAndBounded(makeUnderTest());                                                          \
    }                                                                                                                  \
    TEST(Suite, SmoothSweeps)                                                                                          \
    {                                                                                                                  \
        ::PyrixTest::expectSmoothSweeps(makeUnderTest());                                                              \
    }                                                                                                                  \
    TEST(Suite, Recovery)                                                                                              \
    {                                                                                                                  \
        ::PyrixTest::expectRecovery(makeUnderTest());                                                                  \
    }                                                                                                                  \
    TEST(Suite, RunawayInsideABlockRecoversAsSampleBySample)                                                           \
    {                                                                                                                  \
        ::PyrixTest::expectRunawayRecoversAsSampleBySample(makeUnderTest());                                           \
    }
