#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/filters/ParametricIIRFilter.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// What the amp models share: the compact models' parameter names, the
// routing of a model's knobs to its networks through its routing table, the
// decoding of their switch and power-stage controls, and the loop that
// settles a model at construction.

// The controls of a compact model, in the order of its parameter table.
enum CompactAmpParameter : int
{
    kCompactStatus = 0,
    kCompactMode,
    kCompactGain,
    kCompactBass,
    kCompactMids,
    kCompactTreble,
    kCompactPresence,
    kCompactVolume,
    kCompactBiasMain,
    kCompactBiasPush,
    kCompactBiasPull,
    kCompactPentodesType,
    kCompactAmpParameterCount
};
inline constexpr const char* kCompactAmpParameterNames[kCompactAmpParameterCount] = {
    "Status",   "Mode",   "Gain",      "Bass",      "Mids",      "Treble",
    "Presence", "Volume", "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"};

// One named entry of a model's parameter table.
struct AmpParameterDefinition
{
    int32_t index = -1;
    const char* name = nullptr;
    float defaultValue = 0.5f;
};

// The construction's parameter table: names the listed records and sets
// their value and default (records not listed keep the base's unnamed
// contents), then hands every record's value to setParameter in index order,
// so that the blocks start at the defaults.
template <class T>
void installParameterTable(AudioProcessorLite<T>& model, const AmpParameterDefinition* definitions, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const AmpParameterDefinition& d = definitions[i];
        ParameterRecord& record = model.parameters[d.index];
        record.index = d.index;
        record.name = d.name;
        record.value = d.defaultValue;
        record.defaultValue = d.defaultValue;
    }
    for (int i = 0; i < model.parameterCount; ++i)
        model.setParameter(i, model.parameters[i].value);
}

template <class T, size_t N>
void installParameterTable(AudioProcessorLite<T>& model, const AmpParameterDefinition (&definitions)[N])
{
    installParameterTable(model, definitions, N);
}

template <class T, size_t N>
void installParameterTable(AudioProcessorLite<T>& model, const std::array<AmpParameterDefinition, N>& definitions)
{
    installParameterTable(model, definitions.data(), N);
}

// The table of a compact model: "Status" 1, the given defaults of "Mode" and
// "Pentodes Type", every other control 0.5.
constexpr std::array<AmpParameterDefinition, kCompactAmpParameterCount> compactAmpParameters(float modeDefault,
                                                                                             float pentodesTypeDefault)
{
    std::array<AmpParameterDefinition, kCompactAmpParameterCount> table{};
    for (int i = 0; i < kCompactAmpParameterCount; ++i)
        table[static_cast<size_t>(i)] = {i, kCompactAmpParameterNames[i], 0.5f};
    table[kCompactStatus].defaultValue = 1.0f;
    table[kCompactMode].defaultValue = modeDefault;
    table[kCompactPentodesType].defaultValue = pentodesTypeDefault;
    return table;
}

// A factorised network of a model, wrapped as every model wraps them: root
// pairs in order, roots by magnitude, histories handed over, a linear
// cross-fade on root moves of 1000 rad/s or more.
template <int N, class F>
std::unique_ptr<FilterFactorizerWrapper<double, F, N>> wrapFactorisedNetwork(std::unique_ptr<F> filter)
{
    return std::make_unique<FilterFactorizerWrapper<double, F, N>>(std::move(filter), 1, 0, 0, 1, 1000.0, false);
}

// The glide of a smoothed network's controls: 1 % of the way per sample,
// stopping within 0.001 of the target.
inline constexpr float kNetworkSmoothingTolerance = 0.001f;
inline constexpr float kNetworkSmoothingCoefficient = 0.01f;

template <class F>
std::unique_ptr<FilterParameterChangeSmoother<double, F>> wrapSmoothedNetwork(std::unique_ptr<F> filter)
{
    return std::make_unique<FilterParameterChangeSmoother<double, F>>(std::move(filter), kNetworkSmoothingTolerance,
                                                                      kNetworkSmoothingCoefficient);
}

