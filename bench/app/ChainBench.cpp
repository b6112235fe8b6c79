// The whole chain as a host runs it: 48 kHz, stereo in and out, host blocks
// of 64, 128 and 512 samples, with the default program and with every stage
// switched on (gate, stomps, delay and reverb after the amplifier, overdrive,
// amplifier, cabinets), on the stereo road. "core%" is the share of one core
// that real-time playing takes. The ratios of the cost goals, measured in
// one run: 64- against 512-sample blocks, and the worst case (white noise at
// 0 dBFS, every amplifier-stage control at its maximum) against the plucked
// DI at 44.1 and 96 kHz; the longest single block of the worst case over ten
// minutes at 96 kHz against the block's time budget. And the construction of
// a processor: the first of the process (one-time set-up included) and a
// further one. And the first block after a host set its controls.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "simulators/amp/AmpSimulator.h"
#include "support/AppTestSupport.h"
#include "tests/amps/support/PluckedSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
constexpr double rate = 48000.0;

// Never destroyed: JUCE's list of what to delete at its shutdown is a static
// made after this one (when the first processor registers in it), so it was
// gone when this one's destructor ran, and the benchmark crashed at exit.
juce::ScopedJuceInitialiser_GUI& juceRuntime()
{
    static auto* const runtime = new juce::ScopedJuceInitialiser_GUI;
    return *runtime;
}

void BM_Chain(benchmark::State& state)
{
    juceRuntime();
    const int block = static_cast<int>(state.range(0));
    const bool everything = state.range(1) != 0;
    VDKSonavelXQAudioApplication processor;
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);
    processor.setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(MetadataKeys::routingStereo));
    if (everything)
        AppTest::switchEverythingOn(processor);

    juce::AudioBuffer<float> input(2, block);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> sample(-0.3f, 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            input.setSample(c, i, sample(generator));
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    // Settle the crossfades and filters first.
    for (int i = 0; i < 200; ++i)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
    }
    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * block / rate;
    state.counters["core%"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// A processor on the stereo road with every stage on; with hottest, every
// control of the amplifier stage (the overdrive's and the models' drives,
// gains, tone controls and levels, not the model selectors) at its maximum.
std::unique_ptr<VDKSonavelXQAudioApplication> chainProcessor(double sampleRate, int block, bool hottest)
{
    auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
    processor->setRateAndBufferSizeDetails(sampleRate, block);
    processor->prepareToPlay(sampleRate, block);
    processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(MetadataKeys::routingStereo));
    AppTest::switchEverythingOn(*processor);
    if (hottest)
        for (int i = HostParameters::firstAmpSimulatorParameter; i <= HostParameters::lastAmpSimulatorParameter; ++i)
            if (i != HostParameters::odModel && i != HostParameters::ampModel)
                AppTest::setParameter(*processor, i, 1.0f);
    return processor;
}

