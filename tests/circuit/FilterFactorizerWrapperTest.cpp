#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "circuit/filters/FilterFactorizerWrapper.h"
#include "support/FilterTestHelpers.h"

using namespace PyrixLib;
using CircuitTest::Complex;
using CircuitTest::noise;
using CircuitTest::ProgrammableCircuit;

namespace
{
template <int N>
using Circuit = ProgrammableCircuit<N, 1>;
template <int N>
using Wrapper = FilterFactorizerWrapper<double, Circuit<N>, N>;

constexpr double kTwoPi = 6.283185307179586;

struct Modes
{
    int pairing = 1;
    int ordering = 0;
    int reset = 0;
    int fade = 1;
    double threshold = 1000.0;
};

template <int N>
std::unique_ptr<Wrapper<N>> makeWrapper(float rate, const std::vector<double>& num, const std::vector<double>& den,
                                        Modes m = {})
{
    auto circuit = CircuitTest::makeFixedCircuit<N>(rate, num, den);
    return std::make_unique<Wrapper<N>>(std::move(circuit), m.pairing, m.ordering, m.reset, m.fade, m.threshold, false);
}

// Publishes new fixed coefficients, as a control change would.
template <int N>
void publish(Wrapper<N>& w, const std::vector<double>& num, const std::vector<double>& den)
{
    w.getFilter().setCoefficients(num, den);
    w.queueCoefficientUpdate();
}

// Product of the active sections' digital responses at e^{jw}.
template <int N>
Complex cascadeResponse(const Wrapper<N>& w, double omega)
{
    Complex h(1, 0);
    for (int s = 0; s < w.getActiveSectionCount(); ++s)
    {
        const auto& section = w.getActiveSection(s);
        h *= CircuitTest::digitalResponse(section.digitalNumerator.get(), section.digitalDenominator.get(),
                                          section.order, omega);
    }
    return h;
}

// Poles (s + a)((s + b)^2 + c), no zeros, unit DC gain, padded to order N.
template <int N>
std::vector<double> cubicDenominator(double a, double b, double c)
{
    std::vector<double> den = {a * (b * b + c), (b * b + c) + 2 * a * b, a + 2 * b, 1.0};
    den.resize(N + 1, 0.0);
    return den;
}

// A third-order circuit whose pot moves the real pole between 300 and
// 20300 rad/s.
std::unique_ptr<Circuit<3>> movingPoleCircuit()
{
    return std::make_unique<Circuit<3>>(48000.0f, [](const float* p, double* num, double* den) {
        const auto d = cubicDenominator<3>(300.0 + 20000.0 * p[0], 4000.0, 2.0e6);
        for (int i = 0; i <= 3; ++i)
            den[i] = d[i];
        num[0] = d[0];
    });
}

template <int N>
void expectCascadeMatchesDirectResponse(unsigned seed, int zeroCount, double lead)
{
    std::mt19937 rng(seed);
    const double k = 2.0 * 48000.0;
    const auto poles = CircuitTest::randomStableRoots(rng, N, 0.005 * k, 2.0 * k);
    auto zeros = CircuitTest::randomStableRoots(rng, zeroCount, 0.002 * k, 4.0 * k);
    if (zeroCount > 0 && (seed % 3) == 0)
        zeros[0] = Complex(0.0, 0.0); // a zero at DC
    auto den = CircuitTest::expandRoots(poles, 1.0 / std::pow(k, N));
    auto num = CircuitTest::expandRoots(zeros, lead / std::pow(k, zeroCount));
    num.resize(N + 1, 0.0);

    auto wrapper = makeWrapper<N>(48000.0f, num, den);
    const auto& f = wrapper->getFilter();

    int orderSum = 0;
    for (int s = 0; s < wrapper->getActiveSectionCount(); ++s)
        orderSum += wrapper->getActiveSection(s).order;
    EXPECT_EQ(orderSum, N) << "seed " << seed;

    // The direct response of the digitised filter is the analog one at the
    // warped frequency (exactly, for the bilinear transform); the high-order
    // direct form itself is too ill-conditioned to serve as the reference.
    for (double w : {0.0005, 0.01, 0.1, 0.5, 1.3, 2.4, 3.0})
    {
        const Complex analog =
            CircuitTest::analogResponse(f.analogNumerator, f.analogDenominator, N, k * std::tan(w / 2));
        const Complex cascade = cascadeResponse(*wrapper, w);
        EXPECT_NEAR(std::abs(cascade - analog), 0.0, 1e-8 * std::abs(analog) + 1e-12 * std::fabs(lead))
            << "N " << N << " seed " << seed << " w " << w;
    }

    // In time: the cascade's impulse response against the direct form run in
    // extended precision.
    const auto h = CircuitTest::referenceImpulseResponse(f.analogNumerator, f.analogDenominator, N, 48000.0, 400);
    double peak = 0.0;
    for (double v : h)
        peak = std::max(peak, std::fabs(v));
    for (int n = 0; n < 400; ++n)
        EXPECT_NEAR(wrapper->processSample(n == 0 ? 1.0 : 0.0), h[n], 1e-7 * peak) << "N " << N << " n " << n;
}
} // namespace

