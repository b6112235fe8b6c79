// The tube stages' block paths (runStage, runStagesTogether,
// runChainOverlapped) against the stages' own sample functions: the same
// output bit for bit, for any block split, and the same state afterwards
// (the samples after a block, run sample by sample, still agree).

#include "amps/uberschall/UberschallComponents.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/CathodeFollowerBypassedCathodeInputStage.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"
#include "circuit/stages/HalfBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/PentodeTables.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"
#include "support/CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace PyrixLib;

namespace
{
constexpr double kRate = 192000.0;
namespace components = UberschallComponents;

// A stage under test, type-erased: its sample function and runStage.
struct StagePaths
{
    std::function<double(double)> sample;
    std::function<void(double*, int)> block;
};

template <class Stage>
StagePaths pathsOf(const std::shared_ptr<Stage>& stage)
{
    return {[stage](double x) { return stage->processSample(x); },
            [stage](double* x, int n) { runStage(*stage, x, n); }};
}

std::shared_ptr<ParametricPushPullPentodeCoupledStages> powerStage(bool withTables)
{
    auto stage = std::make_shared<ParametricPushPullPentodeCoupledStages>(components::powerTubes(), 1, -45.0, -1.06,
                                                                          kRate, false);
    if (withTables)
    {
        EXPECT_TRUE(PentodeTables::forAmp(PentodeTableAmp::uberschall).install(*stage));
        stage->primeOutputFiltersAtRest();
    }
    return stage;
}

struct StageCase
{
    std::string name;
    std::function<StagePaths()> make; // a new stage at rest on each call
    double peak;                      // of the drive, in volts
};

// Each stage type with a block path, driven well into grid current and
// beyond its curve's ends (the triodes' grids sit about 1-2 V below their
// cathodes at rest).
std::vector<StageCase> stageCases()
{
    const double inputImpedance =
        FullyBypassedCathodeTriodeStage(&kTriodeKoren, components::inputTriode(), kRate).getOutputImpedance();
    return {
        {"FullyBypassedFixedLawGrid",
         [] {
             return pathsOf(
                 std::make_shared<FullyBypassedCathodeTriodeStage>(&kTriodeKoren, components::inputTriode(), kRate));
         },
         8.0},
        {"FullyBypassedOwnGridLaw",
         [inputImpedance] {
             return pathsOf(std::make_shared<FullyBypassedCathodeTriodeStage>(
                 &kTriodePyrix, components::leadTriode2(inputImpedance), kRate));
         },
         8.0},
        {"HalfBypassed",
         [] {
             return pathsOf(std::make_shared<HalfBypassedCathodeTriodeStage>(&kTriodeKoren,
                                                                             components::leadTriode3(40000.0), kRate));
         },
         40.0},
        {"CathodeFollower",
         [] {
             return pathsOf(std::make_shared<CathodeFollowerUnbypassedCathodeInputStage>(
                 &kTriodeKoren, components::leadCathodeFollower(), kRate, true));
         },
         300.0},
        {"CathodeFollowerWithoutCurves",
         [] {
             return pathsOf(std::make_shared<CathodeFollowerUnbypassedCathodeInputStage>(
                 &kTriodeKoren, components::leadCathodeFollower(), kRate, false));
         },
         300.0},
        {"BypassedCathodeFollower",
         [] {
             CoupledTriodeComponents c = CircuitTest::bassmanCathodeFollower();
             c.gainTriode.cathodeBypassCapacitance = 2.5e-5;
             return pathsOf(std::make_shared<CathodeFollowerBypassedCathodeInputStage>(&kTriodeKoren, c, kRate));
         },
         8.0},
        {"Unbypassed",
         [] {
             return pathsOf(std::make_shared<UnbypassedCathodeTriodeStage>(&kTriodeKoren,
                                                                           CircuitTest::jcm800SecondStage(), 0, kRate));
         },
         40.0},
        {"Cathodyne",
         [] { return pathsOf(std::make_shared<CathodyneStage>(&kTriodeKoren, components::phaseInverter(), 1, kRate)); },
         60.0},
        {"PushPullPowerStage", [] { return pathsOf(powerStage(true)); }, 150.0},
        {"PushPullPowerStageWithoutCurves", [] { return pathsOf(powerStage(false)); }, 150.0},
    };
}

// A burst that rises to peak and back with a 900 Hz tone and a slow 70 Hz
// swell on it, so that the drive sweeps fast through many curve intervals,
// stays within one for several samples, and crosses the grid-current knee
// many times.
std::vector<double> drive(double peak, int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / kRate;
        const double envelope = std::sin(3.141592653589793 * i / n);
        x[static_cast<size_t>(i)] =
            peak * envelope *
            (0.7 * std::sin(2.0 * 3.141592653589793 * 900.0 * t) + 0.3 * std::sin(2.0 * 3.141592653589793 * 70.0 * t));
    }
    return x;
}