// One row of a model's routing table: a knob (the model's parameter index)
// moves a control (the named constant of the network's class) of one of the
// model's networks (its position among the networks the model hands to
// routeToNetworks). A knob may have several rows.
struct NetworkControlRoute
{
    int knob = -1;
    int network = -1;
    int control = -1;
};

// A control value to a network as its wrapper takes it: a smoothed network
// glides towards it (a NaN counts as the pot's top, as the pot laws read it,
// since a NaN target would stay in the glide for good), a factorised network
// takes it at once, a bare circuit filter recomputes its coefficients.
template <class T, class F>
void setNetworkControl(FilterParameterChangeSmoother<T, F>& network, int control, float x)
{
    network.setTargetParameter(control, std::isnan(x) ? 1.0f : x);
}

template <class T, class F, int N>
void setNetworkControl(FilterFactorizerWrapper<T, F, N>& network, int control, float x)
{
    network.setParameter(control, x);
}

template <class T, int N, int P, template <class> class S, int K>
void setNetworkControl(ParametricIIRFilter<T, N, P, S, K>& network, int control, float x)
{
    network.setParameter(control, x, true);
}

// The routing of a knob through a model's table: every row of the knob, in
// table order, sets its control on its network. Returns whether the table
// has a row for the knob.
template <class... Networks>
bool routeToNetworks(std::span<const NetworkControlRoute> routes, int knob, float x, Networks&... networks)
{
    bool routed = false;
    for (const NetworkControlRoute& route : routes)
    {
        if (route.knob != knob)
            continue;
        int position = 0;
        ((position++ == route.network ? setNetworkControl(networks, route.control, x) : void()), ...);
        routed = true;
    }
    return routed;
}

// A two-position switch ("Mode", "Channel"): trunc(2x) with 2 folded onto 1.
// Positions outside the control range take the nearest position, and NaN the
// upper one (as every control law of the library treats NaN as the top).
inline int32_t decodeTwoPositionSwitch(float x)
{
    return (x < 0.5f) ? 0 : 1;
}

// "Pentodes Type": trunc(3x) in single precision with 3 folded onto 2; -1
// for a position that decodes to no type (outside -1/3 .. 4/3, NaN).
inline int decodePentodeType(float x)
{
    float c = std::trunc(3.0f * x);
    if (c >= 3.0f)
        c -= 1.0f;
    if (c == 0.0f || c == 1.0f || c == 2.0f)
        return static_cast<int>(c);
    return -1;
}

// Selects the decoded pentode type; a position that decodes to no type
// changes nothing.
inline void applyPentodeType(ParametricPushPullPentodeCoupledStages& stage, float x)
{
    const int type = decodePentodeType(x);
    if (type >= 0)
        stage.setPentodeType(type);
}

// The power-stage controls of a model: which 0, 1, 2 are "Bias Main", "Bias
// Push", "Bias Pull" (a value that is not a finite number, NaN or an
// infinity, keeps the bias the stage had, which would otherwise become NaN or
// infinite volts); which 3 is "Pentodes Type" (applyPentodeType); any
// other which changes nothing.
inline void applyPowerStageControl(ParametricPushPullPentodeCoupledStages& stage, int which, float x)
{
    if (which >= 0 && which <= 2)
    {
        if (std::isfinite(x))
            stage.setParameter(which, x);
        return;
    }
    if (which == 3)
        applyPentodeType(stage, x);
}

// A tube model's knob that is none of its own: the network controls of its
// routing table, else the four knobs from biasMainKnob on ("Bias Main" ..
// "Pentodes Type") to the power stage (applyPowerStageControl); any other
// knob changes nothing.
template <class... Networks>
void routeToCircuit(std::span<const NetworkControlRoute> routes, int knob, float x,
                    ParametricPushPullPentodeCoupledStages& powerStage, int biasMainKnob, Networks&... networks)
{
    if (!routeToNetworks(routes, knob, x, networks...))
        applyPowerStageControl(powerStage, knob - biasMainKnob, x);
}

