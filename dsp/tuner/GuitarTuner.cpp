/*
 * Passes audio through or silences it while the left channel feeds a pitch tracker. The render and
 * mute routines hand samples to the tuner's accumulator; detection runs later, inside getReading
 * or getSmoothedPosition, when a new window is waiting. parameterChanged turns settings into the
 * processing state, the needle's smoothing or the base of the note bands.
 */
#include "dsp/tuner/GuitarTuner.h"

#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

#include <cstring>

namespace Pyrix
{
namespace
{
void copySamples(const double* in, double* out, std::int32_t n)
{
    if (in != out && n > 0)
        std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(double));
}

void clearSamples(double* out, std::int32_t n)
{
    if (n > 0)
        std::memset(out, 0, static_cast<std::size_t>(n) * sizeof(double));
}
} // namespace

// Method 2 is the one the detector implements, and its window must be a power of two. The
// reference 220 is 440 x calibrationScale, so the bands start from 220 / 16 = 13.75, as with the
// default calibration.
GuitarTuner::GuitarTuner(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(name, 4, 2, 2, sampleRate), tuner(2, 4096, sampleRate, 1024, 220.0f)
{
    needle.sampleRate = sampleRate;
    needle.setFrequency(800.0);

    defineParameter(statusParameter, "Status", 0.0f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
    defineParameter(muteParameter, "Mute", 0.0f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
    // Defaults are normalised: 0.5 means 200 + 0.5 x 600 = 500 Hz here, and 0.6 below means 200 +
    // 0.6 x 400 = 440 Hz.
    defineParameter(sensitivityParameter, "Sensitivity", 0.5f,
                    ParameterRange(200.0f, 800.0f, ParameterRange::Linear, true, true));
    defineParameter(calibrationParameter, "CalibrationFrequency", 0.6f,
                    ParameterRange(200.0f, 600.0f, ParameterRange::Linear, true, true));
    applyAllParameters();
}

void GuitarTuner::prepareSampleRate(float rate)
{
    tuner.setSampleRate(rate);
    needle.setSampleRate(rate);
}

void GuitarTuner::resetState()
{
    tuner.getAccumulator().reset();
    needle.state = 0.0;
}

void GuitarTuner::analyse(const double* in, std::int32_t n)
{
    if (n > 0)
        tuner.getAccumulator().add(in, n);
}

void GuitarTuner::renderMono(const double* in, double* out, std::int32_t n)
{
    analyse(in, n);
    copySamples(in, out, n);
}

void GuitarTuner::renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n)
{
    analyse(inL, n);
    copySamples(inL, outL, n);
    copySamples(inR, outR, n);
}

void GuitarTuner::muteMono(const double* in, double* out, std::int32_t n)
{
    // Must come before the clearing: with in and out in one buffer, the tuner would otherwise
    // analyse silence.
    analyse(in, n);
    clearSamples(out, n);
}

void GuitarTuner::muteStereo(const double* inL, const double*, double* outL, double* outR, std::int32_t n)
{
    analyse(inL, n);
    clearSamples(outL, n);
    clearSamples(outR, n);
}

void GuitarTuner::parameterChanged(int index, float)
{
    switch (index)
    {
        case statusParameter:
        case muteParameter:
        {
            // Both switches are read whichever one changed, since Status outranks Mute: Status 0
            // with Mute 1 is Bypassed.
            const float s = getValue(statusParameter);
            const float m = getValue(muteParameter);
            if (s < 0.5f)
                setProcessingState(ProcessingState::Bypassed);
            else if (m >= 0.5f)
                setProcessingState(ProcessingState::Muted);
            else
                setProcessingState(ProcessingState::Active);
            break;
        }
        case sensitivityParameter:
            needle.setFrequency(static_cast<double>(getPlainValue(sensitivityParameter)));
            break;
        case calibrationParameter:
        {
            const float c = getPlainValue(calibrationParameter);
            // For 440 Hz: 440 x 0.5 x 0.0625 = 13.75. getCalibrationFrequency inverts this.
            const float b = static_cast<float>(c * static_cast<float>(calibrationScale)) * 0.0625f;
            tuner.setBase(b);
            break;
        }
        default:
            break;
    }
}

double GuitarTuner::getCalibrationFrequency() const
{
    const auto& ranges = tuner.getRanges();
    if (ranges.size() == 0)
        return 0.0;
    return static_cast<double>(static_cast<float>(16.0 * ranges[0].getBase())) / calibrationScale;
}

void GuitarTuner::getReading(TunerReading& out)
{
    // Fetched first, because this call may run a detection that replaces the clarity read below.
    // Before the first window the frequency is 0, which gives position 0 and key 0.
    const double frequency = tuner.getFrequency();
    out.position = tuner.getBandPositionFor(frequency);
    out.frequency = frequency;
    out.clarity = tuner.getClarity();
    out.keyIndex = tuner.findKeyIndex(static_cast<float>(frequency));
    out.pitchClass = out.keyIndex % 12;
}

double GuitarTuner::getSmoothedPosition()
{
    const double p = tuner.getBandPosition();
    // Every call moves the state, so a second caller would speed the needle up.
    needle.state = needle.a * p + (1.0 - needle.a) * needle.state;
    return needle.state;
}
}