// Stereo input: the plucked DI at -6 dBFS, or white noise at 0 dBFS.
std::vector<float> chainInput(double sampleRate, int samples, bool noise)
{
    std::vector<float> x(static_cast<size_t>(samples));
    if (noise)
    {
        std::mt19937 generator(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (float& v : x)
            v = sample(generator);
    }
    else
    {
        const auto di = PyrixTest::pluckedSignal(sampleRate, samples, 0.5);
        std::transform(di.begin(), di.end(), x.begin(), [](double v) { return static_cast<float>(v); });
    }
    return x;
}

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where the time of a block went: before the chain (the processor's own
// work: the usage report, MIDI, tempo, pending work), each group of stages,
// and after the chain (the output checks). Wall clock, read at each point.
constexpr int partCount = SignalChain::stageCount + 1;
const char* const partNames[partCount] = {"host",     "input",      "pre_delay",   "pre_reverb", "amp",
                                          "cabinets", "post_delay", "post_reverb", "output",     "after"};

struct StageTimer final : SignalChain::StageListener
{
    std::array<double, SignalChain::stageCount> at{};
    void stageReached(SignalChain::Stage stage) noexcept override
    {
        at[static_cast<std::size_t>(stage)] = steadySeconds();
    }

    // The parts of the block that started at start and ended at end.
    std::array<double, partCount> parts(double start, double end) const
    {
        std::array<double, partCount> p{};
        p[0] = at[0] - start;
        for (std::size_t s = 1; s < at.size(); ++s)
            p[s] = at[s] - at[s - 1];
        p[partCount - 1] = end - at[at.size() - 1];
        return p;
    }
};

long threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct SlowBlock
{
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    double audioSecond = 0.0; // where in the run
    long pageFaults = 0;
    std::array<double, partCount> parts{};
};

struct ChainRun
{
    double cpuSecondsPerAudioSecond = 0.0;
    double largestBlockSeconds = 0.0;    // wall clock (with any preemption)
    double largestBlockCpuSeconds = 0.0; // the thread's own CPU time
    // With stage timing: the slowest blocks by CPU time, slowest first, and
    // each part's largest time over all blocks.
    std::vector<SlowBlock> slowest;
    std::array<double, partCount> largestPart{};
    std::array<double, partCount> meanPart{};
};

// Plays seconds of audio through the processor in blocks, after 0.5 s of
// settling; the thread's CPU time per second of audio, and the longest block.
ChainRun playChain(VDKSonavelXQAudioApplication& processor, const std::vector<float>& x, double sampleRate, int block,
                   double seconds, bool timeStages = false)
{
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    const int length = static_cast<int>(x.size()) / block * block;
    int position = 0;
    auto next = [&] {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, x.data() + position, block);
        position += block;
        if (position + block > length)
            position = 0;
    };
    const auto settle = static_cast<long>(0.5 * sampleRate / block);
    for (long i = 0; i < settle; ++i)
    {
        next();
        processor.processBlock(buffer, midi);
    }
    ChainRun run;
    StageTimer timer;
    constexpr std::size_t slowestKept = 5;
    if (timeStages)
        processor.setStageListener(&timer);
    const auto blocks = static_cast<long>(seconds * sampleRate / block);
    const double start = threadCpuSeconds();
    for (long i = 0; i < blocks; ++i)
    {
        next();
        const long faultsBefore = timeStages ? threadPageFaults() : 0;
        const double before = steadySeconds();
        const double cpuBefore = threadCpuSeconds();
        processor.processBlock(buffer, midi);
        const double cpu = threadCpuSeconds() - cpuBefore;
        const double after = steadySeconds();
        run.largestBlockSeconds = std::max(run.largestBlockSeconds, after - before);
        run.largestBlockCpuSeconds = std::max(run.largestBlockCpuSeconds, cpu);
        if (!timeStages)
            continue;
        const auto parts = timer.parts(before, after);
        for (int p = 0; p < partCount; ++p)
        {
            run.largestPart[static_cast<std::size_t>(p)] =
                std::max(run.largestPart[static_cast<std::size_t>(p)], parts[static_cast<std::size_t>(p)]);
            run.meanPart[static_cast<std::size_t>(p)] +=
                parts[static_cast<std::size_t>(p)] / static_cast<double>(blocks);
        }
        if (run.slowest.size() < slowestKept || cpu > run.slowest.back().cpuSeconds)
        {
            SlowBlock slow{cpu, after - before, static_cast<double>(i) * block / sampleRate,
                           threadPageFaults() - faultsBefore, parts};
            if (run.slowest.size() == slowestKept)
                run.slowest.pop_back();
            run.slowest.insert(
                std::upper_bound(run.slowest.begin(), run.slowest.end(), slow,
                                 [](const SlowBlock& a, const SlowBlock& b) { return a.cpuSeconds > b.cpuSeconds; }),
                slow);
        }
    }
    run.cpuSecondsPerAudioSecond = (threadCpuSeconds() - start) / (static_cast<double>(blocks) * block / sampleRate);
    processor.setStageListener(nullptr);
    return run;
}

// In one run: the 64-sample block's cost against the 512-sample block's
// (the DI, 48 kHz), and the worst case (white noise at 0 dBFS, every control
// of the amplifier stage at its maximum) against the DI at 44.1 and 96 kHz,
// all with every stage on. Counters: "core%" of each case and the ratios.
void BM_ChainRatios(benchmark::State& state)
{
    juceRuntime();
    constexpr double seconds = 4.0;
    for (auto _ : state)
    {
        auto cost = [&](double sampleRate, int block, bool worst) {
            auto processor = chainProcessor(sampleRate, block, worst);
            const auto x = chainInput(sampleRate, static_cast<int>(2.0 * sampleRate), worst);
            return playChain(*processor, x, sampleRate, block, seconds).cpuSecondsPerAudioSecond;
        };
        const double at64 = cost(48000.0, 64, false), at512 = cost(48000.0, 512, false);
        state.counters["di64_core%"] = 100.0 * at64;
        state.counters["di512_core%"] = 100.0 * at512;
        state.counters["block64_vs_512"] = at64 / at512;
        for (const double sampleRate : {44100.0, 96000.0})
        {
            const double di = cost(sampleRate, 128, false), worst = cost(sampleRate, 128, true);
            const std::string tag = std::to_string(static_cast<int>(sampleRate / 100.0) / 10.0).substr(0, 4);
            state.counters["di_core%@" + tag] = 100.0 * di;
            state.counters["worst_core%@" + tag] = 100.0 * worst;
            state.counters["worst_vs_di@" + tag] = worst / di;
        }
    }
}

// The longest single block of the worst case over state.range(0) minutes of
// audio at 96 kHz (blocks of 128), against the block's time budget. The
// stages are timed too: "longest_<part>_ms" is each part of the longest
// block (by CPU time), "max_<part>_ms" each part's largest time in any
// block and "mean_<part>_ms" its mean; the slowest blocks are listed on
// stderr with their parts and the page faults they took, under the means.
void BM_ChainWorstCaseLongestBlock(benchmark::State& state)
{
    juceRuntime();
    constexpr double sampleRate = 96000.0;
    constexpr int block = 128;
    for (auto _ : state)
    {
        auto processor = chainProcessor(sampleRate, block, true);
        const auto x = chainInput(sampleRate, static_cast<int>(2.0 * sampleRate), true);
        const ChainRun run =
            playChain(*processor, x, sampleRate, block, 60.0 * static_cast<double>(state.range(0)), true);
        const double budget = block / sampleRate;
        for (int p = 0; p < partCount; ++p)
        {
            state.counters[std::string("max_") + partNames[p] + "_ms"] =
                1000.0 * run.largestPart[static_cast<std::size_t>(p)];
            state.counters[std::string("mean_") + partNames[p] + "_ms"] =
                1000.0 * run.meanPart[static_cast<std::size_t>(p)];
            if (!run.slowest.empty())
                state.counters[std::string("longest_") + partNames[p] + "_ms"] =
                    1000.0 * run.slowest.front().parts[static_cast<std::size_t>(p)];
        }
        std::fprintf(stderr, "slowest blocks (ms; budget %.3f):\n%8s %7s %7s %6s", 1000.0 * budget, "at_s", "cpu",
                     "wall", "faults");
        for (const char* name : partNames)
            std::fprintf(stderr, " %11s", name);
        std::fprintf(stderr, "\n");
        std::fprintf(stderr, "%8s %7.3f %7s %6s", "mean", 1000.0 * run.cpuSecondsPerAudioSecond * budget, "", "");
        for (const double part : run.meanPart)
            std::fprintf(stderr, " %11.3f", 1000.0 * part);
        std::fprintf(stderr, "\n");
        for (const SlowBlock& slow : run.slowest)
        {
            std::fprintf(stderr, "%8.3f %7.3f %7.3f %6ld", slow.audioSecond, 1000.0 * slow.cpuSeconds,
                         1000.0 * slow.wallSeconds, slow.pageFaults);
            for (const double part : slow.parts)
                std::fprintf(stderr, " %11.3f", 1000.0 * part);
            std::fprintf(stderr, "\n");
        }
        state.counters["worst_core%"] = 100.0 * run.cpuSecondsPerAudioSecond;
        state.counters["longest_block_ms"] = 1000.0 * run.largestBlockSeconds;
        state.counters["budget_ms"] = 1000.0 * budget;
        state.counters["longest_vs_budget"] = run.largestBlockSeconds / budget;
        state.counters["longest_block_cpu_ms"] = 1000.0 * run.largestBlockCpuSeconds;
        state.counters["longest_cpu_vs_budget"] = run.largestBlockCpuSeconds / budget;
    }
}

void BM_Construction(benchmark::State& state)
{
    juceRuntime();
    for (auto _ : state)
    {
        auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
        benchmark::DoNotOptimize(processor.get());
    }
}
} // namespace