// Walks a stage to its DC operating point on silence: steps at the given
// rate, of the order of the stage's coupling and cathode time constants,
// where its companion models converge in a few hundred samples. The caller
// prepares the stage for its real rate afterwards.
template <class Stage>
void walkToOperatingPoint(Stage& stage, double rate, int steps)
{
    stage.setSampleRate(rate);
    for (int i = 0; i < steps; ++i)
        stage.processSample(0.0);
}

// Runs body() with the model's rate and blocks at a quarter of its rate, the
// rate the models settle at (their slow capacitors charge in a quarter of
// the samples), then prepares the model for its own rate again.
template <class T, class Body>
void runAtSettlingRate(AudioProcessorLite<T>& model, Body&& body)
{
    const float rate = model.sampleRate;
    model.sampleRate = rate * 0.25f;
    model.prepare(rate * 0.25f);
    body();
    model.sampleRate = rate;
    model.prepare(rate);
}

// The rest the models settle to at construction: every output within
// kModelSettledLevel of 0 for kModelSettlingHoldSeconds in a row.
inline constexpr double kModelSettledLevel = 1e-9;
inline constexpr double kModelSettlingHoldSeconds = 0.05;

struct SettlingOutcome
{
    bool settled = false;   // every output stayed at rest for the hold time
    bool finite = true;     // false when an output stopped being a number
    int64_t iterations = 0; // calls of the step
};

// Runs step() (one silent sample through every path of a model, returning
// their outputs as an iterable of doubles) until every output has stayed
// within level of 0 for holdIterations steps in a row, an output is not
// finite, or maximumIterations steps have run. A decaying transient passes
// through 0 on its way to rest, so a single quiet sample does not count.
template <class Step>
SettlingOutcome settleToRest(Step&& step, int64_t maximumIterations, int64_t holdIterations, double level)
{
    SettlingOutcome outcome;
    int64_t quiet = 0;
    while (outcome.iterations < maximumIterations)
    {
        ++outcome.iterations;
        bool atRest = true;
        for (const double y : step())
        {
            if (!std::isfinite(y))
            {
                outcome.finite = false;
                return outcome;
            }
            if (!(std::fabs(y) <= level))
                atRest = false;
        }
        if (!atRest)
        {
            quiet = 0;
            continue;
        }
        if (++quiet >= holdIterations)
        {
            outcome.settled = true;
            return outcome;
        }
    }
    return outcome;
}

// settleToRest with the models' rest: every output within kModelSettledLevel
// of 0 for kModelSettlingHoldSeconds at settlingRate (the rate the model runs
// at while it settles).
template <class Step>
SettlingOutcome settleModelToRest(Step&& step, int64_t maximumIterations, double settlingRate)
{
    const auto hold = static_cast<int64_t>(std::ceil(kModelSettlingHoldSeconds * settlingRate));
    return settleToRest(std::forward<Step>(step), maximumIterations, hold, kModelSettledLevel);
}

// The bound of a settling loop given as circuit time: the steps of seconds at
// settlingRate rounded up, at least one (also for NaN), and the largest count
// for a time beyond it (an infinity among them).
inline int64_t settlingIterationBound(double seconds, double settlingRate)
{
    const double steps = std::ceil(seconds * settlingRate);
    if (steps >= 9.0e18)
        return INT64_MAX;
    if (steps >= 1.0)
        return static_cast<int64_t>(steps);
    return 1;
}

// A sample of outside input as the circuits take it: NaN and the infinities
// play as 0 V (the models are a library of their own, and a single such
// sample would otherwise stay in every state it reaches).
inline double finiteInputSample(double x) noexcept
{
    return std::isfinite(x) ? x : 0.0;
}

// The per-sample loop of a model: each input through finiteInputSample, then
// process(x). An output that is not finite means the circuit's state ran
// away: recover() (which returns the model to its rest state and counts it)
// runs and the sample plays 0. Finite input and output pass untouched.
template <class Process, class Recover>
void renderRecovering(const double* in, double* out, int n, Process&& process, Recover&& recover)
{
    for (int i = 0; i < n; ++i)
    {
        const double y = process(finiteInputSample(in[i]));
        if (std::isfinite(y))
        {
            out[i] = y;
            continue;
        }
        recover();
        out[i] = 0.0;
    }
}

