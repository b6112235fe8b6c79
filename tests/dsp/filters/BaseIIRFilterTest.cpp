/*
 * Exercises the base filter class through a small concrete recursive filter: block processing on
 * top of the per-sample routine, the stored sample rate and the listener list. A rate change goes
 * from setSampleRate() through notifyCoefficientsChanged() to the registered listeners, and a
 * recorder keeps what arrived for comparison.
 */
#include "dsp/filters/BaseIIRFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// y = x + 0.5 y[n-1], announcing its coefficients on each rate change.
class OnePole : public Pyrix::BaseIIRFilter<double>
{
public:
    void setSampleRate(float rate) override
    {
        BaseIIRFilter::setSampleRate(rate);
        // The feedback 0.5 appears as -0.5 because a[] holds the denominator 1 - 0.5 z^-1.
        const double b[] = {1.0, 0.0}, a[] = {1.0, -0.5};
        notifyCoefficientsChanged(b, a, b, a, 1);
    }
    void reset() override { y = 0.0; }
    double processSample(double x) override { return y = x + 0.5 * y; }
    void getImpulseResponse(double* out, int n, float) override
    {
        reset();
        for (int i = 0; i < n; ++i)
            out[i] = processSample(i == 0 ? 1.0 : 0.0);
    }

private:
    double y = 0.0;
};

struct Recorder : Pyrix::BaseIIRFilter<double>::CoefficentsChangeListener
{
    void coefficientsChanged(Pyrix::BaseIIRFilter<double>* f, const double*, const double* analogDen, const double*,
                             const double*, int order) override
    {
        filter = f;
        lastPole = analogDen[1];
        lastOrder = order;
        ++calls;
    }
    Pyrix::BaseIIRFilter<double>* filter = nullptr;
    double lastPole = 0.0;
    int lastOrder = 0;
    int calls = 0;
};
} // namespace

TEST(BaseIIRFilterTest, BlockProcessingRunsTheSampleRoutineInOrderAlsoInPlace)
{
    OnePole filter;
    EXPECT_EQ(filter.getSampleRate(), 44100.0f);
    std::vector<double> buffer = {1.0, 0.0, 0.0, 2.0};
    filter.processBlock(buffer.data(), buffer.data(), 4);
    // Worked through: 1, then 0.5, then 0.25, then 2 + 0.5 * 0.25 = 2.125. Input and output share
    // the buffer, so each sample must be read before its result is stored.
    EXPECT_EQ(buffer, (std::vector<double>{1.0, 0.5, 0.25, 2.125}));
    filter.processBlock(buffer.data(), buffer.data(), 0);
    EXPECT_EQ(buffer[0], 1.0);

    std::vector<double> ir(3);
    // The block above left y at 2.125; the response starts at 1.0 only because
    // getImpulseResponse() resets first.
    filter.getImpulseResponse(ir.data(), 3, 44100.0f);
    EXPECT_EQ(ir, (std::vector<double>{1.0, 0.5, 0.25}));
}

TEST(BaseIIRFilterTest, RegisteredListenersHearOfNewCoefficients)
{
    OnePole filter;
    Recorder a, b;
    filter.addListener(&a);
    filter.addListener(&a); // registered once
    filter.addListener(&b);
    EXPECT_EQ(filter.getNumListeners(), 2);
    filter.setSampleRate(48000.0f);
    EXPECT_EQ(filter.getSampleRate(), 48000.0f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.filter, &filter);
    EXPECT_EQ(a.lastPole, -0.5);
    EXPECT_EQ(a.lastOrder, 1);
    filter.removeListener(&a);
    filter.setSampleRate(96000.0f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
}
