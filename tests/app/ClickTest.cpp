// Levels and switches moved while a tone plays: no click may reach the
// output. A 220 Hz tone through the chain with the amplifier bypassed (or,
// for the amplifier's and the pedal's own switches, set clean) and the
// cabinets on has nothing above 6 kHz in steady state (the baselines are
// checked too), so the band above 6 kHz measures clicks alone.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

using AppTest::Processor;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double pi = 3.14159265358979323846;

class ClickTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// An 8th-order Butterworth high-pass at 6 kHz (four biquads from the
// bilinear transform): 220 Hz lies about 230 dB below its pass band.
class HighPass
{
public:
    HighPass()
    {
        const double k = std::tan(pi * 6000.0 / rate);
        for (int s = 0; s < 4; ++s)
        {
            const double q = 1.0 / (2.0 * std::cos(pi * (2.0 * s + 1.0) / 16.0));
            const double norm = 1.0 / (1.0 + k / q + k * k);
            Section& f = sections[s];
            f.b0 = norm;
            f.b1 = -2.0 * norm;
            f.b2 = norm;
            f.a1 = 2.0 * (k * k - 1.0) * norm;
            f.a2 = (1.0 - k / q + k * k) * norm;
        }
    }

    std::vector<double> run(const std::vector<float>& x)
    {
        std::vector<double> y(x.begin(), x.end());
        for (Section& f : sections)
            for (double& v : y)
            {
                const double out = f.b0 * v + f.z1;
                f.z1 = f.b1 * v - f.a1 * out + f.z2;
                f.z2 = f.b2 * v - f.a2 * out;
                v = out;
            }
        return y;
    }

private:
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };
    Section sections[4];
};

// The loudest 5 ms of the band above 6 kHz from `from` on, in dBFS (a full
// scale sine reads 0).
double loudestAbove6kHz(const std::vector<float>& x, int from)
{
    const std::vector<double> y = HighPass().run(x);
    constexpr int window = 240;
    double loudest = 0.0;
    for (size_t start = static_cast<size_t>(from); start + window <= y.size(); start += window / 2)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
            sum += y[start + static_cast<size_t>(i)] * y[start + static_cast<size_t>(i)];
        loudest = std::max(loudest, std::sqrt(2.0 * sum / window));
    }
    return 20.0 * std::log10(loudest + 1e-30);
}

// Host parameters of the amplifier stage the table sets.
constexpr int pedalDrive = 21;
constexpr int pedalTone = 22;
constexpr int superReverbGain = 46;

using Setter = std::function<void(Processor&, float)>;

Setter hostParameter(int index)
{
    return [index](Processor& p, float v) { AppTest::setParameter(p, index, v); };
}

struct Control
{
    const char* name;
    Setter set;
    float low;
    float high;
    // Settings that make the control heard (after the common ones).
    std::function<void(Processor&)> prepare;
};

// The chain with the amplifier bypassed, the cabinets, the post-amp delay
// and the reverb on, and a 220 Hz tone of -12 dBFS (before the input gain).
std::unique_ptr<Processor> makeChain()
{
    using namespace HostParameters;
    auto processor = AppTest::makeProcessor(2, 2, rate, block);
    AppTest::setParameter(*processor, ampStatus, 0.0f);
    AppTest::setParameter(*processor, odStatus, 0.0f);
    AppTest::setParameter(*processor, stompsStatus, 1.0f);
    AppTest::setParameter(*processor, delayPosition, 1.0f);
    AppTest::setParameter(*processor, delayTime, 0.05f);
    AppTest::setParameter(*processor, delayStatus, 1.0f);
    AppTest::setParameter(*processor, reverbPosition, 1.0f);
    AppTest::setParameter(*processor, reverbStatus, 1.0f);
    AppTest::setParameter(*processor, cabStatus, 1.0f);
    return processor;
}

float tone(int i)
{
    return static_cast<float>(0.25 * std::sin(2.0 * pi * 220.0 * i / rate));
}

// Plays the tone for `seconds`; before each block `move` may change a
// control (given the block's start time in seconds).
std::vector<float> play(Processor& processor, double seconds, const std::function<void(double)>& move)
{
    const int n = static_cast<int>(seconds * rate);
    std::vector<float> out(static_cast<size_t>(n));
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (int at = 0; at < n; at += block)
    {
        const int count = std::min(block, n - at);
        move(at / rate);
        buffer.setSize(2, count, false, false, true);
        for (int i = 0; i < count; ++i)
            buffer.setSample(0, i, tone(at + i));
        buffer.copyFrom(1, 0, buffer, 0, 0, count);
        processor.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + count, out.data() + at);
    }
    return out;
}