void expectSameBits(const std::vector<double>& expected, const std::vector<double>& actual, const std::string& what)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(expected[i]), std::bit_cast<uint64_t>(actual[i]))
            << what << ": sample " << i << " is " << actual[i] << " instead of " << expected[i];
}

// The drive through a stage sample by sample, then a tail sample by sample.
std::vector<double> sampleBySample(const StagePaths& stage, const std::vector<double>& x, int tail)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(stage.sample(v));
    for (int i = 0; i < tail; ++i)
        y.push_back(stage.sample(0.25));
    return y;
}

constexpr int kDriveSamples = 3000;
constexpr int kTailSamples = 200;
} // namespace

TEST(StageBlockRunner, RunStageMatchesTheSampleFunctionForAnyBlockSplit)
{
    for (const StageCase& c : stageCases())
    {
        const std::vector<double> x = drive(c.peak, kDriveSamples);
        const std::vector<double> expected = sampleBySample(c.make(), x, kTailSamples);
        for (const int split : {1, 2, 7, 64, 128, 1000, kDriveSamples})
        {
            const StagePaths stage = c.make();
            std::vector<double> y = x;
            for (int start = 0; start < kDriveSamples; start += split)
                stage.block(y.data() + start, std::min(split, kDriveSamples - start));
            // The state the blocks handed back carries on sample by sample.
            for (int i = 0; i < kTailSamples; ++i)
                y.push_back(stage.sample(0.25));
            expectSameBits(expected, y, c.name + ", blocks of " + std::to_string(split));
        }
    }
}

// A sample that is not a number inside a block: the stage's state runs away
// on the same sample and in the same way as sample by sample.
TEST(StageBlockRunner, ANonFiniteSampleRunsAwayAsSampleBySample)
{
    for (const StageCase& c : stageCases())
    {
        std::vector<double> x = drive(c.peak, 256);
        x[100] = std::numeric_limits<double>::quiet_NaN();
        const std::vector<double> expected = sampleBySample(c.make(), x, 0);
        const StagePaths stage = c.make();
        std::vector<double> y = x;
        stage.block(y.data(), static_cast<int>(y.size()));
        expectSameBits(expected, y, c.name);
    }
}

// The stages of a small chain, built anew at rest: a bypassed triode
// driving a half-bypassed one, a cathodyne and the power stage.
struct ChainStages
{
    FullyBypassedCathodeTriodeStage triode{&kTriodeKoren, components::inputTriode(), kRate};
    HalfBypassedCathodeTriodeStage halfBypassed{&kTriodeKoren, components::leadTriode3(40000.0), kRate};
    CathodyneStage cathodyne{&kTriodeKoren, components::phaseInverter(), 1, kRate};
    std::shared_ptr<ParametricPushPullPentodeCoupledStages> power = powerStage(true);
};

