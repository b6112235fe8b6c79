#include "dsp/resampling/PolyphaseIIR2XResampler.h"

#include "dsp/filters/Polynomial.h"
#include "framework/BufferUtilities.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <utility>
#include <vector>

namespace Pyrix
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// q^e for a non-negative integer e, by repeated squaring.
double integerPower(double q, long long e)
{
    double result = 1.0;
    double base = q;
    while (e > 0)
    {
        if ((e & 1) != 0)
            result *= base;
        base *= base;
        e >>= 1;
    }
    return result;
}

// The elliptic nome of a half-band filter whose transition band, normalised
// to the high rate, is t; also returns k (the squared tangent).
double nomeFor(double t, double& k)
{
    const double tangent = std::tan((1.0 - 2.0 * t) * pi / 4.0);
    k = tangent * tangent;
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - s) / (1.0 + s);
    const double e4 = e * e * e * e;
    return e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
}

// A pair of doubles processed as one SSE2 (or generic) vector.
typedef double Pair __attribute__((vector_size(16)));

inline Pair loadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof(Pair));
    return v;
}

inline void storePair(double* p, Pair v)
{
    std::memcpy(p, &v, sizeof(Pair));
}

// The chain of N sections with its state in registers, software-pipelined:
// at step t, section k works on pair t - k, using the output that section
// k - 1 produced for that pair at step t - 1. The N sections of one step are
// then independent of each other, so their recurrences overlap instead of
// waiting for one another. Every section still sees its pairs in order, so
// the result is exactly that of running the pairs one after the other
// through the whole chain. xp[k] and yp[k] are section k's last input and
// output.
template <int N, bool Interpolate>
struct SectionPipeline
{
    Pair c[N];
    Pair xp[N];
    Pair yp[N];
    const double* in;
    double* out;

    SectionPipeline(const double* input, double* output, const double* coefficients, const double* inputState,
                    const double* outputState)
        : in(input), out(output)
    {
        for (int k = 0; k < N; ++k)
        {
            c[k] = loadPair(coefficients + 2 * k);
            xp[k] = loadPair(inputState + 2 * k);
            yp[k] = loadPair(outputState + 2 * k);
        }
    }

    void save(double* inputState, double* outputState) const
    {
        for (int k = 0; k < N; ++k)
        {
            storePair(inputState + 2 * k, xp[k]);
            storePair(outputState + 2 * k, yp[k]);
        }
    }

    Pair inputPair(std::int32_t j) const
    {
        if constexpr (Interpolate)
            return Pair{in[j], in[j]};
        else
            return loadPair(in + 2 * j);
    }

    void emit(std::int32_t j, Pair y, double previousOdd)
    {
        if constexpr (Interpolate)
            storePair(out + 2 * j, y);
        else
            out[j] = 0.5 * y[0] + 0.5 * previousOdd;
    }

    // Section k on pair j.
    void section(int k, std::int32_t j)
    {
        const Pair x = k == 0 ? inputPair(j) : yp[k - 1];
        const double previousOdd = yp[N - 1][1];
        const Pair y = (x - yp[k]) * c[k] + xp[k];
        xp[k] = x;
        yp[k] = y;
        if (k == N - 1)
            emit(j, y, previousOdd);
    }

    // Step t for sections Last down to First, known at compile time: every
    // section has a pair to work on. Going down, section k reads section
    // k - 1's output of the previous step before that section overwrites it.
    template <int First, int Last>
    void step(std::int32_t t)
    {
        if constexpr (Last >= First)
        {
            section(Last, t - Last);
            step<First, Last - 1>(t);
        }
    }

    // A step at the start or the end of a block shorter than the chain,
    // where some sections have no pair to work on.
    void partialStep(std::int32_t t, std::int32_t n)
    {
        for (int k = N - 1; k >= 0; --k)
        {
            const std::int32_t j = t - k;
            if (j >= 0 && j < n)
                section(k, j);
        }
    }

    void run(std::int32_t n)
    {
        if (n < N)
        {
            for (std::int32_t t = 0; t < n + N - 1; ++t)
                partialStep(t, n);
            return;
        }
        // Filling the pipeline: at step t < N - 1, sections t .. 0 work.
        [this]<int... T>(std::integer_sequence<int, T...>)
        {
            (step<0, T>(T), ...);
        }
        (std::make_integer_sequence<int, N - 1>{});
        for (std::int32_t t = N - 1; t < n; ++t)
            step<0, N - 1>(t);
        // Draining it: at step n + s, sections N - 1 .. s + 1 work.
        [ this, n ]<int... S>(std::integer_sequence<int, S...>)
        {
            (step<S + 1, N - 1>(n + S), ...);
        }
        (std::make_integer_sequence<int, N - 1>{});
    }
};

