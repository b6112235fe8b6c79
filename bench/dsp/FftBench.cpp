// Real FFT speed: the two real-transform back ends (the project's own radix-4
// transform and the FFTW3 one), the processor the rest of the system uses,
// and FFTW's own r2c/c2r pair as the peer. Each iteration is one forward and
// one inverse transform (the peer adds its 1/n pass, which the processor
// does inside its inverse).
//
// The processor plans with FFTW_ESTIMATE. BM_FftwPeer/estimate is the
// like-for-like peer, BM_FftwPeer/measure the peer with FFTW_MEASURE for
// reference. FFTW keeps wisdom within a process: once a measured plan of a
// size exists, later estimated plans of that size reuse it, so compare the
// estimate case in its own run (--benchmark_filter=estimate).
//
// BM_ProcessorSplitFloat (the processor's float split forms, double
// transforms with conversions) and BM_FloatTransformSplit (the
// single-precision transform the convolvers run) compare the two ways of
// transforming float data.
//
// BM_InPlaceDoubleVsPeer runs the processor's double in-place pair and the
// peer's r2c/c2r pair alternately in the same loop, so both see the same load
// on a shared machine, and reports:
//   ours_ns, peer_ns  mean time of one forward + inverse pair,
//   speed_vs_peer     peer_ns / ours_ns (1 = as fast as the peer, above 1 faster).
// Run with --benchmark_repetitions=5 and read the medians.

#include "dsp/fft/FftwFloatTransform.h"
#include "dsp/fft/FftwRealTransform.h"
#include "dsp/fft/OouraFFTProcessor.h"
#include "dsp/fft/RadixRealTransform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <random>
#include <vector>

namespace
{
template <typename T>
std::vector<T> noise(size_t n)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<T> x(n);
    for (auto& v : x)
        v = static_cast<T>(dist(rng));
    return x;
}

template <typename Transform>
void BM_Transform(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    Transform t;
    t.setSize(n);
    const auto x = noise<double>(n);
    std::copy(x.begin(), x.end(), t.data());
    const double scale = 2.0 / static_cast<double>(n);

    for (auto _ : state)
    {
        t.forward();
        t.inverse();
        // keep the values bounded between iterations
        double* d = t.data();
        for (size_t i = 0; i < n; ++i)
            d[i] *= scale;
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_FftwPeer(benchmark::State& state, unsigned flags)
{
    const auto n = static_cast<int>(state.range(0));
    double* in = static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<size_t>(n)));
    fftw_complex* spec = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)));
    fftw_plan fwd = fftw_plan_dft_r2c_1d(n, in, spec, flags);
    fftw_plan inv = fftw_plan_dft_c2r_1d(n, spec, in, flags | FFTW_DESTROY_INPUT);
    const auto x = noise<double>(static_cast<size_t>(n));
    std::copy(x.begin(), x.end(), in);
    const double scale = 1.0 / n;

    for (auto _ : state)
    {
        fftw_execute(fwd);
        fftw_execute(inv);
        for (int i = 0; i < n; ++i)
            in[i] *= scale;
        benchmark::DoNotOptimize(in);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);

    fftw_destroy_plan(fwd);
    fftw_destroy_plan(inv);
    fftw_free(in);
    fftw_free(spec);
}

