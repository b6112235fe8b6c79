#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "circuit/filters/IIRFilter.h"
#include "circuit/filters/ParametricIIRFilter.h"
#include "support/FilterTestHelpers.h"

using namespace PyrixLib;
using CircuitTest::noise;

namespace
{
// A fixed RLC-like network written in the constructor, as the circuit
// classes that derive from IIRFilter directly do.
template <template <class> class S>
class FixedNetwork : public IIRFilter<double, 2, S, 0>
{
public:
    explicit FixedNetwork(float rate) : IIRFilter<double, 2, S, 0>(rate)
    {
        const double w0 = 2 * 3.14159265358979 * 800.0;
        this->analogDenominator[0] = 1.0;
        this->analogDenominator[1] = 0.7 / w0;
        this->analogDenominator[2] = 1.0 / (w0 * w0);
        this->analogNumerator[0] = 0.2;
        this->analogNumerator[1] = 1.3 / w0;
        this->analogNumerator[2] = 0.4 / (w0 * w0);
        this->updateDigitalCoefficients();
    }
};

// A tone-control-like circuit: one pot moves a pole and a zero. It records
// what onParameterChanged saw.
class PotNetwork : public ParametricIIRFilter<double, 3, 2, TDFII, 0>
{
public:
    explicit PotNetwork(float rate) : ParametricIIRFilter<double, 3, 2, TDFII, 0>(rate)
    {
        for (int i = 0; i < 2; ++i)
            onParameterChanged(i, parameters[i]);
        computeAnalogCoefficients();
    }

    void onParameterChanged(int index, float value) override
    {
        seenIndex = index;
        seenOld = parameters[index];
        seenNew = value;
    }

    void computeAnalogCoefficients() override
    {
        const double p = 0.005 + 0.99 * parameters[0];
        const double q = 0.005 + 0.99 * parameters[1];
        const double rc1 = 1e-4 * (1.0 + 10.0 * p), rc2 = 3e-5, rc3 = 1e-3 * q + 1e-5;
        const std::vector<double> den =
            CircuitTest::expandRoots({{-1 / rc1, 0}, {-1 / rc2, 0}, {-1 / rc3, 0}}, rc1 * rc2 * rc3);
        const std::vector<double> num = CircuitTest::expandRoots({{-0.5 / rc1, 0}, {-2 / rc2, 0}}, 0.3 * rc1 * rc2);
        for (int i = 0; i <= 3; ++i)
        {
            analogDenominator[i] = den[i];
            analogNumerator[i] = i < 3 ? num[i] : 0.0;
        }
        updateDigitalCoefficients();
    }

    int seenIndex = -1;
    float seenOld = -1, seenNew = -1;
};

class CountingListener : public BaseIIRFilter<double>::CoefficentsChangeListener
{
public:
    void coefficientsChanged(BaseIIRFilter<double>*, const double*, const double*, const double*, const double* dNum,
                             int order) override
    {
        ++calls;
        lastOrder = order;
        lastB0 = dNum[0];
    }
    int calls = 0;
    int lastOrder = -1;
    double lastB0 = 0;
};

} // namespace

TEST(IIRFilter, FilterWithoutCoefficientsOutputsZero)
{
    IIRFilter<double, 4, TDFII, 0> filter(48000.0f);
    for (double x : {1.0, -3.0, 0.5, 1e6})
        EXPECT_EQ(filter.processSample(x), 0.0);
}

TEST(IIRFilter, ImpulseResponseEqualsPerSampleResponseAfterReset)
{
    PotNetwork filter(48000.0f);
    filter.setParameter(0, 0.3f, true);
    for (double x : noise(200, 1))
        filter.processSample(x); // leave some state behind
    std::vector<double> expected(64, 123.0);
    filter.getImpulseResponse(expected.data(), 64, 48000.0f);

    filter.reset();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(filter.processSample(i == 0 ? 1.0 : 0.0), expected[i]) << i;
}

TEST(IIRFilter, ImpulseResponseLeavesTheFilterStateAlone)
{
    PotNetwork a(48000.0f), b(48000.0f);
    const auto in = noise(100, 2);
    for (double x : in)
    {
        a.processSample(x);
        b.processSample(x);
    }
    std::vector<double> scratch(16);
    a.getImpulseResponse(scratch.data(), 16, 96000.0f);
    for (double x : noise(50, 3))
        EXPECT_EQ(a.processSample(x), b.processSample(x));
}

