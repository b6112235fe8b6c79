#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace PyrixTest
{
// The input format of the amp-model fuzz target, shared by the target (which
// decodes it) and the test that writes its seed files (which encodes it).
//
// Byte 0 selects the model (kModelCount of them, in the order of
// kModelNames); then commands, each a byte (its value modulo 4):
//   kSetParameter: an index byte (index = byte % (count + 2) - 1, so -1 and
//     count, both outside the table, are tried too), then a value byte: below
//     kSpecialValues.size() one of those values, kRawValue followed by the
//     four bytes of a float, otherwise byte / 200;
//   kProcess: a length byte (1 + byte % kMaxBlock samples), then per sample a
//     byte: from kFirstSpecialSample on one of kSpecialSamples, otherwise it
//     and the next byte are a level from -8 to 8 (up to +18 dBFS) in
//     kFirstSpecialSample * 256 steps;
//   kReset: reset();
//   kSetRate: a byte choosing one of kRates.
class AmpModelFuzzInput
{
public:
    static constexpr int kModelCount = 7;
    static constexpr const char* kModelNames[kModelCount] = {"bassman", "jcm800",     "plexi1987", "superreverb",
                                                             "svt",     "uberschall", "ts999"};
    static constexpr uint8_t kSetParameter = 0;
    static constexpr uint8_t kProcess = 1;
    static constexpr uint8_t kReset = 2;
    static constexpr uint8_t kSetRate = 3;
    static constexpr int kMaxBlock = 64;
    static constexpr uint8_t kRawValue = 255;
    static constexpr uint8_t kFirstSpecialSample = 200;
    static constexpr std::array<float, 6> kRates = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
    static constexpr std::array<float, 12> kSpecialValues = {0.0f,
                                                             1.0f,
                                                             0.5f,
                                                             -1.0f,
                                                             2.0f,
                                                             std::numeric_limits<float>::quiet_NaN(),
                                                             std::numeric_limits<float>::infinity(),
                                                             -std::numeric_limits<float>::infinity(),
                                                             1e30f,
                                                             -1e30f,
                                                             1e-40f,
                                                             0.999f};
    static constexpr std::array<double, 8> kSpecialSamples = {std::numeric_limits<double>::quiet_NaN(),
                                                              std::numeric_limits<double>::infinity(),
                                                              -std::numeric_limits<double>::infinity(),
                                                              1e300,
                                                              -1e300,
                                                              100.0,
                                                              -100.0,
                                                              1e-310};

    static float valueOf(uint8_t b)
    {
        if (b < kSpecialValues.size())
            return kSpecialValues[b];
        return static_cast<float>(b) / 200.0f;
    }
    static double specialSample(uint8_t b) { return kSpecialSamples[static_cast<size_t>(b % kSpecialSamples.size())]; }
    static double levelOf(uint8_t high, uint8_t low)
    {
        return (high * 256 + low) * (16.0 / (kFirstSpecialSample * 256)) - 8.0;
    }

    // Encoding, for the seeds.
    explicit AmpModelFuzzInput(int model) { bytes.push_back(static_cast<uint8_t>(model)); }

    // Parameter index (-1 .. count) of a model with count parameters, to a
    // special value (valueByte below kSpecialValues.size()).
    AmpModelFuzzInput& setParameter(int index, int count, uint8_t valueByte)
    {
        bytes.push_back(kSetParameter);
        bytes.push_back(static_cast<uint8_t>((index + 1) % (count + 2)));
        bytes.push_back(valueByte);
        return *this;
    }
    AmpModelFuzzInput& setParameterRaw(int index, int count, float value)
    {
        setParameter(index, count, kRawValue);
        uint8_t raw[4];
        std::memcpy(raw, &value, sizeof raw);
        bytes.insert(bytes.end(), raw, raw + 4);
        return *this;
    }
    // A block of a sine at the given level (peak below 8), with
    // the special sample kSpecialSamples[special] at every specialEvery-th
    // sample when specialEvery > 0.
    AmpModelFuzzInput& process(int samples, double level, int specialEvery = 0, int special = 0);
    AmpModelFuzzInput& reset()
    {
        bytes.push_back(kReset);
        return *this;
    }
    AmpModelFuzzInput& setRate(int rateIndex)
    {
        bytes.push_back(kSetRate);
        bytes.push_back(static_cast<uint8_t>(rateIndex));
        return *this;
    }

    std::vector<uint8_t> bytes;
};

inline AmpModelFuzzInput& AmpModelFuzzInput::process(int samples, double level, int specialEvery, int special)
{
    bytes.push_back(kProcess);
    bytes.push_back(static_cast<uint8_t>((samples - 1) % kMaxBlock));
    for (int i = 0; i < samples; ++i)
    {
        if (specialEvery > 0 && i % specialEvery == 0)
        {
            bytes.push_back(static_cast<uint8_t>(kFirstSpecialSample + special));
            continue;
        }
        // 0.03 rad per sample: about 210 Hz at 44.1 kHz.
        const double x = level * std::sin(0.03 * i);
        const long steps = std::lround((x + 8.0) * (kFirstSpecialSample * 256 / 16.0));
        const auto v = static_cast<unsigned>(std::clamp(steps, 0L, kFirstSpecialSample * 256L - 1));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return *this;
}
} // namespace PyrixTest