// A stage with a block runner: blockRunner() returns an object whose
// process(x) is the stage's processSample(x) with the stage's state and
// constants held in the runner (in registers) for a block, and whose
// finish() hands the state back to the stage.
template <class Stage>
concept HasBlockRunner = requires(Stage& stage, double x)
{
    stage.blockRunner().process(x);
    stage.blockRunner().finish();
};

// The runner of a stage without a block runner of its own: its sample
// function, one call per sample.
template <class Stage>
struct SampleFunctionRunner
{
    Stage& stage;
    double process(double x) { return stage.processSample(x); }
    void finish() {}
};

// The stage's block runner, or its sample function as one.
template <class Stage>
auto blockRunnerOf(Stage& stage)
{
    if constexpr (HasBlockRunner<Stage>)
        return stage.blockRunner();
    else
        return SampleFunctionRunner<Stage>{stage};
}

// A tube stage over a block in place, through its block runner where it has
// one (the same arithmetic as its sample function), otherwise sample by
// sample through its (inlined) sample function.
template <class Stage>
void runStage(Stage& stage, double* x, int n)
{
    auto runner = blockRunnerOf(stage);
    for (int i = 0; i < n; ++i)
        x[i] = runner.process(x[i]);
    runner.finish();
}

// One step of a chain that is no stage object (a gain, a clipper) over a
// chunk in place: x[i] = step(x[i]) in order.
template <class Step>
void runStep(double* x, int n, Step&& step)
{
    for (int i = 0; i < n; ++i)
        x[i] = step(x[i]);
}

// A network of a chain: a filter that takes a block with processBlock(in,
// out, n) (in may be out).
template <class Step>
concept ChainNetwork = requires(Step& step, double* x, int n)
{
    step.processBlock(x, x, n);
};

// One step of a chain over x[0..n) in place: a network through its
// processBlock, a tube stage through runStage.
template <class Step>
void runChainStep(Step& step, double* x, int n)
{
    if constexpr (ChainNetwork<Step>)
        step.processBlock(x, x, n);
    else
        runStage(step, x, n);
}

// The opening network of a chain whose first step is a tube stage: leaves
// the block as it is.
struct NoNetwork
{
    void processBlock(const double*, double*, int) {}
};

// Two networks in a row as one network of a chain: the first over the block,
// then the second over the first's output, as the two steps one after the
// other would.
template <class First, class Second>
struct NetworkPair
{
    First& first;
    Second& second;

    void processBlock(const double* in, double* out, int n)
    {
        first.processBlock(in, out, n);
        second.processBlock(out, out, n);
    }
};
// Deduction guides: the compilers this builds with do not all deduce an
// aggregate's template arguments from its members.
template <class First, class Second>
NetworkPair(First&, Second&) -> NetworkPair<First, Second>;

// A step that is a function of one sample (a stage with its gains and
// clippers around it, or several steps taken sample by sample) as a tube
// stage of a chain: runs through its sample function.
template <class Step>
struct SampleStep
{
    Step step;

    double processSample(double x) { return step(x); }
};
template <class Step>
SampleStep(Step) -> SampleStep<Step>;

// A tube stage of a chain whose last output the model keeps: the stage's own
// runner, which also writes the last sample it gave to lastOutput when it
// finishes (a runner that gave none leaves lastOutput as it was).
template <class Stage>
struct LastOutputRecorder
{
    Stage& stage;
    double& lastOutput;

    template <class Runner>
    struct RecordingRunner
    {
        Runner runner;
        double& lastOutput;
        double last;

        double process(double x)
        {
            last = runner.process(x);
            return last;
        }
        void finish()
        {
            runner.finish();
            lastOutput = last;
        }
    };

    auto blockRunner()
    {
        return RecordingRunner<decltype(blockRunnerOf(stage))>{blockRunnerOf(stage), lastOutput, lastOutput};
    }
};
template <class Stage>
LastOutputRecorder(Stage&, double&) -> LastOutputRecorder<Stage>;