// One second of the settled output of a sine at -6 dBFS through the chain at
// 48 kHz (delay, reverb, gate and cabinets off) with the model's gain at its
// maximum and the pedal on or off, and the power of one frequency in it (the
// mean square of its sinusoid).
struct MaximumGainTone
{
    static constexpr double pi = 3.14159265358979323846;
    std::vector<float> out;
    int settle = static_cast<int>(rate / 2), length = static_cast<int>(rate);

    MaximumGainTone(int model, bool pedal, double hz)
    {
        using namespace HostParameters;
        auto processor = AppTest::makeProcessor(1, 1, rate, 512);
        AppTest::setParameter(*processor, noiseGateThreshold, 0.0f);
        AppTest::setParameter(*processor, delayStatus, 0.0f);
        AppTest::setParameter(*processor, reverbStatus, 0.0f);
        AppTest::setParameter(*processor, cabStatus, 0.0f);
        AppTest::setParameter(*processor, ampModel, (static_cast<float>(model) + 0.5f) / AmpSimulator::kNumModels);
        const int gain = model == AmpSimulator::svtModel ? int{AmpSimulator::bassGain} : int{AmpSimulator::guitarGain};
        AppTest::setParameter(*processor, ampSimulatorParameter(AmpSimulator::modelParameter(model, gain)), 1.0f);
        AppTest::setParameter(*processor, odStatus, pedal ? 1.0f : 0.0f);
        std::vector<float> in(static_cast<size_t>(settle + length));
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(0.5 * std::sin(2.0 * pi * hz * static_cast<double>(i) / rate));
        out = AppTest::run(*processor, {in}, {512})[0];
    }