template <int N>
void runFixed(const double* in, double* out, std::int32_t n, bool interpolate, const double* coefficients,
              double* inputState, double* outputState)
{
    if (interpolate)
    {
        SectionPipeline<N, true> pipeline(in, out, coefficients, inputState, outputState);
        pipeline.run(n);
        pipeline.save(inputState, outputState);
    }
    else
    {
        SectionPipeline<N, false> pipeline(in, out, coefficients, inputState, outputState);
        pipeline.run(n);
        pipeline.save(inputState, outputState);
    }
}

// The same for any section count, with the chain state in memory.
void runGeneric(const double* in, double* out, std::int32_t n, bool interpolate, const double* coefficients,
                std::int32_t count, double* inputState, double* outputState, double* chain)
{
    if (count <= 0)
    {
        // No sections: both paths pass their samples through.
        for (std::int32_t i = 0; i < n; ++i)
        {
            if (interpolate)
            {
                out[2 * i] = in[i];
                out[2 * i + 1] = in[i];
            }
            else
                out[i] = 0.5 * in[2 * i] + 0.5 * in[2 * i + 1];
        }
        return;
    }
    storePair(chain, loadPair(inputState));
    for (std::int32_t k = 0; k < count; ++k)
        storePair(chain + 2 * (k + 1), loadPair(outputState + 2 * k));

    for (std::int32_t i = 0; i < n; ++i)
    {
        Pair x = interpolate ? Pair{in[i], in[i]} : loadPair(in + 2 * i);
        const double previousOdd = chain[2 * count + 1];
        for (std::int32_t k = 0; k < count; ++k)
        {
            const Pair y =
                (x - loadPair(chain + 2 * (k + 1))) * loadPair(coefficients + 2 * k) + loadPair(chain + 2 * k);
            storePair(chain + 2 * k, x);
            x = y;
        }
        storePair(chain + 2 * count, x);
        if (interpolate)
            storePair(out + 2 * i, x);
        else
            out[i] = 0.5 * x[0] + 0.5 * previousOdd;
    }

    for (std::int32_t k = 0; k < count; ++k)
    {
        storePair(inputState + 2 * k, loadPair(chain + 2 * k));
        storePair(outputState + 2 * k, loadPair(chain + 2 * (k + 1)));
    }
}
} // namespace

double computeHalfbandCoefficient(int index, double k, double q, int order)
{
    const int m = index + 1;
    const double orderD = static_cast<double>(order);

    double num = 0.0;
    for (long long i = 0;; ++i)
    {
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        const double term = sign * integerPower(q, i * (i + 1)) *
                            std::sin(static_cast<double>(2 * i + 1) * static_cast<double>(m) * pi / orderD);
        num += term;
        if (std::fabs(term) <= 1e-100)
            break;
    }
    num *= std::pow(q, 0.25);

    double den = 0.0;
    for (long long i = 1;; ++i)
    {
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        const double term =
            sign * integerPower(q, i * i) * std::cos(static_cast<double>(2 * i) * static_cast<double>(m) * pi / orderD);
        den += term;
        if (std::fabs(term) <= 1e-100)
            break;
    }
    den += 0.5;

    const double ratio = num / den;
    const double w = ratio * ratio;
    const double x = std::sqrt((1.0 - w / k) * (1.0 - w * k)) / (1.0 + w);
    return (1.0 - x) / (1.0 + x);
}

std::int32_t deriveHalfbandSectionCount(double transitionBandwidth, double attenuationDb)
{
    double k;
    const double q = nomeFor(transitionBandwidth, k);
    const double p = std::pow(10.0, -attenuationDb / 10.0);
    const double a = p / (1.0 - p);
    const double ratio = std::log(a * a / 16.0) / std::log(q);
    if (!std::isfinite(ratio) || ratio > 1.0e6 || ratio < 0.0)
        return 2;
    long long order = static_cast<long long>(std::trunc(ratio));
    if (order % 2 == 0)
        ++order;
    if (order == 1)
        order = 3;
    long long n = (order - 1) / 2;
    if (n % 2 != 0)
        ++n;
    long long c = n / 2;
    if (c % 2 != 0)
        ++c;
    return static_cast<std::int32_t>(c);
}

