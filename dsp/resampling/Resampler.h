#pragma once

// One-shot band-limited sample-rate conversion of a whole signal (an impulse
// response, a rendered cabinet response), over libsoxr.
//
// The conversion is linear phase and time-aligned: output sample k stands
// for the instant k / destination rate of the input's time line, so an
// impulse at input index i peaks at output index i x dst / src. The input is
// followed by silence for as long as the requested output needs, and a
// band-limited signal keeps its level (a resampled impulse therefore sums to
// about dst / src times the input's sum).
//
// Nothing here is for the audio thread: every conversion allocates.

#include <cstdint>

namespace Pyrix
{

class Resampler
{
public:
    // srcRate and dstRate in Hz. maxInputLength is the longest input the
    // owner intends to convert (kept for getMaxOutputLength; longer inputs
    // are converted as well). transitionBand is the width of the transition
    // band in percent of the lower rate's band; stopBandAttenuation in dB.
    Resampler(double srcRate, double dstRate, int maxInputLength, double transitionBand = 2.0,
              double stopBandAttenuation = 180.15);

    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Positive, finite rates and settings that the converter accepts.
    bool isValid() const { return valid; }

    // Converts inputLength samples into exactly outputLength samples, the
    // input followed by silence. Returns outputLength, or 0 when nothing
    // could be converted (an invalid resampler, a null buffer, a negative
    // length or a failed allocation); the output is then silent.
    int oneshot(const float* input, int inputLength, float* output, int outputLength) const;
    int oneshot(const double* input, int inputLength, double* output, int outputLength) const;

    double getSourceRate() const { return sourceRate; }
    double getDestinationRate() const { return destinationRate; }
    int getMaxInputLength() const { return maxInputLength; }
    // The output length of a whole input of maxInputLength samples:
    // ceil(maxInputLength x dst / src).
    int getMaxOutputLength() const;

private:
    template <typename T>
    int convert(const T* input, int inputLength, T* output, int outputLength) const;

    double sourceRate;
    double destinationRate;
    int maxInputLength;
    double passbandEnd;
    double precisionBits;
    bool valid;
};

} // namespace Pyrix