std::vector<Control> controls()
{
    using namespace HostParameters;
    auto nothing = [](Processor&) {};
    auto secondCabinetHeard = [](Processor& p) { AppTest::setParameter(p, balance, 0.5f); };
    Setter inputLevel = [](Processor& p, float v) {
        p.setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(static_cast<double>(v)));
    };
    // The amplifier and the pedal clean: the Super Reverb at its lowest
    // gain, the pedal at its lowest drive and darkest tone.
    auto cleanAmp = [](Processor& p) {
        AppTest::setParameter(p, ampModel, 3.5f / 6.0f);
        AppTest::setParameter(p, superReverbGain, 0.0f);
    };
    auto cleanPedal = [](Processor& p) {
        AppTest::setParameter(p, pedalDrive, 0.0f);
        AppTest::setParameter(p, pedalTone, 0.0f);
    };
    return {
        {"Output Level", hostParameter(outputLevel), 0.5f, 1.0f, nothing},
        {"Input Level", inputLevel, 0.3f, 0.7f, nothing},
        {"Cab Level", hostParameter(80), 0.2f, 0.9f, nothing},
        {"Cab2 Level", hostParameter(90), 0.2f, 0.9f, secondCabinetHeard},
        {"Balance", hostParameter(balance), 0.0f, 1.0f, nothing},
        {"Cab Phase", hostParameter(79), 0.0f, 1.0f, nothing},
        {"Cab Status", hostParameter(cabStatus), 0.0f, 1.0f, nothing},
        {"Delay Status", hostParameter(delayStatus), 0.0f, 1.0f, nothing},
        {"Reverb Status", hostParameter(reverbStatus), 0.0f, 1.0f, nothing},
        {"Stomps Status", hostParameter(stompsStatus), 0.0f, 1.0f, nothing},
        {"Delay Position", hostParameter(delayPosition), 0.0f, 1.0f, nothing},
        {"Reverb Position", hostParameter(reverbPosition), 0.0f, 1.0f, nothing},
        {"Amp Status", hostParameter(ampStatus), 0.0f, 1.0f, cleanAmp},
        {"OD Status", hostParameter(odStatus), 0.0f, 1.0f, cleanPedal},
    };
}

// Settling time before the measurement (the delay's and reverb's onset).
constexpr double settle = 0.6;
}

TEST_F(ClickTest, TheToneAloneHasNothingAbove6kHz)
{
    auto processor = makeChain();
    const std::vector<float> out = play(*processor, 2.0, [](double) {});
    const int from = static_cast<int>(settle * rate);
    // Heard, and clean.
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(from); i < out.size(); ++i)
        peak = std::max(peak, std::fabs(out[i]));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(loudestAbove6kHz(out, from), -80.0);
}

// Each control's settings, at either of its two values and held there,
// keep the band above 6 kHz at least 10 dB below the limit the tests below
// set for a moving control, so what they measure there is the movement
// (the loudest held setting is the cabinets switched off, with nothing to
// low-pass the chain's own residue).
TEST_F(ClickTest, EachControlHeldAtEitherValueHasNothingAbove6kHz)
{
    for (const Control& control : controls())
        for (const float value : {control.low, control.high})
        {
            SCOPED_TRACE(std::string(control.name) + " at " + std::to_string(value));
            auto processor = makeChain();
            control.prepare(*processor);
            control.set(*processor, value);
            const std::vector<float> out = play(*processor, settle + 0.6, [](double) {});
            const int from = static_cast<int>(settle * rate);
            float peak = 0.0f;
            for (size_t i = static_cast<size_t>(from); i < out.size(); ++i)
                peak = std::max(peak, std::fabs(out[i]));
            EXPECT_GT(peak, 0.02f);
            EXPECT_LT(loudestAbove6kHz(out, from), -70.0);
        }
}

TEST_F(ClickTest, LevelsAndSwitchesMovedByJumpsDoNotClick)
{
    for (const Control& control : controls())
    {
        SCOPED_TRACE(control.name);
        auto processor = makeChain();
        control.prepare(*processor);
        control.set(*processor, control.low);
        // Up and down every 150 ms after the settling time.
        const std::vector<float> out = play(*processor, settle + 1.2, [&](double t) {
            if (t < settle)
                return;
            const int step = static_cast<int>((t - settle) / 0.15);
            control.set(*processor, step % 2 == 0 ? control.high : control.low);
        });
        EXPECT_LT(loudestAbove6kHz(out, static_cast<int>(settle * rate) - block), -60.0);
    }
}

TEST_F(ClickTest, LevelsAndSwitchesMovedAt30HzDoNotClick)
{
    for (const Control& control : controls())
    {
        SCOPED_TRACE(control.name);
        auto processor = makeChain();
        control.prepare(*processor);
        control.set(*processor, control.low);
        // A knob swept between its two values 30 times a second (a switch
        // flipped at that rate), one new value per block.
        const std::vector<float> out = play(*processor, settle + 1.0, [&](double t) {
            if (t < settle)
                return;
            const float position = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * 30.0 * (t - settle)));
            control.set(*processor, control.low + (control.high - control.low) * position);
        });
        EXPECT_LT(loudestAbove6kHz(out, static_cast<int>(settle * rate) - block), -60.0);
    }
}