TEST(FilterFactorizerWrapper, ProductOfSectionResponsesEqualsTheDirectResponse)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        const double lead = (seed % 4 == 1) ? -0.7 : 1.3;
        expectCascadeMatchesDirectResponse<3>(seed, static_cast<int>(seed % 4), lead);
        expectCascadeMatchesDirectResponse<4>(seed, static_cast<int>(seed % 5), lead);
        expectCascadeMatchesDirectResponse<5>(seed, static_cast<int>(seed % 3), lead);
        expectCascadeMatchesDirectResponse<6>(seed, static_cast<int>(seed % 7), lead);
        expectCascadeMatchesDirectResponse<7>(seed, static_cast<int>(seed % 8), lead);
    }
}

TEST(FilterFactorizerWrapper, NegativeGainGoesIntoTheFirstSection)
{
    // Poles only, so every section is a positive low-pass unless it takes the sign.
    const auto den = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    std::vector<double> num = {-den[0], 0, 0, 0};
    auto wrapper = makeWrapper<3>(48000.0f, num, den);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 2);
    auto dcGain = [](const TBaseFilter<double>& s) {
        double b = 0.0, a = 0.0;
        for (int i = 0; i <= s.order; ++i)
        {
            b += s.digitalNumerator[i];
            a += s.digitalDenominator[i];
        }
        return b / a;
    };
    EXPECT_LT(dcGain(wrapper->getActiveSection(0)), 0.0);
    EXPECT_GT(dcGain(wrapper->getActiveSection(1)), 0.0);
    EXPECT_NEAR(dcGain(wrapper->getActiveSection(0)) * dcGain(wrapper->getActiveSection(1)), -1.0, 1e-12);
}

TEST(FilterFactorizerWrapper, TransferFunctionWithoutRootsRunsAsTheGainSection)
{
    auto wrapper = makeWrapper<3>(48000.0f, {2, 0, 0, 0}, {4, 0, 0, 0});
    ASSERT_EQ(wrapper->getActiveSectionCount(), 1);
    EXPECT_EQ(wrapper->getActiveSection(0).order, 0);
    EXPECT_EQ(wrapper->processSample(3.0), 1.5);

    // From a real cascade to a gain and back.
    const auto den = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    publish(*wrapper, {den[0], 0, 0, 0}, den);
    wrapper->processSample(0.0);
    EXPECT_EQ(wrapper->getActiveSectionCount(), 2);
    publish(*wrapper, {-6, 0, 0, 0}, {2, 0, 0, 0});
    for (int i = 0; i < 600; ++i)
        wrapper->processSample(0.0);
    EXPECT_FALSE(wrapper->isFading());
    EXPECT_EQ(wrapper->processSample(1.0), -3.0);
}

TEST(FilterFactorizerWrapper, UnchangedCoefficientsQueueNothing)
{
    // With fresh sections for every new cascade, a refactorisation would be
    // audible as a restart.
    Modes fresh;
    fresh.reset = 1;
    auto make = [&]() {
        auto circuit = std::make_unique<Circuit<3>>(48000.0f, [](const float*, double* num, double* den) {
            const auto d = cubicDenominator<3>(800.0, 2500.0, 1.0e6);
            for (int i = 0; i <= 3; ++i)
                den[i] = d[i];
            num[0] = d[0];
        });
        return std::make_unique<Wrapper<3>>(std::move(circuit), 1, 0, 1, 1, 1000.0, false);
    };
    auto changed = make();
    auto untouched = make();
    const auto in = noise(300, 11);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(changed->processSample(in[i]), untouched->processSample(in[i]));
    changed->setParameter(0, 0.9f); // the network ignores its pot
    EXPECT_EQ(changed->getFilter().parameters[0], 0.9f);
    for (int i = 100; i < 300; ++i)
        EXPECT_EQ(changed->processSample(in[i]), untouched->processSample(in[i])) << i;
}