    double sample(int i) const { return static_cast<double>(out[static_cast<size_t>(settle + i)]); }

    double power(double hz) const
    {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += sample(i) * std::polar(1.0, -2.0 * pi * hz * i / rate);
        return std::norm(2.0 * sum / static_cast<double>(length)) / 2.0;
    }
};

// Aliasing where the overdrive pedal feeds an amplifier at its maximum gain:
// a 9 kHz sine at -6 dBFS through the chain at 48 kHz (delay, reverb, gate
// and cabinets off) with the model's gain at its maximum and the pedal on
// (argument 1, the product's default) or off. At four times the rate every
// harmonic of 9 kHz folds onto a multiple of 3 kHz, so in steady state the
// output repeats every 16 samples: 9 and 18 kHz are the tone's own, 3, 6,
// 12, 15 and 21 kHz aliases. Counters: all aliases and the one at 3 kHz,
// in dB against the 9 kHz fundamental (dBc). BM_AliasingOfAnyTone measures
// tones whose aliases fall anywhere.
void BM_AliasingAtMaximumGain(benchmark::State& state)
{
    juceRuntime();
    const int model = static_cast<int>(state.range(0));
    const bool pedal = state.range(1) != 0;
    double aliases = 0.0, at3kHz = 0.0, fundamental = 0.0;
    for (auto _ : state)
    {
        const MaximumGainTone tone(model, pedal, 9000.0);
        fundamental = tone.power(9000.0);
        at3kHz = tone.power(3000.0);
        aliases = 0.0;
        for (double hz : {3000.0, 6000.0, 12000.0, 15000.0, 21000.0})
            aliases += tone.power(hz);
    }
    state.counters["aliases_dBc"] = benchmark::Counter(10.0 * std::log10(aliases / fundamental));
    state.counters["at3kHz_dBc"] = benchmark::Counter(10.0 * std::log10(at3kHz / fundamental));
    state.SetLabel(std::string("model ") + std::to_string(model) + (pedal ? ", pedal on" : ", pedal off"));
}