namespace chain_detail
{
// A part of a block: x[0..n).
struct Part
{
    double* x;
    int n;
};

// x[from..n) of a part through a runner.
template <class Runner>
[[gnu::always_inline]] inline void runRest(Runner& runner, double* x, int from, int n)
{
    for (int i = from; i < n; ++i)
        x[i] = runner.process(x[i]);
}

// The runners over their parts in one loop (one sample of each per pass),
// then the rest of the longer parts, then each runner's finish(). The parts'
// pointers and lengths are copied into locals first: a store of an output
// sample could otherwise be taken to change them, and they would be
// reloaded on every pass.
template <size_t N, class... Runners>
[[gnu::always_inline]] inline void runRunnersTogether(const std::array<Part, N>& parts, Runners&... runners)
{
    [&]<size_t... I>(std::index_sequence<I...>) [[gnu::always_inline]]
    {
        double* const x[] = {parts[I].x...};
        const int n[] = {parts[I].n...};
        int common = n[0];
        ((common = n[I] < common ? n[I] : common), ...);
        for (int i = 0; i < common; ++i)
            ((x[I][i] = runners.process(x[I][i])), ...);
        (runRest(runners, x[I], common, n[I]), ...);
        (runners.finish(), ...);
    }
    (std::index_sequence_for<Runners...>{});
}

// Makes the runner of each stage of the tuple as a local of its own (a
// tuple of runners would be kept in memory instead of registers), then
// runs them together; all inlined into one function, so that the runners
// stay locals of it.
template <size_t Made, size_t N, class StageTuple, class... Runners>
[[gnu::always_inline]] inline void runWithRunners(const std::array<Part, N>& parts, StageTuple& stages,
                                                  Runners&... runners)
{
    if constexpr (Made == N)
    {
        runRunnersTogether(parts, runners...);
    }
    else
    {
        auto runner = blockRunnerOf(std::get<Made>(stages));
        runWithRunners<Made + 1>(parts, stages, runners..., runner);
    }
}

// Stages over parts of their own in one loop (one sample of each per pass),
// each as runStage alone would; the same with one stage. A stage without a
// block runner of its own takes part through its sample function.
template <class... Stages>
void runTogether(const std::array<Part, sizeof...(Stages)>& parts, Stages&... stages)
{
    auto tied = std::tie(stages...);
    runWithRunners<0>(parts, tied);
}

// Diagonal D of the chain's wavefront over K parts: stage j (at position 2j
// of steps, the networks between at the odd positions) takes part D - j,
// after the network before it has taken that part; the stages of one
// diagonal run together. Each step thus takes its parts in order, and each
// part passes the steps in order.
template <size_t D, size_t K, class Steps>
void runDiagonal(Steps& steps, const std::array<Part, K>& parts)
{
    constexpr size_t stageCount = (std::tuple_size_v<Steps> + 1) / 2;
    constexpr size_t first = D + 1 > K ? D + 1 - K : 0;
    constexpr size_t last = D < stageCount - 1 ? D : stageCount - 1;
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (
            [&] {
                if constexpr (first + I > 0)
                    runChainStep(std::get<2 * (first + I) - 1>(steps), parts[D - first - I].x, parts[D - first - I].n);
            }(),
            ...);
        runTogether<std::remove_reference_t<decltype(std::get<2 * (first + I)>(steps))>...>(
            {parts[D - first - I]...}, std::get<2 * (first + I)>(steps)...);
    }
    (std::make_index_sequence<last - first + 1>{});
    if constexpr (D + 2 < stageCount + K)
        runDiagonal<D + 1, K>(steps, parts);
}
} // namespace chain_detail

