#pragma once

#include "core/String.h"
#include "dsp/filters/OnePoleSmoother.h"
#include "dsp/tuner/Tuner.h"
#include "dsp/tuner/TunerReading.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Pyrix
{
// The tuner effect: analyses the (left) input for its pitch and passes the
// signal unchanged, or silences the output while "Mute" is on. Parameters:
// 0 "Status" (on at 0.5 or above), 1 "Mute", 2 "Sensitivity" (the needle's
// smoothing, 200 to 800 Hz) and 3 "CalibrationFrequency" (the pitch of A,
// 200 to 600 Hz). It starts bypassed, with a needle of 500 Hz and A = 440 Hz.
//
// The render routines run on the audio thread; the reading accessors on the
// views' timer, without a lock.
class GuitarTuner : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameter : int
    {
        statusParameter = 0,
        muteParameter = 1,
        sensitivityParameter = 2,
        calibrationParameter = 3
    };

    GuitarTuner(const String& name, float sampleRate);
    ~GuitarTuner() override = default;

    void prepareSampleRate(float rate) override;
    void resetState() override;

    using AudioProcessor::muteMono;
    using AudioProcessor::muteStereo;
    using AudioProcessor::renderMono;
    using AudioProcessor::renderStereo;
    void renderMono(const double* in, double* out, std::int32_t n) override;
    void renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n) override;
    void muteMono(const double* in, double* out, std::int32_t n) override;
    void muteStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n) override;

    void parameterChanged(int index, float value) override;

    // The pitch of A the bands are laid out for (440 by default).
    double getCalibrationFrequency() const;
    // Note, frequency, clarity and needle position of the last analysis.
    void getReading(TunerReading& out);
    // The needle position smoothed once per call (the views call it on each
    // refresh).
    double getSmoothedPosition();

    Tuner<double>& getTuner() { return tuner; }
    const OnePoleSmoother& getNeedle() const { return needle; }

private:
    void analyse(const double* in, std::int32_t n);

    Tuner<double> tuner;
    OnePoleSmoother needle;
    const double calibrationScale = 0.5;
};
}
