#include "dsp/resampling/Resampler.h"

#include "framework/BufferUtilities.h"

#include <soxr.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Pyrix
{

namespace
{
// Bits of precision that give a stop band this deep (about 6.02 dB per bit),
// never below the very-high-quality recipe's own and at most what libsoxr
// offers.
double precisionForAttenuation(double attenuationDb)
{
    double bits = std::ceil(attenuationDb / 6.0206);
    if (!(bits >= 28.0))
        bits = 28.0;
    if (bits > 33.0)
        bits = 33.0;
    return bits;
}
} // namespace

Resampler::Resampler(double srcRate, double dstRate, int maxInputLen, double transitionBand, double stopBandAttenuation)
    : sourceRate(srcRate), destinationRate(dstRate), maxInputLength(maxInputLen > 0 ? maxInputLen : 0),
      passbandEnd(1.0 - transitionBand / 100.0), precisionBits(precisionForAttenuation(stopBandAttenuation))
{
    valid = std::isfinite(srcRate) && std::isfinite(dstRate) && srcRate > 0.0 && dstRate > 0.0 &&
            std::isfinite(passbandEnd) && passbandEnd > 0.5 && passbandEnd < 1.0;
}

int Resampler::getMaxOutputLength() const
{
    if (!valid)
        return 0;
    const double n = std::ceil(static_cast<double>(maxInputLength) * destinationRate / sourceRate);
    return n < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(n) : 0;
}

int Resampler::oneshot(const float* input, int inputLength, float* output, int outputLength) const
{
    return convert(input, inputLength, output, outputLength);
}

int Resampler::oneshot(const double* input, int inputLength, double* output, int outputLength) const
{
    return convert(input, inputLength, output, outputLength);
}

template <typename T>
int Resampler::convert(const T* input, int inputLength, T* output, int outputLength) const
{
    if (output == nullptr || outputLength <= 0)
        return 0;
    std::memset(output, 0, static_cast<std::size_t>(outputLength) * sizeof(T));
    if (!valid || inputLength < 0 || (input == nullptr && inputLength > 0))
        return 0;

    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    quality.precision = precisionBits;
    quality.passband_end = passbandEnd;
    quality.stopband_begin = 1.0;
    const soxr_datatype_t type = std::is_same_v<T, float> ? SOXR_FLOAT32_I : SOXR_FLOAT64_I;
    const soxr_io_spec_t io = soxr_io_spec(type, type);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);

    soxr_error_t error = nullptr;
    soxr_t stream = soxr_create(sourceRate, destinationRate, 1, &error, &io, &quality, &runtime);
    if (stream == nullptr || error != nullptr)
    {
        soxr_delete(stream);
        return 0;
    }

    // The stream's output is time-aligned with its input. The input is fed
    // first, then silence, until the requested output is complete: the
    // filter's ringing past the input's end belongs to the output.
    static constexpr size_t silenceChunk = 1024;
    T silence[silenceChunk] = {};
    const double ratio = destinationRate / sourceRate;
    // A bound on the silence needed (the output's span in input samples plus
    // far more than any filter's delay), so the loop always ends.
    const double silenceBound = static_cast<double>(outputLength) / ratio + 1.0e6;
    double silenceFed = 0.0;

    const T* next = input;
    size_t remaining = static_cast<size_t>(inputLength);
    size_t written = 0;
    const size_t wanted = static_cast<size_t>(outputLength);
    while (written < wanted && error == nullptr)
    {
        size_t consumed = 0;
        size_t produced = 0;
        if (remaining > 0)
        {
            error = soxr_process(stream, next, remaining, &consumed, output + written, wanted - written, &produced);
            next += consumed;
            remaining -= consumed;
        }
        else
        {
            if (silenceFed > silenceBound)
                break;
            error =
                soxr_process(stream, silence, silenceChunk, &consumed, output + written, wanted - written, &produced);
            silenceFed += static_cast<double>(consumed);
        }
        written += produced;
    }
    soxr_delete(stream);

    if (error != nullptr || written < wanted)
    {
        std::memset(output, 0, static_cast<std::size_t>(outputLength) * sizeof(T));
        return 0;
    }
    return outputLength;
}

} // namespace Pyrix