/** The convolver's path: float split forward and inverse. */
void BM_ProcessorSplitFloat(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    Pyrix::OouraFFTProcessor fft(n);
    auto x = noise<float>(n);
    std::vector<float> re(n / 2 + 1), im(n / 2 + 1);

    for (auto _ : state)
    {
        fft.forwardSplit(x.data(), re.data(), im.data());
        fft.inverseSplit(x.data(), re.data(), im.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

/** The convolvers' path: the single-precision transform, split layout. */
void BM_FloatTransformSplit(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    Pyrix::FftwFloatTransform fft(n);
    auto x = noise<float>(n);
    std::vector<float> re(n / 2 + 1), im(n / 2 + 1);

    for (auto _ : state)
    {
        fft.forwardSplit(x.data(), re.data(), im.data());
        fft.inverseSplit(x.data(), re.data(), im.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

/** The pitch detector's path: double interleaved, in place. */
void BM_ProcessorInPlaceDouble(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    Pyrix::OouraFFTProcessor fft(n);
    auto x = noise<double>(n);
    x.resize(n + 2);

    for (auto _ : state)
    {
        fft.forwardInPlace(x.data());
        fft.inverseInPlace(x.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
/** The peer of BM_ProcessorInPlaceDouble: FFTW r2c/c2r out of place between
    an aligned real array and an aligned spectrum, plus the 1/n pass. */
class FftwPeer
{
public:
    FftwPeer(int n, unsigned flags)
        : size(n), real(static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<size_t>(n)))),
          spec(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n / 2 + 1)))),
          fwd(fftw_plan_dft_r2c_1d(n, real, spec, flags)),
          inv(fftw_plan_dft_c2r_1d(n, spec, real, flags | FFTW_DESTROY_INPUT))
    {
        const auto x = noise<double>(static_cast<size_t>(n));
        std::copy(x.begin(), x.end(), real);
    }

    ~FftwPeer()
    {
        fftw_destroy_plan(fwd);
        fftw_destroy_plan(inv);
        fftw_free(real);
        fftw_free(spec);
    }

    void run()
    {
        fftw_execute(fwd);
        fftw_execute(inv);
        const double scale = 1.0 / size;
        for (int i = 0; i < size; ++i)
            real[i] *= scale;
        benchmark::DoNotOptimize(real);
        benchmark::ClobberMemory();
    }

private:
    int size;
    double* real;
    fftw_complex* spec;
    fftw_plan fwd, inv;
};

void BM_InPlaceDoubleVsPeer(benchmark::State& state, unsigned peerFlags)
{
    using Clock = std::chrono::steady_clock;
    const auto n = static_cast<size_t>(state.range(0));
    Pyrix::OouraFFTProcessor fft(n);
    auto x = noise<double>(n);
    x.resize(n + 2);
    FftwPeer peer(static_cast<int>(n), peerFlags);

    constexpr int kPairsPerTurn = 8;
    std::chrono::duration<double, std::nano> ours{}, theirs{};
    bool oursFirst = true;

    auto runOurs = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kPairsPerTurn; ++i)
        {
            fft.forwardInPlace(x.data());
            fft.inverseInPlace(x.data());
            benchmark::DoNotOptimize(x.data());
            benchmark::ClobberMemory();
        }
        ours += Clock::now() - start;
    };
    auto runPeer = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kPairsPerTurn; ++i)
            peer.run();
        theirs += Clock::now() - start;
    };

    for (auto _ : state)
    {
        // alternate the order so neither side always runs on a warm cache
        if (oursFirst)
        {
            runOurs();
            runPeer();
        }
        else
        {
            runPeer();
            runOurs();
        }
        oursFirst = !oursFirst;
    }

    const double pairs = static_cast<double>(state.iterations()) * kPairsPerTurn;
    state.counters["ours_ns"] = ours.count() / pairs;
    state.counters["peer_ns"] = theirs.count() / pairs;
    state.counters["speed_vs_peer"] = theirs.count() / ours.count();
}
} // namespace

BENCHMARK_TEMPLATE(BM_Transform, Pyrix::RadixRealTransform)->Arg(2048)->Arg(8192);
BENCHMARK_TEMPLATE(BM_Transform, Pyrix::FftwRealTransform)->Arg(2048)->Arg(8192);
BENCHMARK_CAPTURE(BM_FftwPeer, estimate, unsigned(FFTW_ESTIMATE))->Arg(2048)->Arg(8192);
BENCHMARK_CAPTURE(BM_FftwPeer, measure, unsigned(FFTW_MEASURE))->Arg(2048)->Arg(8192);
BENCHMARK(BM_ProcessorSplitFloat)->Arg(128)->Arg(256)->Arg(1024)->Arg(2048)->Arg(8192);
BENCHMARK(BM_FloatTransformSplit)->Arg(128)->Arg(256)->Arg(1024)->Arg(2048)->Arg(8192);
BENCHMARK(BM_ProcessorInPlaceDouble)->Arg(2048)->Arg(8192);
BENCHMARK_CAPTURE(BM_InPlaceDoubleVsPeer, measure, unsigned(FFTW_MEASURE))->Arg(2048)->Arg(8192);
BENCHMARK_CAPTURE(BM_InPlaceDoubleVsPeer, estimate, unsigned(FFTW_ESTIMATE))->Arg(2048)->Arg(8192);
