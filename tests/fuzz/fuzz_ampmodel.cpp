// Drives the amp models and the pedal with arbitrary parameter values (NaN,
// infinities and values far outside 0..1 included), rate changes, resets and
// blocks of arbitrary input (NaN, infinities and huge values included).
// Besides the sanitizers' checks it asserts that an active model's output is
// always finite and that a bypassed one passes its input through unchanged.
//
// The input format is AmpModelFuzzInput's. The models are built once (their
// construction settles the circuit, far too slow per input) and returned to
// the defaults, 44.1 kHz and rest at the start of every input. At most
// kMaxCommands commands and kMaxSamples samples are taken per input so that
// a bounded run stays short.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "amps/bassman/Bassman.h"
#include "amps/jcm800/Jcm800.h"
#include "amps/plexi1987/Plexi1987.h"
#include "amps/superreverb/SuperReverb.h"
#include "amps/svt/AmpegSVT.h"
#include "amps/ts999/TS999.h"
#include "amps/uberschall/Uberschall.h"
#include "tests/fuzz/AmpModelFuzzInput.h"

namespace
{
using Processor = PyrixLib::AudioProcessorLite<double>;
using Format = PyrixTest::AmpModelFuzzInput;

constexpr float kBaseRate = 44100.0f;
constexpr int kModelCount = Format::kModelCount;
constexpr int kMaxBlock = Format::kMaxBlock;
constexpr int kMaxSamples = 192;
constexpr int kMaxCommands = 48;

std::unique_ptr<Processor> build(int index)
{
    switch (index)
    {
        case 0:
            return std::make_unique<PyrixLib::Bassman>(kBaseRate);
        case 1:
            return std::make_unique<PyrixLib::Jcm800>(kBaseRate);
        case 2:
            return std::make_unique<PyrixLib::Plexi1987>(kBaseRate);
        case 3:
            return std::make_unique<PyrixLib::SuperReverb>(kBaseRate);
        case 4:
            return std::make_unique<PyrixLib::AmpegSVT>(kBaseRate);
        case 5:
            return std::make_unique<PyrixLib::Uberschall>(kBaseRate);
        default:
            return std::make_unique<PyrixLib::TS999>(kBaseRate);
    }
}

Processor& model(int index)
{
    static std::array<std::unique_ptr<Processor>, kModelCount> models;
    auto& slot = models[static_cast<size_t>(index)];
    if (!slot)
        slot = build(index);
    return *slot;
}

void setRate(Processor& m, float rate)
{
    m.sampleRate = rate;
    m.prepare(rate);
}

// Back to the defaults at the base rate, at rest. Only what the last input
// changed is set again: a rate change and a network's control are costly.
void restore(Processor& m)
{
    if (m.sampleRate != kBaseRate)
        setRate(m, kBaseRate);
    for (int i = 0; i < m.parameterCount; ++i)
    {
        const float d = m.parameters[i].defaultValue;
        if (std::memcmp(&m.parameters[i].value, &d, sizeof d) != 0)
        {
            m.parameters[i].value = d;
            m.setParameter(i, d);
        }
    }
    m.reset();
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Reader in{data, size};
    Processor& m = model(in.byte() % kModelCount);
    restore(m);

    int played = 0;
    int commands = 0;
    std::array<double, kMaxBlock> x{};
    std::array<double, kMaxBlock> y{};
    while (in.more() && played < kMaxSamples && commands++ < kMaxCommands)
    {
        switch (in.byte() % 4)
        {
            case Format::kSetParameter:
            {
                const int index = in.byte() % (m.parameterCount + 2) - 1;
                const uint8_t choice = in.byte();
                float value = Format::valueOf(choice);
                if (choice == Format::kRawValue)
                {
                    uint8_t raw[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
                    std::memcpy(&value, raw, sizeof value);
                }
                if (index >= 0 && index < m.parameterCount)
                    m.parameters[index].value = value;
                m.setParameter(index, value);
                break;
            }
            case Format::kProcess:
            {
                const int n = 1 + in.byte() % kMaxBlock;
                for (int i = 0; i < n; ++i)
                {
                    const uint8_t b = in.byte();
                    if (b >= Format::kFirstSpecialSample)
                        x[static_cast<size_t>(i)] = Format::specialSample(b);
                    else
                        x[static_cast<size_t>(i)] = Format::levelOf(b, in.byte());
                }
                const bool bypassed = m.monoFunction == &Processor::bypassMono;
                m.processMono(x.data(), y.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const double out = y[static_cast<size_t>(i)];
                    if (bypassed ? !sameBits(out, x[static_cast<size_t>(i)]) : !std::isfinite(out))
                        std::abort();
                }
                played += n;
                break;
            }
            case Format::kReset:
                m.reset();
                break;
            default:
                setRate(m, Format::kRates[static_cast<size_t>(in.byte() % Format::kRates.size())]);
                break;
        }
    }
    return 0;
}
