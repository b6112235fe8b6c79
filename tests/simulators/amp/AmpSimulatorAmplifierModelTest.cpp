// The amplifier-model frame: the fixed equalisation around the circuit, the
// output gain, the model EQ filters' measured responses, rate changes, reset
// and parameter forwarding.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "simulators/amp/AmpSimulatorAmplifierModel.h"

namespace
{
using Model = AmpSimulator::AmplifierModel;
using Filter = Model::Filter;
using Filters = Model::Filters;

// A circuit that squares its input and counts what reaches it.
struct SquaringCircuit : AudioProcessorLite<double>
{
    // The frame reports this parameter count as its own, so the default of 5 also sets which
    // indices the tests treat as valid.
    explicit SquaringCircuit(float rate, int count = 5) : AudioProcessorLite<double>(rate, count) {}
    // Only logs the call and leaves sampleRate alone, so a test can tell a rate that was handed
    // over here from one stored in the circuit.
    void prepare(float rate) override { preparedAt = rate, ++prepared; }
    void setParameter(int index, float value) override { calls.emplace_back(index, value); }
    void reset() override { ++resets; }
    void renderMono(const double* in, double* out, int n) override
    {
        // Squares but keeps the sign: -0.5 gives -0.25. Being nonlinear, it makes the output
        // depend on which filters run before it and which after. Each sample is read before its
        // place is written, so in and out may be the same buffer.
        for (int i = 0; i < n; ++i)
            out[i] = in[i] * in[i] * (in[i] < 0.0 ? -1.0 : 1.0);
    }
    std::vector<std::pair<int, float>> calls;
    float preparedAt = 0.0f;
    int prepared = 0, resets = 0;
};

// Takes over both filter arrays; the caller's pointers are empty afterwards, so anything needed
// from them must be copied first.
std::unique_ptr<Model> makeFrame(std::unique_ptr<Filters> pre, std::unique_ptr<Filters> post, double gain,
                                 float rate = 48000.0f)
{
    return std::make_unique<Model>(std::make_unique<SquaringCircuit>(rate), std::move(pre), std::move(post), gain,
                                   rate);
}

SquaringCircuit& circuitOf(Model& frame)
{
    // The unchecked cast holds only for frames built by makeFrame, which puts a SquaringCircuit in
    // each. The reference is good as long as the frame lives.
    return static_cast<SquaringCircuit&>(frame.getCircuit());
}

std::vector<double> testSignal(int n)
{
    // Depends on n alone, so a second call gives a fresh copy to compare a used buffer with. The
    // peak stays below 0.8.
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = 0.6 * std::sin(0.013 * i) + 0.2 * std::sin(0.41 * i);
    return x;
}

// Magnitude of a filter's response at f, measured on its impulse response.
double measuredMagnitude(Filter filter, double f)
{
    // The filter came in by value, so clearing and running it leaves the caller's histories as
    // they were.
    filter.resetHistory();
    const int n = 1 << 16;
    std::complex<double> sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double y = filter.processSample(i == 0 ? 1.0 : 0.0);
        // One term of the Fourier sum at f. For f = 0 the factor is 1 and the sum is the plain DC
        // gain.
        sum += y * std::polar(1.0, -2.0 * M_PI * f / filter.sampleRate * i);
    }
    return std::abs(sum);
}

TEST(AmplifierModel, FlatFramePassesTheCircuitOutput)
{
    auto frame = makeFrame(Model::makeFlatFilters(1, 48000.0f), Model::makeFlatFilters(1, 48000.0f), 1.0);
    EXPECT_EQ(frame->getNumParameters(), 5);
    EXPECT_EQ(frame->getComponentName(), Pyrix::String(""));
    const auto in = testSignal(2000);
    std::vector<double> out(in.size());
    frame->runMono(in.data(), out.data(), static_cast<int>(in.size()));
    // Exactly: a unity filter is not run, so not even its rounding remains.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i] * std::abs(in[i])) << i;
}