TEST(IIRFilter, ImpulseResponseAtAnotherRateMatchesAFilterPreparedAtThatRate)
{
    PotNetwork filter(44100.0f);
    std::vector<double> atOtherRate(48);
    filter.getImpulseResponse(atOtherRate.data(), 48, 96000.0f);

    PotNetwork prepared(44100.0f);
    prepared.setSampleRate(96000.0f);
    prepared.reset();
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(prepared.processSample(i == 0 ? 1.0 : 0.0), atOtherRate[i]) << i;
}

TEST(IIRFilter, ImpulseResponseOfNoSamplesWritesNothing)
{
    PotNetwork filter(48000.0f);
    double guard[2] = {-5.0, -6.0};
    filter.getImpulseResponse(guard, 0, 48000.0f);
    filter.getImpulseResponse(guard, -3, 22050.0f);
    EXPECT_EQ(guard[0], -5.0);
    EXPECT_EQ(guard[1], -6.0);
}

TEST(IIRFilter, SampleRateChangeRedigitisesAndKeepsTheState)
{
    PotNetwork filter(48000.0f);
    CountingListener listener;
    filter.listeners.add(&listener);

    filter.setSampleRate(48000.0f);
    EXPECT_EQ(listener.calls, 0);

    for (double x : noise(30, 4))
        filter.processSample(x);
    const std::vector<double> stateBefore = filter.structure.state;
    const double b0Before = filter.digitalNumerator[0];
    filter.setSampleRate(96000.0f);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastOrder, 3);
    EXPECT_EQ(listener.lastB0, filter.digitalNumerator[0]);
    EXPECT_NE(filter.digitalNumerator[0], b0Before);
    EXPECT_EQ(filter.structure.state, stateBefore);
    EXPECT_EQ(filter.getSampleRate(), 96000.0f);
}

TEST(IIRFilter, DigitalResponseMatchesTheAnalogNetworkAtTheWarpedFrequency)
{
    PotNetwork filter(48000.0f);
    filter.setParameter(1, 0.8f, true);
    const double k = 96000.0;
    for (double w : {0.01, 0.3, 1.2, 2.5})
    {
        const auto analog =
            CircuitTest::analogResponse(filter.analogNumerator, filter.analogDenominator, 3, k * std::tan(w / 2));
        // Measure the digital response by filtering a long impulse.
        std::vector<double> h(4000);
        filter.getImpulseResponse(h.data(), 4000, 48000.0f);
        std::complex<double> measured(0, 0);
        for (int n = 0; n < 4000; ++n)
            measured += h[n] * std::polar(1.0, -w * n);
        EXPECT_NEAR(std::abs(measured), std::abs(analog), 1e-9 * std::abs(analog)) << w;
    }
}

TEST(IIRFilter, DeferredRecomputeGivesTheSameCoefficients)
{
    PotNetwork a(48000.0f), b(48000.0f);
    a.setParameter(0, 0.71f, true);
    b.setParameter(0, 0.71f, false);
    EXPECT_NE(a.digitalNumerator[1], b.digitalNumerator[1]);
    b.computeAnalogCoefficients();
    for (int i = 0; i <= 3; ++i)
    {
        EXPECT_EQ(a.analogNumerator[i], b.analogNumerator[i]);
        EXPECT_EQ(a.digitalDenominator[i], b.digitalDenominator[i]);
    }
}

TEST(IIRFilter, OnParameterChangedSeesThePreviousValue)
{
    PotNetwork filter(48000.0f);
    filter.setParameter(1, 0.25f, true);
    EXPECT_EQ(filter.seenIndex, 1);
    EXPECT_EQ(filter.seenOld, 0.5f);
    EXPECT_EQ(filter.seenNew, 0.25f);
    EXPECT_EQ(filter.parameters[1], 0.25f);
    filter.seenIndex = -1;
    filter.setParameter(0, 0.1f, false);
    EXPECT_EQ(filter.seenIndex, -1);
    // The stored values read back, deferred or not.
    EXPECT_EQ(filter.getParameter(0), 0.1f);
    EXPECT_EQ(filter.getParameter(1), 0.25f);
}

