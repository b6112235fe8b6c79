#pragma once

#include <cstdint>
#include <memory>

#include "amps/bassman/BassmanInterstage12Bright.h"
#include "amps/bassman/BassmanInterstage12Normal.h"
#include "amps/bassman/BassmanLinearizedPowerAmp.h"
#include "amps/bassman/BassmanTonestack.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// Circuit-level model of the Bassman guitar amplifier: a shared-cathode triode
// pair solved per sample, the normal or bright volume network ("Mode", "Gain"),
// a gain triode driving a cathode follower, the tone stack, the linearised
// power-amp network ("Volume", "Presence") and the push-pull pentode stage.
// Built and settled in the constructor; driven through the processor
// interface by one caller at a time.
class Bassman final : public AudioProcessorLite<double>
{
public:
    static constexpr int kParameterCount = kCompactAmpParameterCount;
    // The settling runs at a quarter of the rate for at most this long
    // (simulated time); a circuit that is not at rest by then is reported
    // through hasSettled().
    static constexpr double kMaximumSettlingSeconds = 60.0;
    // The settled circuit: both paths' outputs within kSettledLevel of 0 for
    // kSettlingHoldSeconds in a row.
    static constexpr double kSettledLevel = 1e-9;
    static constexpr double kSettlingHoldSeconds = 0.05;
    // Rate and length of the first stage's walk to its DC operating point
    // before the settling.
    static constexpr double kOperatingPointRate = 2.0;
    static constexpr int kOperatingPointSteps = 400;

    explicit Bassman(float sampleRate);
    // As above with an explicit bound on the settling loop's iterations.
    Bassman(float sampleRate, int64_t maximumSettlingIterations);
    ~Bassman() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // False when the settling loop reached its bound before the output came to
    // rest, or the circuit's state stopped being finite (then every block was
    // returned to its initial state).
    bool hasSettled() const noexcept { return settled; }
    int64_t getSettlingIterations() const noexcept { return settlingIterations; }
    int getMode() const noexcept { return mode; }

    int32_t mode = 0;
    std::unique_ptr<FilterParameterChangeSmoother<double, BassmanInterstage12Normal>> normalInterstage;
    std::unique_ptr<FilterParameterChangeSmoother<double, BassmanInterstage12Bright>> brightInterstage;
    std::unique_ptr<FilterFactorizerWrapper<double, BassmanTonestack, 3>> tonestack;
    std::unique_ptr<FilterFactorizerWrapper<double, BassmanLinearizedPowerAmp, 5>> powerAmp;
    std::unique_ptr<NewtonSharedCathodeTriodePair> inputStage;
    std::unique_ptr<CathodeFollowerUnbypassedCathodeInputStage> cathodeFollowerStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;
    double outputGain = 5e-4;

private:
    void createTubeStages(float sampleRate);
    void createFilterStages(float sampleRate);
    void settleCircuit(int64_t maximumIterations);
    void settleInterstages();

    // From the selected interstage's output to the model output.
    double processTail(double x)
    {
        return powerStage->processSample(
            powerAmp->processSample(tonestack->processSample(cathodeFollowerStage->processSample(x))));
    }

    template <class Interstage>
    double processPath(double x, Interstage& interstage)
    {
        return processTail(interstage.processSample(inputStage->processSample(x)));
    }

    bool settled = false;
    int64_t settlingIterations = 0;
    // Rest inputs of the linear networks, captured when the circuit has
    // settled: reset puts the networks into the steady state for them (the
    // tube stages return to their stored operating points).
    double interstageRestInput = 0.0;
    double tonestackRestInput = 0.0;
    double powerAmpRestInput = 0.0;
};
} // namespace PyrixLib