TEST(AmplifierModel, ModelEqFilterResponses)
{
    struct Case
    {
        float f, q, gainDb, outputDb;
        // The output gain shows at both frequencies, the EQ gain only at the centre: 6 dB with 19
        // dB output reads 19 at DC and 25 at 1200 Hz.
        double atDcDb, atCentreDb;
    };
    for (const Case& c :
         {Case{1000.0f, 0.9f, 4.0f, 0.0f, 0.0, 4.0}, Case{1200.0f, 1.3f, 6.0f, 19.0f, 19.0, 25.0},
          Case{4000.0f, 0.55f, -6.0f, 0.0f, 0.0, -6.0}, Case{170.0f, 0.19f, -12.64f, 0.0f, 0.0, -12.64}})
    {
        const Filter filter = Model::setModelEqFilter(3, c.f, c.q, c.gainDb, c.outputDb, 44100.0f);
        EXPECT_EQ(filter.type, 3);
        EXPECT_EQ(filter.mix, 1.0f);
        EXPECT_EQ(filter.x1, 0.0);
        EXPECT_EQ(filter.y2, 0.0);
        EXPECT_NEAR(20.0 * std::log10(measuredMagnitude(filter, 0.0)), c.atDcDb, 0.01) << c.f;
        EXPECT_NEAR(20.0 * std::log10(measuredMagnitude(filter, c.f)), c.atCentreDb, 0.05) << c.f;
    }
    // The same gain as a plain factor: 4 dB is 10^(4/20), about 1.585.
    EXPECT_NEAR(measuredMagnitude(Model::setModelEqFilter(3, 1000.0f, 0.9f, 4.0f, 0.0f, 44100.0f), 1000.0), 1.585,
                0.001);

    // The flat starting filter and a 0 dB design are unity.
    const auto flat = Model::makeFlatFilters(2, 44100.0f);
    for (const Filter* filter : {&(*flat)[0], &(*flat)[1]})
    {
        EXPECT_EQ(filter->frequency, 1000.0f);
        EXPECT_EQ(filter->q, 0.70710677f);
        EXPECT_NEAR(filter->b0, 1.0, 1e-12);
        // With b0 at 1 and b1, b2 equal to a1, a2, numerator and denominator cancel, so the output
        // equals the input whatever the frequency. The tolerance allows for rounding in the
        // design.
        EXPECT_NEAR(filter->b1, filter->a1, 1e-12);
        EXPECT_NEAR(filter->b2, filter->a2, 1e-12);
    }
}

TEST(AmplifierModel, FiltersCircuitAndGainInOrder)
{
    auto pre = Model::makeFlatFilters(2, 48000.0f);
    pre->set(0, Model::setModelEqFilter(3, 300.0f, 2.0f, 9.0f, 3.0f, 48000.0f));
    pre->set(1, Model::setModelEqFilter(3, 3000.0f, 0.7f, -6.0f, 0.0f, 48000.0f));
    auto post = Model::makeFlatFilters(1, 48000.0f);
    post->set(0, Model::setModelEqFilter(3, 800.0f, 1.0f, 5.0f, -2.0f, 48000.0f));
    // Copies with their own histories, taken before the arrays move into the frame. They form the
    // reference chain below.
    Filter a = (*pre)[0], b = (*pre)[1], c = (*post)[0];
    auto frame = makeFrame(std::move(pre), std::move(post), 0.666);
    EXPECT_FALSE(pre);
    EXPECT_FALSE(post);

    const auto in = testSignal(3000);
    std::vector<double> out(in.size());
    // Six blocks against a reference that runs straight through: a history lost between blocks
    // would show from sample 500 on.
    for (size_t pos = 0; pos < in.size(); pos += 500)
        frame->runMono(in.data() + pos, out.data() + pos, 500);

    const std::vector<double> untouched = testSignal(3000);
    EXPECT_EQ(in, untouched); // the first filter reads in, the rest work on out
    for (size_t i = 0; i < in.size(); ++i)
    {
        // The reference order: both pre filters by index, the circuit, the post filter, then the
        // gain. The comparison is exact, so the frame has to do the same arithmetic in the same
        // order, not merely an equivalent one.
        double x = b.processSample(a.processSample(in[i]));
        x = x * std::abs(x);
        const double expected = c.processSample(x) * 0.666;
        ASSERT_EQ(out[i], expected) << i;
    }
}

TEST(AmplifierModel, RateChangesRedesignEveryFilter)
{
    auto pre = Model::makeFlatFilters(1, 44100.0f);
    pre->set(0, Model::setModelEqFilter(3, 270.0f, 2.3f, 8.5f, 3.0f, 44100.0f));
    auto post = Model::makeFlatFilters(2, 44100.0f);
    post->set(1, Model::setModelEqFilter(3, 170.0f, 0.19f, -12.64f, 0.0f, 44100.0f));
    auto frame = makeFrame(std::move(pre), std::move(post), 1.0, 44100.0f);
    const double b0 = frame->getPreFilters()[0].b0;

    // Setting the rate the frame already has must do nothing: the circuit is not prepared again
    // and the coefficients stay.
    frame->setSampleRate(44100.0f);
    EXPECT_EQ(circuitOf(*frame).prepared, 0);
    EXPECT_EQ(frame->getPreFilters()[0].b0, b0);

    // Some history, which a rate change keeps.
    const auto in = testSignal(100);
    std::vector<double> out(in.size());
    frame->runMono(in.data(), out.data(), 100);
    const double y1 = frame->getPostFilters()[1].y1;

    frame->setSampleRate(192000.0f);
    EXPECT_EQ(circuitOf(*frame).prepared, 1);
    EXPECT_EQ(circuitOf(*frame).preparedAt, 192000.0f);
    // The circuit's prepare does not store the rate, so this value has to be set apart from that
    // call.
    EXPECT_EQ(frame->getCircuit().sampleRate, 192000.0f);
    // Designed afresh from the original settings at the new rate. Exact equality below means the
    // frame redesigns from stored settings and does not convert the old coefficients.
    const Filter expectedPre = Model::setModelEqFilter(3, 270.0f, 2.3f, 8.5f, 3.0f, 192000.0f);
    const Filter expectedPost = Model::setModelEqFilter(3, 170.0f, 0.19f, -12.64f, 0.0f, 192000.0f);
    EXPECT_EQ(frame->getPreFilters()[0].b0, expectedPre.b0);
    EXPECT_EQ(frame->getPreFilters()[0].a2, expectedPre.a2);
    EXPECT_EQ(frame->getPostFilters()[1].b1, expectedPost.b1);
    // Flat filters follow the rate too, although their response does not depend on it.
    EXPECT_EQ(frame->getPostFilters()[0].sampleRate, 192000.0f);
    // Only the coefficients are replaced. Clearing the histories as well would make the sound jump
    // at a rate change.
    EXPECT_EQ(frame->getPostFilters()[1].y1, y1);
}

