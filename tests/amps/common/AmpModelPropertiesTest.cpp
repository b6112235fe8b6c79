#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/amps/support/AmpModelProperties.h"

using namespace PyrixTest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// What the fake models get wrong, one fault each.
enum class Fault
{
    None,
    BlockDependent,   // restarts its filter state at every block
    FixedCoefficient, // filter coefficient does not follow the sample rate
    Hiss,             // adds a constant offset at -100 dBFS
    ForgetfulReset,   // reset() leaves the filter state as it was
    DividesByGain,    // divides by the gain parameter (infinite at 0)
    SteppedGain,      // switches an offset in at gain 0.5 instead of scaling
    KeepsNaN,         // takes a non-finite input into its filter state
    LatchesSilent,    // goes silent for good after an input above 10
    RecoversPerBlock, // looks for a runaway state once per block, not per sample
};

// A one-pole high-pass at 80 Hz (bilinear, pre-warped) followed by a gain:
// parameter 0 "Status", 1 "Gain" (0..1, applied linearly).
class OnePoleModel : public PyrixLib::AudioProcessorLite<double>
{
public:
    OnePoleModel(float rate, Fault fault) : PyrixLib::AudioProcessorLite<double>(rate, 2), fault(fault)
    {
        static const char* const names[] = {"Status", "Gain"};
        for (int i = 0; i < parameterCount; ++i)
        {
            parameters[i].index = i;
            parameters[i].name = names[i];
            parameters[i].value = 1.0f;
            parameters[i].defaultValue = 1.0f;
        }
        const double k =
            fault == Fault::FixedCoefficient ? std::tan(kPi * 80.0 / 48000.0) : std::tan(kPi * 80.0 / rate);
        b0 = 1.0 / (1.0 + k);
        a1 = (1.0 - k) / (1.0 + k);
        for (int i = 0; i < parameterCount; ++i)
            setParameter(i, parameters[i].value);
    }

    void setParameter(int index, float value) override
    {
        if (!std::isfinite(value))
            return;
        if (index == 0)
            applyStatusParameter(value);
        else if (index == 1)
            gain = 0.5 * value;
    }

    void reset() override
    {
        if (fault != Fault::ForgetfulReset)
            x1 = y1 = 0.0;
    }

    // A pole at 3: the state runs away within a few hundred samples of
    // playing, and again after every return to rest (only then does the
    // model look for a runaway: the faults above stay as they are).
    void destabilise()
    {
        a1 = 3.0;
        unstable = true;
    }
    int64_t getRecoveries() const { return recoveries; }

    void renderMono(const double* in, double* out, int n) override
    {
        if (fault == Fault::BlockDependent)
            x1 = y1 = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = std::isfinite(in[i]) || fault == Fault::KeepsNaN ? in[i] : 0.0;
            if (fault == Fault::LatchesSilent && std::abs(x) > 10.0)
                silent = true;
            const double y = b0 * (x - x1) + a1 * y1;
            x1 = x;
            y1 = y;
            switch (fault)
            {
                case Fault::Hiss:
                    out[i] = gain * y + 1e-5;
                    break;
                case Fault::DividesByGain:
                    out[i] = y / gain;
                    break;
                case Fault::SteppedGain:
                    out[i] = 0.5 * y + (gain >= 0.25 ? 1.0 : 0.0);
                    break;
                default:
                    out[i] = gain * y;
                    break;
            }
            if (silent)
                out[i] = 0.0;
            // A state that ran away: that sample plays 0, the filter returns
            // to rest.
            if (unstable && fault != Fault::RecoversPerBlock && !std::isfinite(y))
                recover(out[i]);
        }
        if (unstable && fault == Fault::RecoversPerBlock && !std::isfinite(y1))
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(out[i]))
                    recover(out[i]);
    }

private:
    void recover(double& out)
    {
        x1 = y1 = 0.0;
        out = 0.0;
        ++recoveries;
    }

    Fault fault;
    double b0 = 1.0, a1 = 0.0, x1 = 0.0, y1 = 0.0, gain = 0.5;
    bool silent = false;
    bool unstable = false;
    int64_t recoveries = 0;
};

