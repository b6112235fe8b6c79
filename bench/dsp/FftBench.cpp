// Real FFT speed: the two real-transform back ends (the project's own radix-4
// transform and the FFTW3 one), the processor the rest of the system uses,
// and FFTW's own r2c/c2r pair as the peer. Each iteration is one forward and
// one inverse transform.

#include "dsp/FftwRealTransform.h"
#include "dsp/OouraFFTProcessor.h"
#include "dsp/RadixRealTransform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

namespace
{
template <typename T>
std::vector<T> noise (size_t n)
{
    std::mt19937 rng (17);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<T> x (n);
    for (auto& v : x)
        v = static_cast<T> (dist (rng));
    return x;
}

template <typename Transform>
void BM_Transform (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    Transform t;
    t.setSize (n);
    const auto x = noise<double> (n);
    std::copy (x.begin(), x.end(), t.data());
    const double scale = 2.0 / static_cast<double> (n);

    for (auto _ : state)
    {
        t.forward();
        t.inverse();
        // keep the values bounded between iterations
        double* d = t.data();
        for (size_t i = 0; i < n; ++i)
            d[i] *= scale;
        benchmark::DoNotOptimize (d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (n));
}

void BM_FftwPeer (benchmark::State& state, unsigned flags)
{
    const auto n = static_cast<int> (state.range (0));
    double* in = static_cast<double*> (fftw_malloc (sizeof (double) * static_cast<size_t> (n)));
    fftw_complex* spec = static_cast<fftw_complex*> (fftw_malloc (sizeof (fftw_complex) * static_cast<size_t> (n / 2 + 1)));
    fftw_plan fwd = fftw_plan_dft_r2c_1d (n, in, spec, flags);
    fftw_plan inv = fftw_plan_dft_c2r_1d (n, spec, in, flags | FFTW_DESTROY_INPUT);
    const auto x = noise<double> (static_cast<size_t> (n));
    std::copy (x.begin(), x.end(), in);
    const double scale = 1.0 / n;

    for (auto _ : state)
    {
        fftw_execute (fwd);
        fftw_execute (inv);
        for (int i = 0; i < n; ++i)
            in[i] *= scale;
        benchmark::DoNotOptimize (in);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);

    fftw_destroy_plan (fwd);
    fftw_destroy_plan (inv);
    fftw_free (in);
    fftw_free (spec);
}

/** The convolver's path: float split forward and inverse. */
void BM_ProcessorSplitFloat (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    Pyrix::OouraFFTProcessor fft (n);
    auto x = noise<float> (n);
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1);

    for (auto _ : state)
    {
        fft.forwardSplit (x.data(), re.data(), im.data());
        fft.inverseSplit (x.data(), re.data(), im.data());
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (n));
}

/** The pitch detector's path: double interleaved, in place. */
void BM_ProcessorInPlaceDouble (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    Pyrix::OouraFFTProcessor fft (n);
    auto x = noise<double> (n);
    x.resize (n + 2);

    for (auto _ : state)
    {
        fft.forwardInPlace (x.data());
        fft.inverseInPlace (x.data());
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (n));
}
} // namespace

BENCHMARK_TEMPLATE (BM_Transform, Pyrix::RadixRealTransform)->Arg (2048)->Arg (8192);
BENCHMARK_TEMPLATE (BM_Transform, Pyrix::FftwRealTransform)->Arg (2048)->Arg (8192);
BENCHMARK_CAPTURE (BM_FftwPeer, estimate, unsigned (FFTW_ESTIMATE))->Arg (2048)->Arg (8192);
BENCHMARK_CAPTURE (BM_FftwPeer, measure, unsigned (FFTW_MEASURE))->Arg (2048)->Arg (8192);
BENCHMARK (BM_ProcessorSplitFloat)->Arg (2048)->Arg (8192);
BENCHMARK (BM_ProcessorInPlaceDouble)->Arg (2048)->Arg (8192);