// As BM_AliasingAtMaximumGain for the Uberschall with the pedal on, for
// tones (argument, Hz) whose harmonics fold back anywhere in the band: over
// one second every component lies on a whole number of hertz, so the
// aliases are the output's power less that of its DC and of the tone's
// harmonics below 24 kHz (dBc against the fundamental).
void BM_AliasingOfAnyTone(benchmark::State& state)
{
    juceRuntime();
    const double hz = static_cast<double>(state.range(0));
    double dBc = 0.0;
    for (auto _ : state)
    {
        const MaximumGainTone tone(AmpSimulator::uberschallModel, true, hz);
        double total = 0.0, mean = 0.0;
        for (int i = 0; i < tone.length; ++i)
        {
            total += tone.sample(i) * tone.sample(i);
            mean += tone.sample(i);
        }
        total /= tone.length;
        mean /= tone.length;
        double harmonics = 0.0;
        for (double f = hz; f < rate / 2; f += hz)
            harmonics += tone.power(f);
        dBc = 10.0 * std::log10((total - mean * mean - harmonics) / tone.power(hz));
    }
    state.counters["aliases_dBc"] = benchmark::Counter(dBc);
    state.SetLabel("Uberschall, pedal on, " + std::to_string(static_cast<int>(hz)) + " Hz");
}

// The first construction of the process runs before any other benchmark.
// The first block in real time after a host set its controls between the
// preparation and that block (an amp model, its gain, the delay and the
// output level): the block settles the chain to them first, once. Against
// the block's time budget ("budget%"); the mono road, the default program.
// With after 0 the host sets them before the preparation instead (no
// settling in the block).
void BM_FirstBlockAfterTheHostSetsControls(benchmark::State& state)
{
    juceRuntime();
    const int block = static_cast<int>(state.range(0));
    const bool after = state.range(1) != 0;
    auto setControls = [](VDKSonavelXQAudioApplication& processor) {
        AppTest::setParameter(processor, HostParameters::ampModel, 0.25f);
        AppTest::setParameter(processor, HostParameters::amp2Gain, 0.9f);
        AppTest::setParameter(processor, HostParameters::delayStatus, 1.0f);
        AppTest::setParameter(processor, HostParameters::outputLevel, 0.3f);
    };
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    double seconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
        if (!after)
            setControls(*processor);
        processor->setRateAndBufferSizeDetails(rate, block);
        processor->prepareToPlay(rate, block);
        if (after)
            setControls(*processor);
        buffer.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock(buffer, midi);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["budget%"] = 100.0 * seconds / static_cast<double>(state.iterations()) / (block / rate);
}

BENCHMARK(BM_Construction)->Name("BM_Construction/first")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Construction)->Name("BM_Construction/further")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain)->ArgNames({"block", "everything"})->ArgsProduct({{64, 128, 512}, {0, 1}});
BENCHMARK(BM_ChainRatios)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AliasingAtMaximumGain)
    ->ArgNames({"model", "pedal"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_AliasingOfAnyTone)
    ->ArgName("hz")
    ->Arg(4170)
    ->Arg(7310)
    ->Arg(9000)
    ->Arg(11530)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ChainWorstCaseLongestBlock)->ArgName("minutes")->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstBlockAfterTheHostSetsControls)
    ->ArgNames({"block", "after"})
    ->ArgsProduct({{128, 512}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