TEST(FilterFactorizerWrapper, ControlChangeIsTakenOverAtTheNextSample)
{
    auto circuit = movingPoleCircuit();
    Wrapper<3> wrapper(std::move(circuit), 1, 0, 0, 1, 1000.0, false);
    wrapper.setParameter(0, 0.9f);
    EXPECT_FALSE(wrapper.isFading());
    wrapper.processSample(0.0);
    EXPECT_TRUE(wrapper.isFading()); // the pole moved by 8000 rad/s
    const auto& f = wrapper.getFilter();
    for (double w : {0.01, 0.3, 2.0})
    {
        const Complex direct = CircuitTest::digitalResponse(f.digitalNumerator, f.digitalDenominator, 3, w);
        EXPECT_NEAR(std::abs(cascadeResponse(wrapper, w) - direct), 0.0, 1e-9);
    }
}

// processBlock, in place, gives processSample's output bit for bit, in a
// steady cascade and across control changes with and without a fade.
TEST(FilterFactorizerWrapper, BlockProcessingMatchesSampleBySample)
{
    Wrapper<3> bySample(movingPoleCircuit(), 1, 0, 0, 1, 1000.0, false);
    Wrapper<3> byBlock(movingPoleCircuit(), 1, 0, 0, 1, 1000.0, false);
    const auto in = noise(6000, 5);
    std::vector<double> expected(in.size()), buffer = in;
    const int blocks[] = {1, 37, 512, 128, 3, 700, 256, 64};
    const float pots[] = {0.9f, 0.9f, 0.2f, 0.21f, 0.5f, 0.5f, 0.0f, 1.0f};
    std::size_t at = 0;
    for (int k = 0; at < in.size(); k = (k + 1) % 8)
    {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blocks[k]), in.size() - at));
        for (int i = 0; i < n; ++i)
            expected[at + i] = bySample.processSample(in[at + i]);
        byBlock.processBlock(buffer.data() + at, buffer.data() + at, n);
        at += static_cast<std::size_t>(n);
        bySample.setParameter(0, pots[k]);
        byBlock.setParameter(0, pots[k]);
    }
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(byBlock.getLastInput(), bySample.getLastInput());
}

// A steady cascade run by blocks gives the sample-by-sample output bit for
// bit whatever its length and its mix of first- and second-order sections
// (the block path runs them in interleaved groups of several sections), for
// blocks shorter than a group, of one sample and long ones, in place and
// from another buffer. A transfer
// function without poles runs as the gain section.
TEST(FilterFactorizerWrapper, SteadyBlocksOfEveryCascadeShapeMatchSampleBySample)
{
    struct Shape
    {
        int realPoles;
        int polePairs;
    };
    const Shape shapes[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {3, 0}, {4, 0}, {0, 2}, {2, 1}, {5, 0},
                            {1, 2}, {3, 1}, {6, 0}, {2, 2}, {4, 1}, {7, 0}, {1, 3}, {3, 2}, {5, 1}};
    const int blocks[] = {1, 2, 3, 128, 5, 64, 4, 300, 7, 6};
    const double k = 2.0 * 48000.0;
    for (const Shape& shape : shapes)
    {
        // Pole magnitudes rising by a factor 2.7; the pairs among the lower
        // real poles' magnitudes so that the kinds alternate in the cascade.
        std::vector<Complex> poles;
        int reals = shape.realPoles, pairs = shape.polePairs;
        for (int i = 0; reals + pairs > 0; ++i)
        {
            const double m = 500.0 * std::pow(2.7, i);
            if (pairs > 0 && (i % 2 == 1 || reals == 0))
            {
                poles.push_back(std::polar(m, 2.3));
                poles.push_back(std::polar(m, -2.3));
                --pairs;
            }
            else
            {
                poles.push_back(Complex(-m, 0.0));
                --reals;
            }
        }
        const int order = static_cast<int>(poles.size());
        std::vector<Complex> zeros;
        for (int i = 0; i + 1 < order; ++i)
            zeros.push_back(Complex(-200.0 * std::pow(3.1, i), 0.0));
        auto den = CircuitTest::expandRoots(poles, 1.0 / std::pow(k, order));
        auto num = CircuitTest::expandRoots(zeros, 0.5 / std::pow(k, static_cast<int>(zeros.size())));
        den.resize(8, 0.0);
        num.resize(8, 0.0);

        auto bySample = makeWrapper<7>(48000.0f, num, den);
        auto byBlock = makeWrapper<7>(48000.0f, num, den);
        int secondOrder = 0;
        for (int s = 0; s < byBlock->getActiveSectionCount(); ++s)
            secondOrder += byBlock->getActiveSection(s).order == 2 ? 1 : 0;
        const std::string name =
            "real poles " + std::to_string(shape.realPoles) + ", pairs " + std::to_string(shape.polePairs);
        ASSERT_EQ(byBlock->getActiveSectionCount(), std::max(1, shape.realPoles + shape.polePairs)) << name;
        ASSERT_EQ(secondOrder, shape.polePairs) << name;

        const auto in = noise(1500, 11);
        std::vector<double> expected(in.size()), buffer = in;
        for (std::size_t i = 0; i < in.size(); ++i)
            expected[i] = bySample->processSample(in[i]);
        std::size_t at = 0;
        for (int b = 0; at < in.size(); b = (b + 1) % 10)
        {
            const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blocks[b]), in.size() - at));
            // In place, and every other block from another buffer.
            const double* source = (b % 2 == 0) ? buffer.data() + at : in.data() + at;
            byBlock->processBlock(source, buffer.data() + at, n);
            at += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(buffer, expected) << name;
    }
}