TEST(AmplifierModel, ResetClearsHistoriesOnly)
{
    auto pre = Model::makeFlatFilters(1, 48000.0f);
    pre->set(0, Model::setModelEqFilter(3, 1100.0f, 0.75f, 6.0f, 10.0f, 48000.0f));
    auto frame = makeFrame(std::move(pre), Model::makeFlatFilters(1, 48000.0f), 1.0);
    const auto in = testSignal(500);
    std::vector<double> first(in.size()), again(in.size());
    frame->runMono(in.data(), first.data(), 500);
    const double b0 = frame->getPreFilters()[0].b0;
    frame->reset();
    EXPECT_EQ(circuitOf(*frame).resets, 1);
    for (const Filters* filters : {&frame->getPreFilters(), &frame->getPostFilters()})
    {
        EXPECT_EQ((*filters)[0].x1, 0.0);
        EXPECT_EQ((*filters)[0].x2, 0.0);
        EXPECT_EQ((*filters)[0].y1, 0.0);
        EXPECT_EQ((*filters)[0].y2, 0.0);
    }
    EXPECT_EQ(frame->getPreFilters()[0].b0, b0);
    // The circuit has no memory, so an identical second run shows that the filters start again
    // from zero history with unchanged coefficients.
    frame->runMono(in.data(), again.data(), 500);
    EXPECT_EQ(first, again);
}

TEST(AmplifierModel, ParametersReachTheCircuit)
{
    auto frame = makeFrame(Model::makeFlatFilters(1, 48000.0f), Model::makeFlatFilters(1, 48000.0f), 1.0);
    SquaringCircuit& circuit = circuitOf(*frame);
    EXPECT_TRUE(frame->setParameter(3, 0.125f));
    ASSERT_EQ(circuit.calls.size(), 1u);
    EXPECT_EQ(circuit.calls[0], std::make_pair(3, 0.125f));
    // The circuit's own setParameter only logs the call, so the value in its record was stored on
    // the way there.
    EXPECT_EQ(circuit.parameters[3].value, 0.125f);
    EXPECT_EQ(frame->getValue(3), 0.125f);

    frame->parameterChanged(5, 0.9f); // the circuit's parameter count
    // Valid indices run from 0 to 4. Both calls have to be dropped before the circuit, which would
    // log whatever index it got.
    frame->parameterChanged(-1, 0.9f);
    EXPECT_EQ(circuit.calls.size(), 1u);
}

TEST(AmplifierModel, BypassedFrameStandsStill)
{
    auto pre = Model::makeFlatFilters(1, 48000.0f);
    pre->set(0, Model::setModelEqFilter(3, 1100.0f, 0.75f, 6.0f, 10.0f, 48000.0f));
    // A gain of 2 and a coloured pre filter make any processing left over in the bypassed state
    // visible.
    auto frame = makeFrame(std::move(pre), Model::makeFlatFilters(1, 48000.0f), 2.0);
    const auto in = testSignal(256);
    std::vector<double> out(in.size());
    // Runs once while active, so that the histories compared below hold real values and not just
    // their starting zeros.
    frame->runMono(in.data(), out.data(), 256);
    const Filter before = frame->getPreFilters()[0];
    frame->setProcessingState(11);
    std::vector<double> buffer = in;
    // Runs in place: in state 11 the samples have to come back exactly as they went in, without
    // filters, circuit or gain.
    frame->runMono(buffer.data(), buffer.data(), 256);
    EXPECT_EQ(buffer, in);
    // The histories must not move either, so the filter has neither run on the bypassed block nor
    // been cleared.
    EXPECT_EQ(frame->getPreFilters()[0].y1, before.y1);
    EXPECT_EQ(frame->getPreFilters()[0].x1, before.x1);
}
} // namespace
