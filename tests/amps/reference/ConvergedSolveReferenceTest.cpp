// The per-sample Newton solves of the amplifier models stop once their steps
// are small; these tests measure what that costs in accuracy. Each model is
// played twice on a hot signal at full "Gain": once as built, once with every
// solve iterated to the rounding floor of the node voltages (the reference
// solves of NewtonStopRule). The working output must stay within 1e-6 of the
// reference's peak at every rate the product runs the models at.

#include "amps/bassman/Bassman.h"
#include "amps/jcm800/Jcm800.h"
#include "amps/plexi1987/Plexi1987.h"
#include "amps/superreverb/SuperReverb.h"
#include "amps/svt/AmpegSVT.h"
#include "amps/uberschall/Uberschall.h"
#include "circuit/stages/NewtonStopRule.h"
#include "tests/amps/support/PluckedSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using PyrixLib::NewtonStopRule;
using Processor = PyrixLib::AudioProcessorLite<double>;

// Newton iterations the model's per-sample stages have taken so far (0 for a
// model without such stages).
int64_t newtonIterations(const Processor& model)
{
    if (const auto* m = dynamic_cast<const PyrixLib::Jcm800*>(&model))
        return m->inputStage->getIterationCount();
    if (const auto* m = dynamic_cast<const PyrixLib::Bassman*>(&model))
        return m->inputStage->getIterationCount();
    if (const auto* m = dynamic_cast<const PyrixLib::Plexi1987*>(&model))
        return m->getNormalInputStage().getIterationCount() + m->getBrightInputStage().getIterationCount();
    if (const auto* m = dynamic_cast<const PyrixLib::SuperReverb*>(&model))
        return m->getInputStage().getIterationCount() + m->getSecondStage().getIterationCount();
    return 0;
}

struct Case
{
    const char* name;
    std::function<std::unique_ptr<Processor>(float)> make;
    int switchIndex; // -1: none
    float switchValue;
    int gainIndex; // -1: none
    // Newton-solved stages on the path (iterations per solve = iterations /
    // (samples x this)).
    int solvesPerSample;
};

template <class M>
std::function<std::unique_ptr<Processor>(float)> maker()
{
    return [](float rate) { return std::make_unique<M>(rate); };
}

const Case kCases[] = {
    {"bassman-normal", maker<PyrixLib::Bassman>(), 1, 0.0f, 2, 1},
    {"bassman-bright", maker<PyrixLib::Bassman>(), 1, 1.0f, 2, 1},
    {"jcm800-mode0", maker<PyrixLib::Jcm800>(), 1, 0.0f, 2, 0},
    {"jcm800-mode1", maker<PyrixLib::Jcm800>(), 1, 1.0f, 2, 1},
    {"plexi1987-channel0", maker<PyrixLib::Plexi1987>(), 1, 0.0f, 2, 1},
    {"plexi1987-channel1", maker<PyrixLib::Plexi1987>(), 1, 1.0f, 2, 1},
    {"superreverb-normal", maker<PyrixLib::SuperReverb>(), 3, 0.0f, 2, 2},
    {"superreverb-bright", maker<PyrixLib::SuperReverb>(), 3, 1.0f, 2, 2},
    {"svt-mode0", maker<PyrixLib::AmpegSVT>(), 2, 0.0f, -1, 0},
    {"svt-mode1", maker<PyrixLib::AmpegSVT>(), 2, 1.0f, -1, 0},
    {"uberschall-clean", maker<PyrixLib::Uberschall>(), 1, 0.0f, -1, 0},
    {"uberschall-lead", maker<PyrixLib::Uberschall>(), 1, 1.0f, -1, 0},
};

struct Played
{
    std::vector<double> out;
    int64_t iterations = 0;
};

// Builds the model (with reference solves or not), sets its switch and full
// "Gain" as the amp simulator does (record first, then the model) and plays
// the signal in blocks of 256 samples.
Played play(const Case& c, float rate, const std::vector<double>& in, bool referenceSolves, bool fullGain = true)
{
    NewtonStopRule::useReferenceSolves(referenceSolves);
    std::unique_ptr<Processor> model = c.make(rate);
    NewtonStopRule::useReferenceSolves(false);
    const auto set = [&](int index, float value) {
        model->parameters[index].value = value;
        model->setParameter(index, value);
    };
    if (c.switchIndex >= 0)
        set(c.switchIndex, c.switchValue);
    if (c.gainIndex >= 0 && fullGain)
        set(c.gainIndex, 1.0f);
    Played run;
    run.out.assign(in.size(), 0.0);
    const int64_t before = newtonIterations(*model);
    for (std::size_t at = 0; at < in.size(); at += 256)
    {
        const int n = static_cast<int>(std::min<std::size_t>(256, in.size() - at));
        model->processMono(in.data() + at, run.out.data() + at, n);
    }
    run.iterations = newtonIterations(*model) - before;
    return run;
}

double peakOf(const std::vector<double>& x)
{
    double peak = 0.0;
    for (const double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}
} // namespace

TEST(ConvergedSolveReference, EveryModelStaysWithinOneMillionthOfPeakOfTheConvergedSolves)
{
    // The host rates, and the rates the chain's oversampler runs the models
    // at; a hot signal at full "Gain" (plucked notes peaking at 8 V: far into
    // grid current and cut-off, where the solves work hardest) and a moderate
    // one at the default "Gain".
    struct Drive
    {
        double peak;
        bool fullGain;
    };
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 176400.0f, 192000.0f})
        for (const Drive drive : {Drive{8.0, true}, Drive{0.5, false}})
        {
            const bool fullGain = drive.fullGain;
            const std::vector<double> in = PyrixTest::pluckedSignal(rate, static_cast<int>(0.5 * rate), drive.peak);
            for (const Case& c : kCases)
            {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(rate)) + " Hz, peak " +
                             std::to_string(drive.peak));
                const Played reference = play(c, rate, in, true, fullGain);
                const Played working = play(c, rate, in, false, fullGain);
                const double peak = peakOf(reference.out);
                ASSERT_GT(peak, 0.0);
                double largest = 0.0;
                for (std::size_t i = 0; i < in.size(); ++i)
                {
                    ASSERT_TRUE(std::isfinite(working.out[i])) << i;
                    largest = std::max(largest, std::fabs(working.out[i] - reference.out[i]));
                }
                const double solves = static_cast<double>(in.size()) * c.solvesPerSample;
                std::printf(
                    "%-20s %6d Hz peak %3.1f: difference %.3g of peak; iterations per solve %.3f (reference %.3f)\n",
                    c.name, static_cast<int>(rate), drive.peak, largest / peak,
                    solves > 0 ? working.iterations / solves : 0.0, solves > 0 ? reference.iterations / solves : 0.0);
                EXPECT_LE(largest, 1e-6 * peak);
            }
        }
}

// The reference rule really iterates further: on the same input its solves
// take more iterations than the working rule's, and the switch only affects
// the stages built while it is on.
TEST(ConvergedSolveReference, ReferenceSolvesIterateFurtherThanTheWorkingRule)
{
    const Case& c = kCases[3]; // jcm800-mode1
    const std::vector<double> in = PyrixTest::pluckedSignal(48000.0, 4800, 8.0);
    const Played reference = play(c, 48000.0f, in, true);
    const Played working = play(c, 48000.0f, in, false);
    EXPECT_GT(reference.iterations, working.iterations);
    EXPECT_FALSE(NewtonStopRule::referenceSolves());
    EXPECT_EQ(NewtonStopRule::stepTolerance(), NewtonStopRule::kStepTolerance);
}
