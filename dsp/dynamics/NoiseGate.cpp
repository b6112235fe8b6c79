/*
 * Connects four parameters to one mono gate that renders the audio. Parameter changes become the
 * gate's threshold and coefficients, which it loads once per block, so a change made during a
 * block is heard from the next one.
 */
#include "dsp/dynamics/NoiseGate.h"

#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

namespace Pyrix
{
NoiseGate::NoiseGate(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(name, 4, 1, 1, sampleRate)
{
    // The detectors start at 44100 Hz; a gate built at another rate gets its
    // coefficients for that rate now, since a later setSampleRate with the
    // same rate would not prepare it again.
    if (sampleRate != 44100.0f)
        gate.setSampleRate(sampleRate);

    defineParameter(statusParameter, "Status", 1.0f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
    defineParameter(thresholdParameter, "Threshold", 0.4f,
                    ParameterRange(-90.0f, 0.0f, ParameterRange::Linear, true, true));
    defineParameter(attackParameter, "Attack", 0.1f, ParameterRange(0.01f, 50.0f, ParameterRange::Linear, true, true));
    defineParameter(decayParameter, "Decay", 0.25f, ParameterRange(1.0f, 200.0f, ParameterRange::Linear, true, true));
}

void NoiseGate::prepareSampleRate(float rate)
{
    gate.setSampleRate(rate);
}

void NoiseGate::resetState()
{
    // Zeroes the envelope, so the gate restarts closed and opens at the attack rate; threshold and
    // times stay.
    gate.reset();
}

void NoiseGate::renderMono(const double* in, double* out, std::int32_t n)
{
    // Works in place, since each input sample is read before its output slot is written.
    gate.processBlock(in, out, n);
}

void NoiseGate::parameterChanged(int index, float value)
{
    switch (index)
    {
        case statusParameter:
            setProcessingState(value >= 0.5f ? ProcessingState::Active : ProcessingState::Bypassed);
            break;
        case thresholdParameter:
            // The gate expects dB here: -20 dB becomes a linear threshold of 10^(-20 x 0.05) =
            // 0.1.
            gate.setThreshold(static_cast<double>(getPlainValue(thresholdParameter)));
            break;
        case attackParameter:
            gate.setAttackTime(static_cast<double>(getPlainValue(attackParameter)));
            break;
        case decayParameter:
            // While closing, the gain falls to about 37 % in this time.
            gate.setReleaseTime(static_cast<double>(getPlainValue(decayParameter)));
            break;
        default:
            break;
    }
}
}