TEST(FilterFactorizerWrapper, FadeWeightsRiseLinearlyFromTheOldCascade)
{
    for (int fadeMode : {1, 2})
    {
        const auto oldDen = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
        const auto newDen = cubicDenominator<3>(9000.0, 3000.0, 4.0e6);
        const std::vector<double> oldNum = {oldDen[0], 0, 0, 0};
        const std::vector<double> newNum = {newDen[0], 0, 0, 0};
        Modes m;
        m.reset = 1;
        m.fade = fadeMode;
        auto wrapper = makeWrapper<3>(44100.0f, oldNum, oldDen, m);
        auto reference = makeWrapper<3>(44100.0f, oldNum, oldDen, m);
        ASSERT_EQ(wrapper->getFadeLength(), 441);
        const auto in = noise(1200, 21);
        for (int i = 0; i < 200; ++i)
            wrapper->processSample(in[i]), reference->processSample(in[i]);

        publish(*wrapper, newNum, newDen);
        auto target = makeWrapper<3>(44100.0f, newNum, newDen, m);
        double t = 0.0;
        for (int n = 0; n < 441; ++n)
        {
            const double x = in[200 + n];
            const double out = wrapper->processSample(x);
            EXPECT_EQ(wrapper->isFading(), n < 440) << n;
            const double w = fadeMode == 2 ? t / (9.0 - 8.0 * t) : t;
            const double expected = (1.0 - w) * reference->processSample(x) + w * target->processSample(x);
            EXPECT_NEAR(out, expected, 1e-12) << "mode " << fadeMode << " n " << n;
            t += 1.0 / 441.0;
        }
        for (int n = 441; n < 600; ++n)
            EXPECT_NEAR(wrapper->processSample(in[200 + n]), target->processSample(in[200 + n]), 1e-12);
    }
}

TEST(FilterFactorizerWrapper, CascadeFadingInFromRestMatchesFreshSections)
{
    // resetMode 2 hands the histories over but restarts a cascade that fades
    // in: through a fade it behaves as resetMode 1.
    const auto oldDen = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    const auto newDen = cubicDenominator<3>(9000.0, 3000.0, 4.0e6);
    Modes restartOnFade, fresh;
    restartOnFade.reset = 2;
    fresh.reset = 1;
    auto a = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen, restartOnFade);
    auto b = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen, fresh);
    const auto in = noise(800, 3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a->processSample(in[i]), b->processSample(in[i]));
    publish(*a, {newDen[0], 0, 0, 0}, newDen);
    publish(*b, {newDen[0], 0, 0, 0}, newDen);
    // (The hand-over may reorder the sections, so equal up to rounding.)
    for (int i = 100; i < 800; ++i)
        EXPECT_NEAR(a->processSample(in[i]), b->processSample(in[i]), 1e-14) << i;
}

