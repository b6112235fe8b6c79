#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/filters/ParametricIIRFilter.h"

using namespace PyrixLib;

namespace
{
// A gain network whose pots set a pole; counts its coefficient updates.
template <int P>
class CountingNetwork : public ParametricIIRFilter<double, 2, P, TDFII, 0>
{
public:
    explicit CountingNetwork(float rate) : ParametricIIRFilter<double, 2, P, TDFII, 0>(rate)
    {
        computeAnalogCoefficients();
        updates = 0;
    }

    void computeAnalogCoefficients() override
    {
        ++updates;
        double rc = 1e-4;
        for (int i = 0; i < P; ++i)
            rc *= 0.5 + this->parameters[i];
        this->analogDenominator[0] = 1.0;
        this->analogDenominator[1] = 2.0 * rc;
        this->analogDenominator[2] = rc * rc;
        this->analogNumerator[0] = 1.0;
        this->analogNumerator[1] = 0.0;
        this->analogNumerator[2] = 0.0;
        this->updateDigitalCoefficients();
    }

    int updates = 0;
};

using Smoother1 = FilterParameterChangeSmoother<double, CountingNetwork<1>>;
using Smoother2 = FilterParameterChangeSmoother<double, CountingNetwork<2>>;

std::unique_ptr<Smoother1> makeSmoother(float rate, float start)
{
    auto network = std::make_unique<CountingNetwork<1>>(rate);
    network->setParameter(0, start, true);
    network->updates = 0;
    return std::make_unique<Smoother1>(std::move(network), 0.001f, 0.01f);
}

// Samples processed until the smoothing ends.
int samplesUntilIdle(Smoother1& s)
{
    int n = 0;
    while (s.isSmoothing() && n < 1000000)
    {
        s.processSample(0.0);
        ++n;
    }
    return n;
}
} // namespace

TEST(FilterParameterChangeSmoother, StepCountTable)
{
    struct Case
    {
        float from;
        float to;
        int updates;
    };
    // The value it holds already starts no glide.
    const Case cases[] = {{0.0f, 1.0f, 688}, {0.5f, 1.0f, 619}, {1.0f, 0.0f, 688}, {0.5f, 0.5f, 0}};
    for (const Case& c : cases)
    {
        auto s = makeSmoother(48000.0f, c.from);
        s->setTargetParameter(0, c.to);
        samplesUntilIdle(*s);
        EXPECT_EQ(s->getFilter().updates, c.updates) << c.from << " -> " << c.to;
        EXPECT_LE(std::fabs(s->getFilter().parameters[0] - c.to), 0.001f);
    }

    auto s = makeSmoother(48000.0f, 0.0f);
    s->setTargetParameter(0, 1.0f);
    samplesUntilIdle(*s);
    EXPECT_EQ(s->getFilter().parameters[0], 0.99900705f);
}

TEST(FilterParameterChangeSmoother, TheTargetSentAgainAfterAGlideLeavesTheFilterAsItIs)
{
    // A program applied anew sends every value again: the filter a glide
    // left within the tolerance of its target stays there, so the sound does
    // not depend on how often a value was sent.
    auto s = makeSmoother(48000.0f, 0.0f);
    s->setTargetParameter(0, 1.0f);
    samplesUntilIdle(*s);
    const float reached = s->getFilter().parameters[0];
    const int updates = s->getFilter().updates;
    s->setTargetParameter(0, 1.0f);
    EXPECT_FALSE(s->isSmoothing());
    samplesUntilIdle(*s);
    EXPECT_EQ(s->getFilter().parameters[0], reached);
    EXPECT_EQ(s->getFilter().updates, updates);
}