TEST(IIRFilter, DirectFormOneAndTransposedFormTwoAgree)
{
    FixedNetwork<TDFII> tdf(44100.0f);
    FixedNetwork<DFI> dfi(44100.0f);
    for (double x : noise(2000, 5))
        EXPECT_NEAR(tdf.processSample(x), dfi.processSample(x), 1e-12);
    tdf.reset();
    dfi.reset();
    EXPECT_EQ(tdf.processSample(1.0), dfi.processSample(1.0));
}

TEST(IIRFilter, BlockProcessingInPlaceEqualsPerSample)
{
    PotNetwork a(48000.0f), b(48000.0f);
    std::vector<double> buffer = noise(257, 6);
    std::vector<double> expected(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        expected[i] = a.processSample(buffer[i]);
    b.processBlock(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(buffer, expected);
}

// The transposed direct form of order N run by blocks, in place and from
// another buffer, over blocks of any length, continues exactly as sample by
// sample: the same output bit for bit, and the state it leaves carries on.
template <int N>
void expectBlocksMatchSamples()
{
    std::vector<CircuitTest::Complex> poles, zeros;
    for (int i = 0; i < N; ++i)
    {
        poles.push_back({-700.0 * std::pow(3.3, i), 0.0});
        zeros.push_back({-90.0 * std::pow(4.1, i), 0.0});
    }
    if (N >= 2)
    {
        poles[0] = std::polar(2500.0, 2.5);
        poles[1] = std::conj(poles[0]);
    }
    const double k = 96000.0;
    const auto den = CircuitTest::expandRoots(poles, 1.0 / std::pow(k, N));
    const auto num = CircuitTest::expandRoots(zeros, 0.3 / std::pow(k, N));
    auto bySample = CircuitTest::makeFixedCircuit<N>(48000.0f, num, den);
    auto byBlock = CircuitTest::makeFixedCircuit<N>(48000.0f, num, den);
    const std::vector<double> in = noise(900, 40 + N);
    std::vector<double> expected(in.size()), buffer = in;
    for (std::size_t i = 0; i < in.size(); ++i)
        expected[i] = bySample->processSample(in[i]);
    const int blocks[] = {1, 2, 3, 128, 5, 0, 64, 300, 7};
    std::size_t at = 0;
    for (int b = 0; at < in.size(); b = (b + 1) % 9)
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blocks[b]), in.size() - at));
        const double* source = (b % 2 == 0) ? buffer.data() + at : in.data() + at;
        byBlock->processBlock(source, buffer.data() + at, n);
        at += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(buffer, expected) << "order " << N;
    EXPECT_EQ(byBlock->processSample(0.25), bySample->processSample(0.25)) << "order " << N;
}

TEST(IIRFilter, BlocksOfEveryOrderContinueAsSampleBySample)
{
    expectBlocksMatchSamples<1>();
    expectBlocksMatchSamples<2>();
    expectBlocksMatchSamples<3>();
    expectBlocksMatchSamples<4>();
    expectBlocksMatchSamples<6>();
}

TEST(IIRFilter, ParametersStartAtOneHalf)
{
    ParametricIIRFilter<double, 5, 5, TDFII, 0> filter(48000.0f);
    for (float p : filter.parameters)
        EXPECT_EQ(p, 0.5f);
    EXPECT_EQ(filter.listeners.size(), 0);
    EXPECT_GE(filter.listeners.capacity(), 16);
}

// The steady state for a constant input continues it without a transient.
TEST(IIRFilter, SteadyStateContinuesAConstantInput)
{
    FixedNetwork<TDFII> filter(48000.0f);
    double settled = 0.0;
    for (int i = 0; i < 48000; ++i)
        settled = filter.processSample(0.5);
    EXPECT_NEAR(settled, 0.1, 1e-9);
    filter.reset();
    filter.setSteadyState(0.5);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR(filter.processSample(0.5), 0.1, 1e-12) << i;
    // A realisation without the operation is reset instead.
    FixedNetwork<DFI> other(48000.0f);
    other.processSample(1.0);
    other.setSteadyState(0.5);
    FixedNetwork<DFI> fresh(48000.0f);
    EXPECT_EQ(other.processSample(0.5), fresh.processSample(0.5));
}
