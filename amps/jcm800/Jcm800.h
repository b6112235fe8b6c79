#pragma once

#include <cstdint>
#include <memory>

#include "amps/jcm800/Jcm800Interstage12.h"
#include "amps/jcm800/Jcm800Interstage23.h"
#include "amps/jcm800/Jcm800LinearizedPowerAmp.h"
#include "amps/jcm800/Jcm800Tonestack.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"

namespace PyrixLib
{
// Circuit-level model of the JCM800 guitar amplifier: with "Mode" 1 a first
// triode solved per sample feeds the "Gain" network, with "Mode" 0 the input
// feeds it directly; then a table-driven triode, the fixed coupling network,
// a gain triode driving a cathode follower, the tone stack, the linearised
// power-amp network ("Volume", "Presence") and the push-pull pentode stage.
class Jcm800 final : public AudioProcessorLite<double>
{
public:
    static constexpr int kParameterCount = kCompactAmpParameterCount;
    // Bound of the settling loop in simulated seconds at a quarter of the rate.
    static constexpr double kMaximumSettlingSeconds = 60.0;
    // The settled circuit: both paths' outputs within kSettledLevel of 0 for
    // kSettlingHoldSeconds in a row.
    static constexpr double kSettledLevel = 1e-9;
    static constexpr double kSettlingHoldSeconds = 0.05;
    // Rate and length of the first stage's walk to its DC operating point
    // before the settling.
    static constexpr double kOperatingPointRate = 100.0;
    static constexpr int kOperatingPointSteps = 400;

    explicit Jcm800(float sampleRate);
    // As above with an explicit bound on the settling loop's iterations.
    Jcm800(float sampleRate, int64_t maximumSettlingIterations);
    ~Jcm800() override;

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

    int32_t mode = 1;
    std::unique_ptr<FilterParameterChangeSmoother<double, Jcm800Interstage12>> inputStageInterstage;
    std::unique_ptr<FilterParameterChangeSmoother<double, Jcm800Interstage12>> directInterstage;
    std::unique_ptr<Jcm800Interstage23> interstage23;
    std::unique_ptr<FilterFactorizerWrapper<double, Jcm800Tonestack, 3>> tonestack;
    std::unique_ptr<FilterFactorizerWrapper<double, Jcm800LinearizedPowerAmp, 4>> powerAmp;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> inputStage;
    std::unique_ptr<UnbypassedCathodeTriodeStage> secondStage;
    std::unique_ptr<CathodeFollowerUnbypassedCathodeInputStage> cathodeFollowerStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;
    double outputGain = 5e-4;

private:
    void createTubeStages(float sampleRate);
    void createFilterStages(float sampleRate);
    void settleCircuit(int64_t maximumIterations);
    void settleNetworks();

    // From the selected interstage's output to the model output.
    double processTail(double x)
    {
        lastSecondStageOutput = secondStage->processSample(x);
        const double y = cathodeFollowerStage->processSample(interstage23->processSample(lastSecondStageOutput));
        return powerStage->processSample(powerAmp->processSample(tonestack->processSample(y)));
    }
    double processWithFirstStage(double x)
    {
        return processTail(inputStageInterstage->processSample(inputStage->processSample(x)));
    }
    double processDirect(double x) { return processTail(directInterstage->processSample(x)); }

    bool settled = false;
    int64_t settlingIterations = 0;
    // Rest inputs of the linear networks, captured when the circuit has
    // settled: reset puts the networks into the steady state for them (the
    // tube stages return to their stored operating points).
    double interstageRestInput = 0.0;
    double interstage23RestInput = 0.0;
    double lastSecondStageOutput = 0.0;
    double tonestackRestInput = 0.0;
    double powerAmpRestInput = 0.0;
};
} // namespace PyrixLib