TEST(FilterParameterChangeSmoother, UpdateStepFollowsTheRate)
{
    struct Case
    {
        float rate;
        int step;
    };
    const Case cases[] = {{22050.0f, 1}, {44100.0f, 1},  {48000.0f, 1},  {88199.0f, 1}, {88200.0f, 2},
                          {96000.0f, 2}, {132300.0f, 3}, {176400.0f, 4}, {192000.0f, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(makeSmoother(c.rate, 0.5f)->getUpdateStep(), c.step) << c.rate;

    auto s = makeSmoother(48000.0f, 0.5f);
    s->setSampleRate(96000.0f);
    EXPECT_EQ(s->getUpdateStep(), 2);
    EXPECT_EQ(s->getSampleRate(), 96000.0f);
}

TEST(FilterParameterChangeSmoother, DoubleRateTakesTwiceTheSamples)
{
    auto slow = makeSmoother(48000.0f, 0.0f);
    auto fast = makeSmoother(96000.0f, 0.0f);
    slow->setTargetParameter(0, 1.0f);
    fast->setTargetParameter(0, 1.0f);
    const int atSingle = samplesUntilIdle(*slow);
    const int atDouble = samplesUntilIdle(*fast);
    EXPECT_EQ(atSingle, 688);
    EXPECT_EQ(atDouble, 2 * 688 - 1);
    EXPECT_EQ(fast->getFilter().updates, 688);
}

TEST(FilterParameterChangeSmoother, NothingMovesUntilATargetChanges)
{
    auto s = makeSmoother(48000.0f, 0.3f);
    EXPECT_EQ(s->getTarget(0), 0.3f);
    for (int i = 0; i < 10; ++i)
        s->processSample(1.0);
    EXPECT_EQ(s->getFilter().updates, 0);
    EXPECT_FALSE(s->isSmoothing());
}

TEST(FilterParameterChangeSmoother, SmoothingEndsOnlyWhenBothTargetsAreClose)
{
    auto network = std::make_unique<CountingNetwork<2>>(48000.0f);
    Smoother2 s(std::move(network), 0.001f, 0.01f);
    EXPECT_EQ(network, nullptr);
    s.setTargetParameter(0, 0.51f); // close: alone it would end soon
    s.setTargetParameter(1, 1.0f);
    int n = 0;
    while (s.isSmoothing())
    {
        s.processSample(0.0);
        ++n;
    }
    EXPECT_EQ(n, 619);
    EXPECT_LE(std::fabs(s.getFilter().parameters[0] - 0.51f), 0.001f);
    EXPECT_LE(std::fabs(s.getFilter().parameters[1] - 1.0f), 0.001f);
    // One coefficient computation per update, not one per parameter.
    EXPECT_EQ(s.getFilter().updates, 619);
}

TEST(FilterParameterChangeSmoother, NewTargetWhileSmoothingHeadsThereFromTheCurrentPosition)
{
    auto s = makeSmoother(48000.0f, 0.0f);
    s->setTargetParameter(0, 1.0f);
    for (int i = 0; i < 100; ++i)
        s->processSample(0.0);
    const float position = s->getFilter().parameters[0];
    EXPECT_GT(position, 0.5f);
    s->setTargetParameter(0, 0.0f);
    s->processSample(0.0);
    EXPECT_LT(s->getFilter().parameters[0], position);
    EXPECT_GT(s->getFilter().parameters[0], 0.5f);
    samplesUntilIdle(*s);
    EXPECT_LE(s->getFilter().parameters[0], 0.001f);
}

TEST(FilterParameterChangeSmoother, ResetClearsTheFilterStateButSmoothingContinues)
{
    auto s = makeSmoother(48000.0f, 0.0f);
    s->setTargetParameter(0, 1.0f);
    for (int i = 0; i < 20; ++i)
        s->processSample(1.0);
    s->reset();
    EXPECT_TRUE(s->isSmoothing());
    EXPECT_EQ(s->processSample(0.0), 0.0);
    samplesUntilIdle(*s);
    EXPECT_EQ(s->getFilter().updates, 688);
}

TEST(FilterParameterChangeSmoother, ProcessesExactlyAsTheFilterWhenIdle)
{
    auto s = makeSmoother(48000.0f, 0.4f);
    CountingNetwork<1> bare(48000.0f);
    bare.setParameter(0, 0.4f, true);
    std::vector<double> in(100), out(100);
    for (int i = 0; i < 100; ++i)
        in[i] = std::sin(0.1 * i);
    s->processBlock(in.data(), out.data(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(out[i], bare.processSample(in[i]));

    std::vector<double> a(8), b(8);
    s->getImpulseResponse(a.data(), 8, 48000.0f);
    bare.getImpulseResponse(b.data(), 8, 48000.0f);
    EXPECT_EQ(a, b);
}

TEST(FilterParameterChangeSmoother, NanTargetStopsAtTheNextUpdate)
{
    auto s = makeSmoother(48000.0f, 0.5f);
    s->setTargetParameter(0, std::nanf(""));
    s->processSample(0.0);
    EXPECT_FALSE(s->isSmoothing());
}