// Two stages in one loop over blocks of different lengths: each stage's
// output and later state as if it ran alone.
TEST(StageBlockRunner, StagesRunTogetherMatchEachRunAlone)
{
    for (const auto& [na, nb] : {std::pair{500, 500}, std::pair{500, 37}, std::pair{1, 500}, std::pair{0, 64}})
    {
        const std::vector<double> xa = drive(8.0, na);
        const std::vector<double> xb = drive(40.0, nb);
        ChainStages alone;
        std::vector<double> expectedA = xa;
        std::vector<double> expectedB = xb;
        runStage(alone.triode, expectedA.data(), na);
        runStage(alone.halfBypassed, expectedB.data(), nb);
        ChainStages together;
        std::vector<double> ya = xa;
        std::vector<double> yb = xb;
        runStagesTogether(together.triode, ya.data(), na, together.halfBypassed, yb.data(), nb);
        for (int i = 0; i < kTailSamples; ++i)
        {
            expectedA.push_back(alone.triode.processSample(0.25));
            expectedB.push_back(alone.halfBypassed.processSample(0.25));
            ya.push_back(together.triode.processSample(0.25));
            yb.push_back(together.halfBypassed.processSample(0.25));
        }
        const std::string lengths = std::to_string(na) + " and " + std::to_string(nb) + " samples";
        expectSameBits(expectedA, ya, "first stage, " + lengths);
        expectSameBits(expectedB, yb, "second stage, " + lengths);
    }
}

namespace
{
// A network of the chain: a first-order low-pass with a gain, one sample at a
// time.
struct LowPassNetwork
{
    double gain;
    double state = 0.0;
    void processBlock(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            state += 0.2 * (gain * in[i] - state);
            out[i] = state;
        }
    }
};

// A stage with a sample function only (no block runner): a soft clipper
// with a memory of its last output.
struct SampleOnlyStage
{
    double last = 0.0;
    double processSample(double x)
    {
        last = std::tanh(0.05 * x + 0.5 * last);
        return 40.0 * last;
    }
};

struct Chain
{
    ChainStages stages;
    SampleOnlyStage clipper;
    LowPassNetwork input{1.0};
    LowPassNetwork between12{0.2};
    LowPassNetwork between23{0.5};
    LowPassNetwork between34{0.3};
    LowPassNetwork between45{1.0};
};

// A chain run as a wavefront over Parts parts against its steps one after
// the other over each whole block.
template <int Parts>
void expectOverlappedChainMatchesStepsInTurn(int n)
{
    const std::string what = std::to_string(Parts) + " parts, blocks of " + std::to_string(n);
    const std::vector<double> x = drive(10.0, 4 * n);
    Chain inTurn;
    Chain overlapped;
    std::vector<double> expected = x;
    std::vector<double> y = x;
    for (int start = 0; start < 4 * n; start += n)
    {
        double* e = expected.data() + start;
        inTurn.input.processBlock(e, e, n);
        runStage(inTurn.stages.triode, e, n);
        inTurn.between12.processBlock(e, e, n);
        runStage(inTurn.stages.halfBypassed, e, n);
        inTurn.between23.processBlock(e, e, n);
        runStage(inTurn.stages.cathodyne, e, n);
        inTurn.between34.processBlock(e, e, n);
        runStage(inTurn.clipper, e, n);
        inTurn.between45.processBlock(e, e, n);
        runStage(*inTurn.stages.power, e, n);
        Chain& o = overlapped;
        runChainOverlapped<Parts>(y.data() + start, n, o.input, o.stages.triode, o.between12, o.stages.halfBypassed,
                                  o.between23, o.stages.cathodyne, o.between34, o.clipper, o.between45,
                                  *o.stages.power);
    }
    expectSameBits(expected, y, what);
    // The states left behind: a few more samples through each, in turn.
    std::vector<double> nextExpected(8, 0.5);
    std::vector<double> next(8, 0.5);
    for (int i = 0; i < 8; ++i)
    {
        double& e = nextExpected[static_cast<size_t>(i)];
        double& v = next[static_cast<size_t>(i)];
        e = inTurn.stages.power->processSample(inTurn.stages.cathodyne.processSample(
            inTurn.stages.halfBypassed.processSample(inTurn.stages.triode.processSample(e))));
        v = overlapped.stages.power->processSample(overlapped.stages.cathodyne.processSample(
            overlapped.stages.halfBypassed.processSample(overlapped.stages.triode.processSample(v))));
    }
    expectSameBits(nextExpected, next, "after " + what);
    EXPECT_EQ(inTurn.between12.state, overlapped.between12.state) << what;
    EXPECT_EQ(inTurn.between34.state, overlapped.between34.state) << what;
    EXPECT_EQ(inTurn.clipper.last, overlapped.clipper.last) << what;
}
} // namespace

