#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// Base of the compact amp models (two input paths into one chain, the twelve
// compact controls, settled at construction): their settling constants and
// report, their path switch and output gain, the stages and rest inputs every
// such model has, and the routing of the controls to its blocks.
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

    // The networks of a compact model in the order its routing table names
    // them.
    enum CompactNetwork : int
    {
        kFirstInterstage = 0,
        kSecondInterstage,
        kTonestack,
        kPowerAmp
    };

    // The routing table of a compact model with these network classes:
    // "Gain" to the gain pot of both paths' interstage networks, "Bass",
    // "Mids" and "Treble" to the tone stack, "Presence" and "Volume" to the
    // power amp.
    template <class FirstInterstage, class SecondInterstage, class Tonestack, class PowerAmp>
    static constexpr std::array<NetworkControlRoute, 7> compactNetworkRoutes()
    {
        return {{{kCompactGain, kFirstInterstage, FirstInterstage::kGainControl},
                 {kCompactGain, kSecondInterstage, SecondInterstage::kGainControl},
                 {kCompactBass, kTonestack, Tonestack::kBassControl},
                 {kCompactMids, kTonestack, Tonestack::kMidsControl},
                 {kCompactTreble, kTonestack, Tonestack::kTrebleControl},
                 {kCompactPresence, kPowerAmp, PowerAmp::kPresenceControl},
                 {kCompactVolume, kPowerAmp, PowerAmp::kVolumeControl}}};
    }

    // The path "Mode" selects.
    int32_t mode = 0;
    double outputGain = 5e-4;

    // The gain triode driving the cathode follower in front of the tone stack,
    // and the push-pull pentode stage at the end of the chain.
    std::unique_ptr<CathodeFollowerUnbypassedCathodeInputStage> cathodeFollowerStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;

protected:
    explicit CompactAmpModel(float sampleRate) : AudioProcessorLite<double>(sampleRate, kParameterCount) {}

    // The bound of the settling loop's iterations at sampleRate.
    static int64_t defaultSettlingIterations(float sampleRate)
    {
        return static_cast<int64_t>(kMaximumSettlingSeconds * sampleRate * 0.25);
    }

    // One control to its block: "Status"; "Mode"; the network knobs through
    // the model's routing table (compactNetworkRoutes); the bias and
    // pentode-type controls to the power stage. Other indices change nothing.
    template <class... Networks>
    void routeControl(std::span<const NetworkControlRoute> routes, int index, float x, Networks&... networks)
    {
        switch (index)
        {
            case kCompactStatus:
                applyStatusParameter(x);
                break;
            case kCompactMode:
                mode = decodeTwoPositionSwitch(x);
                break;
            default:
                routeToCircuit(routes, index, x, *powerStage, kCompactBiasMain, networks...);
                break;
        }
    }

    // The recovery of renderRecovering: reset() to the rest state, counted.
    void recoverFromRunaway()
    {
        reset();
        ++recoveries;
    }

    // Rest inputs of the linear networks, captured when the circuit has
    // settled: reset puts the networks into the steady state for them (the
    // tube stages return to their stored operating points).
    double interstageRestInput = 0.0;
    double tonestackRestInput = 0.0;
    double powerAmpRestInput = 0.0;

    bool settled = false;
    int64_t settlingIterations = 0;
    int64_t recoveries = 0;
};
} // namespace PyrixLib