TEST(FilterFactorizerWrapper, ChangesDuringAFadeWaitAndCollapseIntoTheLatest)
{
    auto circuit = movingPoleCircuit();
    Wrapper<3> wrapper(std::move(circuit), 1, 0, 0, 1, 1000.0, false);
    ASSERT_EQ(wrapper.getFadeLength(), 480);
    wrapper.setParameter(0, 1.0f);
    wrapper.processSample(0.0);
    ASSERT_TRUE(wrapper.isFading());
    const double firstPole = wrapper.getActiveSection(0).analogDenominator[0];

    wrapper.setParameter(0, 0.0f);
    wrapper.setParameter(0, 0.45f); // the one that counts
    // The fade runs its 480 samples (one more when the accumulated position
    // falls just short of 1) on the first change.
    int faded = 1;
    while (wrapper.isFading() && faded < 1000)
    {
        wrapper.processSample(0.0);
        ++faded;
        EXPECT_EQ(wrapper.getActiveSection(0).analogDenominator[0], firstPole);
    }
    EXPECT_GE(faded, 480);
    EXPECT_LE(faded, 481);
    wrapper.processSample(0.0);
    EXPECT_TRUE(wrapper.isFading()); // 20300 -> 9300 rad/s is a far move again
    const auto& f = wrapper.getFilter();
    for (double w : {0.01, 0.3, 2.0})
    {
        const Complex direct = CircuitTest::digitalResponse(f.digitalNumerator, f.digitalDenominator, 3, w);
        EXPECT_NEAR(std::abs(cascadeResponse(wrapper, w) - direct), 0.0, 1e-9);
    }
}

TEST(FilterFactorizerWrapper, SampleRateChangeKeepsTheFadeDurationAndRedigitisesWithoutFade)
{
    const auto den = cubicDenominator<3>(700.0, 5000.0, 3.0e6);
    auto wrapper = makeWrapper<3>(44100.0f, {den[0], 0, 0, 0}, den);
    EXPECT_EQ(wrapper->getFadeLength(), 441);
    wrapper->setSampleRate(48000.0f);
    EXPECT_EQ(wrapper->getFadeLength(), 480);
    EXPECT_EQ(wrapper->getSampleRate(), 48000.0f);
    wrapper->processSample(0.0);
    EXPECT_FALSE(wrapper->isFading());
    const auto& f = wrapper->getFilter();
    EXPECT_EQ(f.getSampleRate(), 48000.0f);
    for (double w : {0.01, 0.3, 2.0})
    {
        const Complex direct = CircuitTest::digitalResponse(f.digitalNumerator, f.digitalDenominator, 3, w);
        EXPECT_NEAR(std::abs(cascadeResponse(*wrapper, w) - direct), 0.0, 1e-9);
    }
    wrapper->setSampleRate(96000.0f);
    EXPECT_EQ(wrapper->getFadeLength(), 960);
    wrapper->setSampleRate(0.0f);
    wrapper->setSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(wrapper->getFadeLength(), 960);
    EXPECT_EQ(wrapper->getFilter().getSampleRate(), 96000.0f);
}

TEST(FilterFactorizerWrapper, FadeLengthDoesNotCreepOverRepeatedRateChanges)
{
    const auto den = cubicDenominator<3>(700.0, 5000.0, 3.0e6);
    auto wrapper = makeWrapper<3>(44100.0f, {den[0], 0, 0, 0}, den);
    for (int round = 0; round < 5; ++round)
    {
        wrapper->setSampleRate(11025.0f);
        EXPECT_EQ(wrapper->getFadeLength(), 111);
        wrapper->setSampleRate(44100.0f);
        EXPECT_EQ(wrapper->getFadeLength(), 441);
    }
}

