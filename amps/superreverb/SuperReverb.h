#pragma once

#include <cstdint>

#include "amps/superreverb/SuperReverbLinearizedPowerAmpWithPresence.h"
#include "amps/superreverb/SuperReverbTonestackNormal.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

#include <memory>

namespace PyrixLib
{

// Circuit-level model of the Super Reverb guitar amplifier: a Newton-solved
// input triode, the tone stack with the volume pot and its bright capacitor,
// a second Newton-solved triode, the linearised power-amp network and the
// push-pull pentode stage. Built settled; every control except "Status"
// reaches the circuit through a factorised filter or the power stage.
class SuperReverb : public AudioProcessorLite<double>
{
public:
    // Record 1 "Bright" is a mode the model decodes but renders the same way
    // for every value; record 3 (unnamed) is the bright capacitor's switch in
    // the tone stack, which the amp simulator's "Mode" drives.
    enum Parameter : int
    {
        kStatus = 0,
        kBright,
        kGain,
        kBrightSwitch,
        kBass,
        kMids,
        kTreble,
        kPresence,
        kVolume,
        kBiasMain,
        kBiasPush,
        kBiasPull,
        kPentodesType,
        kParameterCount
    };
    static constexpr double kOutputGain = 5e-4;
    // The settling runs at a quarter of the rate until the output has stayed
    // within kSettledLevel of 0 for kSettlingHoldSeconds in a row.
    static constexpr double kSettledLevel = kModelSettledLevel;
    static constexpr double kSettlingHoldSeconds = kModelSettlingHoldSeconds;
    // Settling gives up after this many seconds of circuit time (at the
    // quarter rate); a healthy circuit settles in a small fraction of it.
    static constexpr double kMaximumSettlingSeconds = 60.0;

    explicit SuperReverb(float sampleRate) : SuperReverb(sampleRate, kMaximumSettlingSeconds) {}
    // With another bound for the settling (seconds of circuit time).
    SuperReverb(float sampleRate, double maximumSettlingSeconds);
    ~SuperReverb() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // Whether the construction's settling met its stop rule (false: it hit
    // its bound or went non-finite, and the model started from the stages'
    // initial guesses instead).
    bool hasSettled() const { return settled; }
    // Samples the settling ran (at a quarter of the construction rate).
    long getSettlingSamples() const { return settlingSamples; }
    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state (reset()).
    int64_t getRecoveries() const noexcept { return recoveries; }

    int getMode() const { return mode; }
    const FilterFactorizerWrapper<double, SuperReverbTonestackNormal, 6>& getTonestack() const { return *tonestack; }
    const FilterFactorizerWrapper<double, SuperReverbLinearizedPowerAmpWithPresence, 4>& getPowerAmp() const
    {
        return *powerAmp;
    }
    const NewtonBypassedCathodeTriodeStage& getInputStage() const { return *inputStage; }
    const NewtonBypassedCathodeTriodeStage& getSecondStage() const { return *secondStage; }
    const ParametricPushPullPentodeCoupledStages& getPowerStage() const { return *powerStage; }

private:
    double processPath(double x)
    {
        const double a = tonestack->processSample(inputStage->processSample(x));
        return powerStage->processSample(powerAmp->processSample(secondStage->processSample(a)));
    }

    void createTubeStages(float sampleRate);
    void createFilterStages(float sampleRate);
    void settle(double maximumSeconds);

    int32_t mode = 0;
    std::unique_ptr<FilterFactorizerWrapper<double, SuperReverbTonestackNormal, 6>> tonestack;
    std::unique_ptr<FilterFactorizerWrapper<double, SuperReverbLinearizedPowerAmpWithPresence, 4>> powerAmp;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> inputStage;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> secondStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;
    double outputGain = kOutputGain;
    bool settled = false;
    long settlingSamples = 0;
    int64_t recoveries = 0;
};

} // namespace PyrixLib