void designHalfbandCoefficients(double transitionBandwidth, std::int32_t c, double* path0, double* path1)
{
    double k;
    const double q = nomeFor(transitionBandwidth, k);
    const int order = 4 * c + 1;
    for (int j = 0; j < 2 * c; ++j)
    {
        const double coefficient = computeHalfbandCoefficient(j, k, q, order);
        if (j % 2 == 0)
            path0[j / 2] = coefficient;
        else
            path1[(j - 1) / 2] = coefficient;
    }
}

template <typename T, int C>
PolyphaseIIR2XResampler<T, C>::PolyphaseIIR2XResampler(const T* path0Coefficients, const T* path1Coefficients,
                                                       std::int32_t c)
{
    if (c < 0)
        c = 0;
    // Phase delay of the multiplied-out transfer function at f = 0.0001
    // cycles per high-rate sample.
    {
        std::vector<T> numerator(static_cast<std::size_t>(4 * c + 2));
        std::vector<T> denominator(static_cast<std::size_t>(4 * c) + 1);
        halfBandStageTransferFunction(path0Coefficients, path1Coefficients, c, numerator.data(), denominator.data());
        const double f = 0.0001;
        const std::complex<double> zInverse = std::polar(1.0, -2.0 * pi * f);
        std::complex<double> num(0.0, 0.0);
        std::complex<double> den(1.0, 0.0);
        std::complex<double> power(1.0, 0.0);
        for (int k = 0; k < 4 * c + 2; ++k)
        {
            num += static_cast<double>(numerator[static_cast<std::size_t>(k)]) * power;
            power *= zInverse;
            if (k < 4 * c)
                den += static_cast<double>(denominator[static_cast<std::size_t>(k)]) * power;
        }
        latency = static_cast<float>(-std::arg(num / den) / (2.0 * pi * f));
    }

    coefficientCount = c;
    const std::int64_t pairs = 2 * static_cast<std::int64_t>(c > 0 ? c : 1);
    coefficients = allocateAlignedBuffer<T>(pairs);
    inputStateLeft = allocateAlignedBuffer<T>(pairs);
    outputStateLeft = allocateAlignedBuffer<T>(pairs);
    inputStateRight = allocateAlignedBuffer<T>(pairs);
    outputStateRight = allocateAlignedBuffer<T>(pairs);
    chain = allocateAlignedBuffer<T>(pairs + 2);
    for (std::int32_t k = 0; k < c; ++k)
    {
        coefficients[2 * k] = path0Coefficients[k];
        coefficients[2 * k + 1] = path1Coefficients[k];
    }
}

template <typename T, int C>
PolyphaseIIR2XResampler<T, C>::~PolyphaseIIR2XResampler()
{
    freeAlignedBuffer(coefficients);
    freeAlignedBuffer(inputStateLeft);
    freeAlignedBuffer(outputStateLeft);
    freeAlignedBuffer(inputStateRight);
    freeAlignedBuffer(outputStateRight);
    freeAlignedBuffer(chain);
}

template <typename T, int C>
void PolyphaseIIR2XResampler<T, C>::reset()
{
    const std::size_t bytes = static_cast<std::size_t>(2 * (coefficientCount > 0 ? coefficientCount : 1)) * sizeof(T);
    std::memset(inputStateLeft, 0, bytes);
    std::memset(outputStateLeft, 0, bytes);
    std::memset(inputStateRight, 0, bytes);
    std::memset(outputStateRight, 0, bytes);
}

template <typename T, int C>
void PolyphaseIIR2XResampler<T, C>::clearCoefficients()
{
    std::memset(coefficients, 0,
                static_cast<std::size_t>(2 * (coefficientCount > 0 ? coefficientCount : 1)) * sizeof(T));
}

template <typename T, int C>
void PolyphaseIIR2XResampler<T, C>::setBlockSize(std::int32_t)
{}

template <typename T, int C>
void PolyphaseIIR2XResampler<T, C>::run(const T* in, T* out, std::int32_t n, bool interpolate, T* inputState,
                                        T* outputState)
{
    static_assert(sizeof(T) == sizeof(double), "the stage kernels run on doubles");
    if (n <= 0)
        return;
    switch (coefficientCount)
    {
        case 1:
            runFixed<1>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 2:
            runFixed<2>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 3:
            runFixed<3>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 4:
            runFixed<4>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 5:
            runFixed<5>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 6:
            runFixed<6>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 7:
            runFixed<7>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        case 8:
            runFixed<8>(in, out, n, interpolate, coefficients, inputState, outputState);
            break;
        default:
            runGeneric(in, out, n, interpolate, coefficients, coefficientCount, inputState, outputState, chain);
            break;
    }
}

template class PolyphaseIIR2XResampler<double, 1>;
}
