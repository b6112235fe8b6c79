#pragma once

// Checks of the stages' Newton counters: reset() clears them, and, for the
// per-sample Newton-solved stages, a block that runs away inside a chunk of
// the chunked renderer counts its samples as the same block rendered sample
// by sample.

#include "circuit/AmpModelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CircuitTest
{

// A table-driven stage whose solves count their failures: a solve of its
// operating point from a source that is not a number (a failure), reset(),
// and the count.
struct FailureCountingStage
{
    std::function<void()> failSolve;
    std::function<void()> reset;
    std::function<int64_t()> failures;
};

// Two failed solves count two; reset() clears the count (the construction's
// included), and it counts again from 0.
inline void expectResetClearsTheFailureCount(const FailureCountingStage& stage, const std::string& name)
{
    SCOPED_TRACE(name);
    const int64_t before = stage.failures();
    stage.failSolve();
    stage.failSolve();
    EXPECT_EQ(stage.failures() - before, 2);
    stage.reset();
    EXPECT_EQ(stage.failures(), 0);
    stage.failSolve();
    EXPECT_EQ(stage.failures(), 1);
}

// A Newton-solved stage under test, type-erased: its sample function, reset()
// and its counters (iterations is empty for a stage that counts none).
struct CountedStage
{
    std::function<double(double)> process;
    std::function<void()> reset;
    std::function<int64_t()> failures;
    std::function<int64_t()> iterations;
};

struct StageCounts
{
    int64_t failures = 0;
    int64_t iterations = 0;
};

inline StageCounts countsOf(const CountedStage& stage)
{
    return {stage.failures(), stage.iterations ? stage.iterations() : 0};
}

// 2 V at 220 Hz (into grid current for the triode stages, past the knee for
// the clipper), n samples at 48 kHz.
inline std::vector<double> countedStageDrive(int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = 2.0 * std::sin(2.0 * M_PI * 220.0 * i / 48000.0);
    return x;
}

// Plays the drive with a few samples that are not numbers (each a failed
// solve) through the stage, twice, then resets it: both counters read 0, and
// the same input from there counts as it did from the first reset.
inline void expectResetClearsTheCounters(const CountedStage& stage, const std::string& name)
{
    SCOPED_TRACE(name);
    std::vector<double> x = countedStageDrive(960);
    for (const size_t i : {100u, 500u, 900u})
        x[i] = std::numeric_limits<double>::quiet_NaN();
    const auto play = [&] {
        for (const double v : x)
            stage.process(v);
    };

    stage.reset();
    play();
    const StageCounts once = countsOf(stage);
    EXPECT_EQ(once.failures, 3);
    if (stage.iterations)
    {
        EXPECT_GE(once.iterations, static_cast<int64_t>(x.size())); // at least one a sample
    }
    play();
    stage.reset();
    EXPECT_EQ(stage.failures(), 0);
    if (stage.iterations)
    {
        EXPECT_EQ(stage.iterations(), 0);
    }
    play();
    const StageCounts again = countsOf(stage);
    EXPECT_EQ(again.failures, once.failures);
    EXPECT_EQ(again.iterations, once.iterations);
}

// The stage followed by a network that runs away on one sample, rendered as
// the amp models render a chain (renderRecoveringStageByStage, recover() the
// stage's reset()): in chunks, where the stage has already taken the rest of
// the chunk when the runaway is found and takes those samples again after the
// reset, or sample by sample. Input samples equal to kFailing reach the stage
// as a number that is not finite (a failed solve); the sample equal to
// kRunaway leaves the network as one. Both renderings play the same and end
// with the same counts: the failures after the runaway only, each once.
inline void expectRunawayRerunCountsEachSampleOnce(const std::function<CountedStage()>& make, const std::string& name)
{
    SCOPED_TRACE(name);
    using PyrixLib::kRecoveringChunk;
    constexpr double kFailing = 7.0;
    constexpr double kRunaway = 9.0;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static_assert(kRecoveringChunk == 128, "the marks below sit in chunks of 128 samples");
    std::vector<double> x = countedStageDrive(512);
    // Failures in the first chunk, in the second before and after the runaway
    // (sample 72 of that chunk), and in the fourth.
    for (const size_t i : {40u, 150u, 230u, 250u, 400u})
        x[i] = kFailing;
    x[200] = kRunaway;

    struct Rendered
    {
        std::vector<double> out;
        StageCounts counts;
        int recoveries = 0;
        bool countsIterations = false;
    };
    const auto render = [&](bool chunked) {
        const CountedStage stage = make();
        Rendered r;
        r.out.assign(x.size(), 0.0);
        const auto stageInput = [&](double v) { return v == kFailing ? nan : v; };
        PyrixLib::renderRecoveringStageByStage(
            x.data(), r.out.data(), static_cast<int>(x.size()), chunked,
            [&](double v) {
                const double y = stage.process(stageInput(v));
                return v == kRunaway ? nan : y;
            },
            [&](double* block, int count) {
                double input[kRecoveringChunk];
                std::copy(block, block + count, input);
                for (int i = 0; i < count; ++i)
                    block[i] = stage.process(stageInput(input[i]));
                for (int i = 0; i < count; ++i)
                    if (input[i] == kRunaway)
                        block[i] = nan;
            },
            [&] {
                stage.reset();
                ++r.recoveries;
            });
        r.counts = countsOf(stage);
        r.countsIterations = static_cast<bool>(stage.iterations);
        return r;
    };

    const Rendered bySample = render(false);
    const Rendered inChunks = render(true);
    EXPECT_EQ(bySample.recoveries, 1);
    EXPECT_EQ(inChunks.recoveries, 1);
    EXPECT_EQ(inChunks.out, bySample.out);
    EXPECT_EQ(bySample.counts.failures, 3);
    EXPECT_EQ(inChunks.counts.failures, bySample.counts.failures);
    EXPECT_EQ(inChunks.counts.iterations, bySample.counts.iterations);
    if (bySample.countsIterations)
    {
        EXPECT_GT(bySample.counts.iterations, 0);
    }
}

} // namespace CircuitTest