AmpModelUnderTest onePole(Fault fault = Fault::None)
{
    AmpModelUnderTest m;
    m.name = "OnePole";
    m.create = [fault](float rate) { return std::make_unique<OnePoleModel>(rate, fault); };
    m.setup = {{1, 0.8f}};
    m.controls = {1};
    m.parameterCount = 2;
    m.outputBound = 4.5;
    m.rateToleranceDb = 0.05;
    m.sweepStepBound = 0.2;
    m.recoveries = recoveriesOf<OnePoleModel>();
    m.destabilise = [](PyrixLib::AudioProcessorLite<double>& model) {
        static_cast<OnePoleModel&>(model).destabilise();
    };
    return m;
}

AmpModelUnderTest healthyOnePole()
{
    return onePole();
}
} // namespace

// A healthy model passes every property.
PYRIX_AMP_MODEL_PROPERTY_TESTS(AmpModelPropertiesOnePole, healthyOnePole)

namespace
{
// Runs a check with its gtest failures captured instead of reported.
::testing::AssertionResult failsWith(const std::function<void()>& check, const std::string& expected)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check();
    }
    std::string all;
    bool found = false;
    for (int i = 0; i < results.size(); ++i)
    {
        const std::string message = results.GetTestPartResult(i).message();
        found = found || message.find(expected) != std::string::npos;
        all += "\n  " + message;
    }
    if (found)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no failure mentions \"" << expected
                                         << "\"; failures:" << (all.empty() ? std::string(" none") : all);
}
} // namespace

TEST(AmpModelProperties, EachCheckCatchesItsFault)
{
    struct Case
    {
        Fault fault;
        std::function<void(const AmpModelUnderTest&)> check;
        const char* expected;
    };
    const Case cases[] = {
        {Fault::BlockDependent, expectBlockSplitIdentity,
         "OnePole: blocks of 7 differ from one whole pass at sample 7"},
        {Fault::FixedCoefficient, expectRateIndependence,
         "OnePole: small-signal gain at 192000 Hz differs from 96 kHz"},
        {Fault::Hiss, expectSilence, "OnePole: silence in after construction, output sample 0"},
        {Fault::ForgetfulReset, expectSilence, "OnePole: silence in after loud playing and reset()"},
        {Fault::DividesByGain, expectFiniteAndBounded, "OnePole: parameter 1 at 0 with +12 dBFS input"},
        {Fault::SteppedGain, expectSmoothSweeps, "OnePole: sweeping parameter 1 from 0 to 1"},
        {Fault::KeepsNaN, expectRecovery, "OnePole: at 44100 Hz after a burst of NaN, output sample 11025"},
        {Fault::KeepsNaN, expectRecovery, "OnePole: at 192000 Hz after a burst of -infinity, output sample 48000"},
        {Fault::RecoversPerBlock, expectRunawayRecoversAsSampleBySample,
         "OnePole: blocks of 512 differ from single samples at sample"},
        {Fault::LatchesSilent, expectRecovery,
         "OnePole: at 192000 Hz after a burst of +40 dBFS playing and 1 s of playing, the output differs"},
    };
    for (const Case& c : cases)
    {
        const AmpModelUnderTest m = onePole(c.fault);
        EXPECT_TRUE(failsWith([&] { c.check(m); }, c.expected));
    }
}

TEST(AmpModelProperties, BoundsAreTheModelsOwn)
{
    // The same healthy model fails once its bounds are tighter than what it does.
    AmpModelUnderTest tight = onePole();
    tight.outputBound = 1.0;
    EXPECT_TRUE(failsWith([&] { expectFiniteAndBounded(tight); }, "OnePole: as set up with +12 dBFS input"));
    tight.sweepStepBound = 1e-6;
    EXPECT_TRUE(failsWith([&] { expectSmoothSweeps(tight); }, "|y[n] - y[n-1]| reaches"));
}

TEST(AmpModelProperties, PluckedSignalIsDeterministicAndScaled)
{
    const std::vector<double> a = pluckedSignal(48000.0, 48000, 0.5);
    const std::vector<double> b = pluckedSignal(48000.0, 48000, 0.5);
    EXPECT_EQ(a, b);
    double peak = 0.0, largestStep = 0.0, energyLate = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        peak = std::max(peak, std::abs(a[i]));
        if (i > 0)
            largestStep = std::max(largestStep, std::abs(a[i] - a[i - 1]));
        if (i > a.size() / 2)
            energyLate += a[i] * a[i];
    }
    EXPECT_DOUBLE_EQ(peak, 0.5);
    EXPECT_LT(largestStep, 0.1); // rises over 1 ms: no steps
    EXPECT_GT(energyLate, 1.0);  // notes keep coming
    EXPECT_EQ(a[0], 0.0);
}
