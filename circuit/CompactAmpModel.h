#pragma once

#include <cstdint>

#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// Base of the compact amp models (two input paths into one chain, the twelve
// compact controls, settled at construction): their settling constants and
// report, their path switch and output gain, and the routing of the controls
// to the blocks every such model has.
class CompactAmpModel : public AudioProcessorLite<double>
{
public:
    static constexpr int kParameterCount = kCompactAmpParameterCount;
    // The settling runs at a quarter of the rate for at most this long
    // (simulated time); a circuit that is not at rest by then is reported
    // through hasSettled().
    static constexpr double kMaximumSettlingSeconds = 60.0;
    // The settled circuit: both paths' outputs within kSettledLevel of 0 for
    // kSettlingHoldSeconds in a row.
    static constexpr double kSettledLevel = kModelSettledLevel;
    static constexpr double kSettlingHoldSeconds = kModelSettlingHoldSeconds;

    // False when the settling loop reached its bound before the output came to
    // rest, or the circuit's state stopped being finite (then every block was
    // returned to its initial state).
    bool hasSettled() const noexcept { return settled; }
    int64_t getSettlingIterations() const noexcept { return settlingIterations; }
    int getMode() const noexcept { return mode; }
    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state.
    int64_t getRecoveries() const noexcept { return recoveries; }

    // The path "Mode" selects.
    int32_t mode = 0;
    double outputGain = 5e-4;

protected:
    explicit CompactAmpModel(float sampleRate) : AudioProcessorLite<double>(sampleRate, kParameterCount) {}

    // The bound of the settling loop's iterations at sampleRate.
    static int64_t defaultSettlingIterations(float sampleRate)
    {
        return static_cast<int64_t>(kMaximumSettlingSeconds * sampleRate * 0.25);
    }

    // One control to its block: "Status"; "Mode"; "Gain" to the targets of
    // both paths' interstage networks; "Bass", "Mids", "Treble" to the tone
    // stack; "Presence" and "Volume" to the power amp; the bias and
    // pentode-type controls to the power stage. Other indices change nothing.
    template <class FirstInterstage, class SecondInterstage, class Tonestack, class PowerAmp>
    void routeControl(int index, float x, FirstInterstage& first, SecondInterstage& second, Tonestack& tonestack,
                      PowerAmp& powerAmp, ParametricPushPullPentodeCoupledStages& powerStage)
    {
        switch (index)
        {
            case kCompactStatus:
                applyStatusParameter(x);
                break;
            case kCompactMode:
                mode = decodeTwoPositionSwitch(x);
                break;
            case kCompactGain:
                first.setTargetParameter(kInterstageGainControl, x);
                second.setTargetParameter(kInterstageGainControl, x);
                break;
            case kCompactBass:
                tonestack.setParameter(kTonestackBassControl, x);
                break;
            case kCompactMids:
                tonestack.setParameter(kTonestackMidsControl, x);
                break;
            case kCompactTreble:
                tonestack.setParameter(kTonestackTrebleControl, x);
                break;
            case kCompactPresence:
                powerAmp.setParameter(kPowerAmpPresenceControl, x);
                break;
            case kCompactVolume:
                powerAmp.setParameter(kPowerAmpVolumeControl, x);
                break;
            default:
                // "Bias Main" .. "Pentodes Type"; any other index changes
                // nothing.
                applyPowerStageControl(powerStage, index - kCompactBiasMain, x);
                break;
        }
    }

    // The recovery of renderRecovering: reset() to the rest state, counted.
    void recoverFromRunaway()
    {
        reset();
        ++recoveries;
    }

    bool settled = false;
    int64_t settlingIterations = 0;
    int64_t recoveries = 0;
};
} // namespace PyrixLib
