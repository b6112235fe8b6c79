// Every amplifier model and the pedal, in each position of its channel or
// mode switch, against its recorded output (see support/ReferenceOutput.h):
// work on the models' structure must leave their output exactly as it was.
//
// After a deliberate change of a model's sound, record again with
//   PYRIX_WRITE_REFERENCE_OUTPUT=1 ctest --test-dir build -R ReferenceOutput
// and commit tests/reference.

#include "amps/bassman/Bassman.h"
#include "amps/jcm800/Jcm800.h"
#include "amps/plexi1987/Plexi1987.h"
#include "amps/superreverb/SuperReverb.h"
#include "amps/svt/AmpegSVT.h"
#include "amps/ts999/TS999.h"
#include "amps/uberschall/Uberschall.h"
#include "support/ReferenceOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Processor = PyrixLib::AudioProcessorLite<double>;

constexpr float rate = 48000.0f;
constexpr double pi = 3.14159265358979323846;

// A small linear congruential generator: the same numbers on every library.
struct Lcg
{
    std::uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

// Plucked notes every 0.1 s with six decaying harmonics and a noise attack,
// rising in level from quiet to hard (so clean and saturated regions both
// count), half a second long.
std::vector<double> pluckedSignal()
{
    static const double fundamentals[] = {82.41, 110.0, 146.83, 196.0, 329.63};
    const int n = static_cast<int>(0.5 * rate);
    const int every = n / 5;
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    Lcg lcg{12345u};
    for (int note = 0; note < 5; ++note)
    {
        const double level = 0.05 * std::pow(3.0, note);
        for (int i = note * every; i < n; ++i)
        {
            const double t = static_cast<double>(i - note * every) / rate;
            double v = 0.0;
            for (int h = 1; h <= 6; ++h)
                v += std::exp(-t * (3.0 + 2.0 * h)) / h * std::sin(2.0 * pi * fundamentals[note] * h * t);
            if (i - note * every < 240)
                v += 0.3 * lcg.next();
            x[static_cast<std::size_t>(i)] += level * v;
        }
    }
    return x;
}

struct Case
{
    const char* name;
    std::function<std::unique_ptr<Processor>()> make;
    int switchIndex; // -1: none
    float switchValue;
};

template <class M>
std::function<std::unique_ptr<Processor>()> maker()
{
    return [] { return std::make_unique<M>(rate); };
}

// Rendered in blocks of 256 samples, as the amp simulator calls the models.
std::vector<double> render(Processor& model, const std::vector<double>& in)
{
    std::vector<double> out(in.size(), 0.0);
    for (std::size_t at = 0; at < in.size(); at += 256)
    {
        const int n = static_cast<int>(std::min<std::size_t>(256, in.size() - at));
        model.processMono(in.data() + at, out.data() + at, n);
    }
    return out;
}
}

TEST(ModelReferenceOutput, EveryModelInEveryPositionOfItsSwitchSoundsAsRecorded)
{
    const Case cases[] = {
        {"bassman-normal", maker<PyrixLib::Bassman>(), 1, 0.0f},
        {"bassman-bright", maker<PyrixLib::Bassman>(), 1, 1.0f},
        {"jcm800-mode0", maker<PyrixLib::Jcm800>(), 1, 0.0f},
        {"jcm800-mode1", maker<PyrixLib::Jcm800>(), 1, 1.0f},
        {"plexi1987-channel0", maker<PyrixLib::Plexi1987>(), 1, 0.0f},
        {"plexi1987-channel1", maker<PyrixLib::Plexi1987>(), 1, 1.0f},
        {"superreverb-normal", maker<PyrixLib::SuperReverb>(), 3, 0.0f},
        {"superreverb-bright", maker<PyrixLib::SuperReverb>(), 3, 1.0f},
        {"svt-mode0", maker<PyrixLib::AmpegSVT>(), 2, 0.0f},
        {"svt-mode1", maker<PyrixLib::AmpegSVT>(), 2, 1.0f},
        {"uberschall-clean", maker<PyrixLib::Uberschall>(), 1, 0.0f},
        {"uberschall-lead", maker<PyrixLib::Uberschall>(), 1, 1.0f},
        {"ts999", maker<PyrixLib::TS999>(), -1, 0.0f},
        {"ts999-drive-full", maker<PyrixLib::TS999>(), 1, 1.0f},
        {"ts999-diode-mode1", maker<PyrixLib::TS999>(), 4, 1.0f},
    };
    const std::vector<double> in = pluckedSignal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Processor> model = c.make();
        if (c.switchIndex >= 0)
        {
            // As the amp simulator's adapter sets a control: the record
            // first, then the model.
            model->parameters[c.switchIndex].value = c.switchValue;
            model->setParameter(c.switchIndex, c.switchValue);
        }
        const std::vector<double> out = render(*model, in);
        PyrixTest::checkReferenceOutput("models", c.name, out);
    }
}