TEST(FilterFactorizerWrapper, FadeModeZeroSwitchesAtOnceWithHistoriesHandedOver)
{
    Modes m;
    m.fade = 0;
    const auto oldDen = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    auto wrapper = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen, m);
    for (double x : noise(100, 5))
        wrapper->processSample(x);
    // First order first, then the pair: the pole order by magnitude.
    ASSERT_EQ(wrapper->getActiveSection(0).order, 1);
    const double x1 = wrapper->getActiveSection(0).inputHistory[1];
    const double y1 = wrapper->getActiveSection(0).outputHistory[1];

    const auto newDen = cubicDenominator<3>(9000.0, 3000.0, 4.0e6); // real pole now beyond the pair
    publish(*wrapper, {newDen[0], 0, 0, 0}, newDen);
    wrapper->processSample(0.0);
    EXPECT_FALSE(wrapper->isFading());
    ASSERT_EQ(wrapper->getActiveSectionCount(), 2);
    // The new cascade was reordered so that the first-order section takes
    // over the old first-order history (shifted by the sample just run).
    EXPECT_EQ(wrapper->getActiveSection(0).order, 1);
    EXPECT_EQ(wrapper->getActiveSection(0).inputHistory[2], x1);
    EXPECT_EQ(wrapper->getActiveSection(0).outputHistory[2], y1);
}

TEST(FilterFactorizerWrapper, ReorderedCascadeTakesEachHistoryFromTheSameKindOfSection)
{
    // Old {first-order P, second-order Q}; new roots put the pair first, so
    // the new cascade {X, Y} is reordered to {Y, X}: Y takes P's, X Q's state.
    Modes m;
    m.fade = 0;
    const auto oldDen = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    auto wrapper = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen, m);
    for (double x : noise(100, 8))
        wrapper->processSample(x);
    ASSERT_EQ(wrapper->getActiveSection(0).order, 1);
    ASSERT_EQ(wrapper->getActiveSection(1).order, 2);
    const double px = wrapper->getActiveSection(0).inputHistory[1], py = wrapper->getActiveSection(0).outputHistory[1];
    const double qx = wrapper->getActiveSection(1).inputHistory[1], qy = wrapper->getActiveSection(1).outputHistory[1];

    const auto newDen = cubicDenominator<3>(40000.0, 3000.0, 4.0e6);
    publish(*wrapper, {newDen[0], 0, 0, 0}, newDen);
    wrapper->processSample(0.0);
    ASSERT_EQ(wrapper->getActiveSection(0).order, 1);
    ASSERT_EQ(wrapper->getActiveSection(1).order, 2);
    EXPECT_EQ(wrapper->getActiveSection(0).inputHistory[2], px);
    EXPECT_EQ(wrapper->getActiveSection(0).outputHistory[2], py);
    EXPECT_EQ(wrapper->getActiveSection(1).inputHistory[2], qx);
    EXPECT_EQ(wrapper->getActiveSection(1).outputHistory[2], qy);
}

namespace
{
// Runs a wrapper on old coefficients, switches it to new ones that differ
// only slightly but factorise differently, and returns the largest deviation
// from a wrapper that stays on the old coefficients, relative to its peak.
template <int N>
double deviationAfterSwitch(const std::vector<double>& num, const std::vector<double>& oldDen,
                            const std::vector<double>& newDen, int resetMode, int expectedOldSections,
                            int expectedNewSections)
{
    Modes m;
    m.reset = resetMode;
    auto wrapper = makeWrapper<N>(48000.0f, num, oldDen, m);
    auto reference = makeWrapper<N>(48000.0f, num, oldDen, m);
    EXPECT_EQ(wrapper->getActiveSectionCount(), expectedOldSections);
    const auto in = noise(700, 99);
    for (int i = 0; i < 400; ++i)
        wrapper->processSample(in[i]), reference->processSample(in[i]);
    publish(*wrapper, num, newDen);
    double deviation = 0.0, peak = 0.0;
    for (int i = 400; i < 700; ++i)
    {
        const double a = wrapper->processSample(in[i]);
        const double b = reference->processSample(in[i]);
        EXPECT_FALSE(wrapper->isFading());
        deviation = std::max(deviation, std::fabs(a - b));
        peak = std::max(peak, std::fabs(b));
    }
    EXPECT_EQ(wrapper->getActiveSectionCount(), expectedNewSections);
    return deviation / peak;
}
} // namespace

TEST(FilterFactorizerWrapper, SplitOfTheOnlySectionIsContinuousFromTheFirstSample)
{
    // (s + b)^2 exactly gives two equal real poles; one ulp more in the
    // constant gives a conjugate pair: the same filter, factorised differently.
    const double b = 4096.0;
    const std::vector<double> pairDen = {std::nextafter(b * b, 1e300), 2 * b, 1.0};
    const std::vector<double> realDen = {b * b, 2 * b, 1.0};
    const std::vector<double> num = {b * b, 0.0, 0.0};
    EXPECT_LT((deviationAfterSwitch<2>(num, pairDen, realDen, 0, 1, 2)), 1e-9);
    EXPECT_LT((deviationAfterSwitch<2>(num, realDen, pairDen, 0, 2, 1)), 1e-9); // merge
    // Starting the new sections from rest instead is far off.
    EXPECT_GT((deviationAfterSwitch<2>(num, pairDen, realDen, 1, 1, 2)), 1e-2);
}