// Two different stages over blocks of their own in place, a over a[0..na)
// and b over b[0..nb) (the blocks must not overlap): the same as runStage(a)
// then runStage(b), each stage seeing its samples in the same order, while
// one loop takes a sample of each, so that the two stages' recursions run
// side by side instead of one after the other.
template <class StageA, class StageB>
void runStagesTogether(StageA& stageA, double* a, int na, StageB& stageB, double* b, int nb)
{
    chain_detail::runTogether<StageA, StageB>({chain_detail::Part{a, na}, chain_detail::Part{b, nb}}, stageA, stageB);
}

// A chain over a block x[0..n) in place, written as its steps in signal
// order: a network, then tube stages and networks taking turns, ending with
// a tube stage (network, stage, network, stage, ..., stage). After the first
// network the block runs in Parts parts as a wavefront: while a stage takes
// one part, the stage after it takes the part before, and so on, all in one
// loop (up to Parts stages side by side), so that the stages' recursions
// overlap instead of each waiting for the one before it. Every step still
// sees its own samples in the same order, so the output and the final
// states are those of running the steps one after the other over the whole
// block. Four parts of a 128-sample chunk measured fastest on the
// Uberschall's chains (more stages side by side against shorter network
// blocks).
template <int Parts = 4, class Network, class... Steps>
void runChainOverlapped(double* x, int n, Network& first, Steps&... steps)
{
    static_assert(sizeof...(Steps) % 2 == 1, "a chain alternates networks and stages and ends with a stage");
    static_assert(Parts >= 1);
    runChainStep(first, x, n);
    if (n < Parts)
    {
        (runChainStep(steps, x, n), ...);
        return;
    }
    std::array<chain_detail::Part, Parts> parts;
    for (int q = 0; q < Parts; ++q)
    {
        const int start = q * n / Parts;
        parts[static_cast<size_t>(q)] = {x + start, (q + 1) * n / Parts - start};
    }
    auto chain = std::tie(steps...);
    chain_detail::runDiagonal<0, Parts>(chain, parts);
}

// The samples renderRecoveringInChunks runs through a chain at a time.
inline constexpr int kRecoveringChunk = 128;

// renderRecovering for a chain whose stages do not feed back into earlier
// ones, run stage by stage: processChunk(x, count) takes count <=
// kRecoveringChunk samples in place through the whole chain, each stage over
// all of them before the next. Each stage sees the same inputs in the same
// order as sample by sample, so the output is the same, while the stages'
// recursions no longer wait on each other. On an output that is not finite,
// that sample plays 0, recover() runs, and the samples after it run again
// from the rest state (the stages' later states are what the reset
// discards), as sample by sample. recover() must therefore restore every
// state the chunk changed, the stages' counts included (their reset() clears
// them), so that the samples run again count once. The chunk lives on the
// stack: in may be out, and nothing is allocated.
template <class ProcessChunk, class Recover>
void renderRecoveringInChunks(const double* in, double* out, int n, ProcessChunk&& processChunk, Recover&& recover)
{
    double work[kRecoveringChunk];
    int start = 0;
    while (start < n)
    {
        const int count = n - start < kRecoveringChunk ? n - start : kRecoveringChunk;
        for (int i = 0; i < count; ++i)
            work[i] = finiteInputSample(in[start + i]);
        processChunk(work, count);
        int i = 0;
        while (i < count && std::isfinite(work[i]))
        {
            out[start + i] = work[i];
            ++i;
        }
        if (i < count)
        {
            out[start + i] = 0.0;
            recover();
            ++i;
        }
        start += i;
    }
}

// The rendering of a chain that can run stage by stage: while steady (no
// network of the chain glides, fades or takes over a new set), the chain runs
// over chunks through processChunk (renderRecoveringInChunks), otherwise
// sample by sample through processSample (renderRecovering), since the reset
// of a runaway keeps a running glide or fade and so could not undo the
// samples a chunk ran ahead.
template <class Sample, class Chunk, class Recover>
void renderRecoveringStageByStage(const double* in, double* out, int n, bool steady, Sample&& processSample,
                                  Chunk&& processChunk, Recover&& recover)
{
    if (steady)
        renderRecoveringInChunks(in, out, n, processChunk, recover);
    else
        renderRecovering(in, out, n, processSample, recover);
}
} // namespace PyrixLib