// The output and the states the steps are left in are those of the steps one
// after the other, for any number of parts (more parts than stages too), and
// blocks of every remainder and shorter than the parts; a stage with a
// sample function only takes its turn among the others.
TEST(StageBlockRunner, ChainAsAWavefrontMatchesTheStepsInTurn)
{
    for (const int n : {1, 2, 3, 5, 64, 127, 128})
    {
        expectOverlappedChainMatchesStepsInTurn<1>(n);
        expectOverlappedChainMatchesStepsInTurn<2>(n);
        expectOverlappedChainMatchesStepsInTurn<3>(n);
        expectOverlappedChainMatchesStepsInTurn<5>(n);
        expectOverlappedChainMatchesStepsInTurn<7>(n);
    }
}

namespace
{
// A chain of the shapes the compact models run: opening with a stage, two
// networks in a row, a stage whose last output is recorded, and a step of
// gains around a stage's sample function.
struct CompactChain
{
    ChainStages stages;
    LowPassNetwork tone{0.4};
    LowPassNetwork presence{2.0};
    LowPassNetwork between{0.5};
    double recorded = -1.0;
};

// One block through each step of the chain in turn; returns the half-bypassed
// stage's last output.
double compactChainInTurn(CompactChain& c, double* x, int n)
{
    runStage(c.stages.triode, x, n);
    c.between.processBlock(x, x, n);
    runStage(c.stages.halfBypassed, x, n);
    const double last = x[n - 1];
    c.tone.processBlock(x, x, n);
    c.presence.processBlock(x, x, n);
    for (int i = 0; i < n; ++i)
        x[i] = 4.0 * c.stages.power->processSample(0.5 * x[i]);
    return last;
}

template <int Parts>
void expectCompactChainMatchesStepsInTurn(int n)
{
    const std::string what = std::to_string(Parts) + " parts, blocks of " + std::to_string(n);
    const std::vector<double> x = drive(10.0, 3 * n);
    CompactChain inTurn;
    CompactChain overlapped;
    std::vector<double> expected = x;
    std::vector<double> y = x;
    for (int start = 0; start < 3 * n; start += n)
    {
        const double last = compactChainInTurn(inTurn, expected.data() + start, n);
        CompactChain& o = overlapped;
        NoNetwork none;
        LastOutputRecorder recorded{o.stages.halfBypassed, o.recorded};
        NetworkPair toneAndPresence{o.tone, o.presence};
        SampleStep power{[&o](double v) { return 4.0 * o.stages.power->processSample(0.5 * v); }};
        runChainOverlapped<Parts>(y.data() + start, n, none, o.stages.triode, o.between, recorded, toneAndPresence,
                                  power);
        EXPECT_EQ(last, o.recorded) << what << ", block at " << start;
    }
    expectSameBits(expected, y, what);
    EXPECT_EQ(inTurn.tone.state, overlapped.tone.state) << what;
    EXPECT_EQ(inTurn.presence.state, overlapped.presence.state) << what;
}
} // namespace

// The compact models' chain pieces (an opening stage, a network pair, a
// recorded stage, a sample step) give the steps' output in turn, and the
// recorded value is the stage's own last output of each block, not the
// chain's.
TEST(StageBlockRunner, CompactChainPiecesMatchTheStepsInTurn)
{
    for (const int n : {1, 3, 5, 127, 128})
    {
        expectCompactChainMatchesStepsInTurn<3>(n);
        expectCompactChainMatchesStepsInTurn<4>(n);
    }
}