TEST(FilterFactorizerWrapper, SplitAndMergeInsideALongerCascadeAreContinuous)
{
    // A real pole beyond a pole pair that turns from complex to real: the
    // section after the split keeps its own history.
    const double b = 6000.0, delta = 1e-5 * b * b;
    const auto pairDen = cubicDenominator<3>(30000.0, b, delta);
    const auto realDen = cubicDenominator<3>(30000.0, b, -delta);
    const std::vector<double> num = {pairDen[0], 0, 0, 0};
    EXPECT_LT((deviationAfterSwitch<3>(num, pairDen, realDen, 0, 2, 3)), 1e-4);
    EXPECT_LT((deviationAfterSwitch<3>(num, realDen, pairDen, 0, 3, 2)), 1e-4);
    EXPECT_GT((deviationAfterSwitch<3>(num, pairDen, realDen, 1, 2, 3)), 1e-2);

    // The same with the real pole below the pair.
    const auto lowPairDen = cubicDenominator<3>(200.0, b, delta);
    const auto lowRealDen = cubicDenominator<3>(200.0, b, -delta);
    const std::vector<double> lowNum = {lowPairDen[0], 0, 0, 0};
    EXPECT_LT((deviationAfterSwitch<3>(lowNum, lowPairDen, lowRealDen, 0, 2, 3)), 1e-4);
    EXPECT_LT((deviationAfterSwitch<3>(lowNum, lowRealDen, lowPairDen, 0, 3, 2)), 1e-4);
}

TEST(FilterFactorizerWrapper, SingularSplitRestartsTheNewSectionsCleanly)
{
    // The new second section's zero cancels the first one's pole, so the
    // signal between them cannot be solved for: both start from rest.
    const double zs = 300.0, p1 = 2000.0, p2 = 9000.0;
    const std::vector<double> num = {zs * p1, zs + p1, 1.0};
    const std::vector<double> oldDen = {5.0e6, 3000.0, 1.0}; // a complex pair
    const std::vector<double> newDen = {p1 * p2, p1 + p2, 1.0};
    Modes m;
    m.fade = 0;
    auto wrapper = makeWrapper<2>(48000.0f, num, oldDen, m);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 1);
    const auto in = noise(600, 4);
    for (int i = 0; i < 300; ++i)
        wrapper->processSample(in[i]);
    publish(*wrapper, num, newDen);
    auto fresh = makeWrapper<2>(48000.0f, num, newDen, m);
    ASSERT_EQ(fresh->getActiveSectionCount(), 2);
    for (int i = 300; i < 600; ++i)
    {
        const double out = wrapper->processSample(in[i]);
        ASSERT_TRUE(std::isfinite(out)) << i;
        EXPECT_EQ(out, fresh->processSample(in[i])) << i;
    }
}

TEST(FilterFactorizerWrapper, RootFinderFailureKeepsTheRunningCascade)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto den = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    const std::vector<double> num = {den[0], 0, 0, 0};
    auto wrapper = makeWrapper<3>(48000.0f, num, den);
    auto reference = makeWrapper<3>(48000.0f, num, den);
    const auto in = noise(400, 6);
    for (int i = 0; i < 100; ++i)
        wrapper->processSample(in[i]), reference->processSample(in[i]);

    publish(*wrapper, num, {den[0], nan, den[2], den[3]});
    for (int i = 100; i < 200; ++i)
        EXPECT_EQ(wrapper->processSample(in[i]), reference->processSample(in[i])) << i;
    EXPECT_FALSE(wrapper->isFading());

    // A usable set afterwards is taken as usual.
    const auto next = cubicDenominator<3>(700.0, 3000.0, 4.0e6);
    publish(*wrapper, {next[0], 0, 0, 0}, next);
    wrapper->processSample(in[200]);
    const auto& f = wrapper->getFilter();
    const Complex direct = CircuitTest::digitalResponse(f.digitalNumerator, f.digitalDenominator, 3, 0.2);
    EXPECT_NEAR(std::abs(cascadeResponse(*wrapper, 0.2) - direct), 0.0, 1e-9);
}

TEST(FilterFactorizerWrapper, UnusableCoefficientsAtConstructionGiveSilenceUntilAUsableSet)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto wrapper = makeWrapper<3>(48000.0f, {1, 0, 0, 0}, {1, nan, 1, 1});
    for (double x : noise(10, 7))
        EXPECT_EQ(wrapper->processSample(x), 0.0);
    const auto den = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    publish(*wrapper, {den[0], 0, 0, 0}, den);
    for (int i = 0; i < 2000; ++i)
        wrapper->processSample(1.0);
    EXPECT_NEAR(wrapper->processSample(1.0), 1.0, 1e-6); // unit DC gain
}

TEST(FilterFactorizerWrapper, ResetDuringAFadeClearsOnlyTheNewCascade)
{
    const auto oldDen = cubicDenominator<3>(500.0, 3000.0, 4.0e6);
    const auto newDen = cubicDenominator<3>(9000.0, 3000.0, 4.0e6);
    auto wrapper = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen);
    auto reference = makeWrapper<3>(48000.0f, {oldDen[0], 0, 0, 0}, oldDen);
    const auto in = noise(200, 9);
    for (int i = 0; i < 100; ++i)
        wrapper->processSample(in[i]), reference->processSample(in[i]);
    publish(*wrapper, {newDen[0], 0, 0, 0}, newDen);
    wrapper->processSample(in[100]);
    reference->processSample(in[100]);
    ASSERT_TRUE(wrapper->isFading());
    const double position = wrapper->getFadePosition();

    wrapper->reset();
    EXPECT_TRUE(wrapper->isFading());
    EXPECT_EQ(wrapper->getFadePosition(), position);
    for (int s = 0; s < wrapper->getActiveSectionCount(); ++s)
        for (int k = 0; k <= 2; ++k)
        {
            EXPECT_EQ(wrapper->getActiveSection(s).inputHistory[k], 0.0);
            EXPECT_EQ(wrapper->getActiveSection(s).outputHistory[k], 0.0);
        }
    // The old cascade runs on untouched: with the new one silent on zero
    // input, the output is the old cascade's share.
    const double t = wrapper->getFadePosition();
    EXPECT_NEAR(wrapper->processSample(0.0), (1.0 - t) * reference->processSample(0.0), 1e-12);
}

// The fade length is computed from its 10 ms at every rate, so a round trip
// through other rates brings back the same length.
TEST(FilterFactorizerWrapper, FadeLengthDoesNotCreepOverRateChanges)
{
    const auto den = cubicDenominator<3>(700.0, 5000.0, 3.0e6);
    auto wrapper = makeWrapper<3>(44100.0f, {den[0], 0, 0, 0}, den);
    for (int round = 0; round < 4; ++round)
    {
        wrapper->setSampleRate(11025.0f);
        EXPECT_EQ(wrapper->getFadeLength(), 111);
        wrapper->setSampleRate(44100.0f);
        EXPECT_EQ(wrapper->getFadeLength(), 441);
        wrapper->setSampleRate(192000.0f);
        EXPECT_EQ(wrapper->getFadeLength(), 1920);
    }
}

// After a steady-state reset a constant input continues without a transient,
// while the plain reset starts from rest.
TEST(FilterFactorizerWrapper, SteadyStateResetContinuesAConstantInput)
{
    const auto den = cubicDenominator<3>(700.0, 5000.0, 3.0e6);
    auto wrapper = makeWrapper<3>(48000.0f, {0.5 * den[0], 1e-3 * den[0], 0, 0}, den);
    double settled = 0.0;
    for (int i = 0; i < 48000; ++i)
        settled = wrapper->processSample(0.25);
    EXPECT_EQ(wrapper->getLastInput(), 0.25);
    EXPECT_NEAR(settled, 0.125, 1e-9);
    wrapper->reset();
    EXPECT_LT(std::fabs(wrapper->processSample(0.25)), 0.1);
    wrapper->resetToSteadyState(0.25);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR(wrapper->processSample(0.25), 0.125, 1e-12) << i;
    wrapper->resetToSteadyState(0.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(wrapper->processSample(0.0), 0.0) << i;
}
