#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "amps/plexi1987/Plexi1987Interstage12Bright.h"
#include "amps/plexi1987/Plexi1987Interstage12Normal.h"
#include "amps/plexi1987/Plexi1987LinearizedPowerAmp.h"
#include "amps/plexi1987/Plexi1987Tonestack.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/CompactAmpModel.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/CathodeFollowerBypassedCathodeInputStage.h"
#include "circuit/stages/CoupledOperatingPoint.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// Circuit-level model of the Plexi 1987 guitar amplifier: a normal and a
// bright input path (a Newton-solved triode and the "Gain" network each),
// selected by "Channel", into a shared cathode-follower stage, the tone stack
// with the "Volume" pot, the linearised power amp with "Presence" and the
// push-pull pentode stage. Built and settled in the constructor; driven
// through the processor interface only.
class Plexi1987 : public AudioProcessorLite<double>
{
public:
    enum Parameter : int
    {
        kStatus = 0,
        kChannel,
        kGain,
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
    // The settling stops once both paths' outputs have stayed this close to
    // 0 V for kSettlingHoldSeconds in a row ...
    static constexpr double kSettledLevel = kModelSettledLevel;
    static constexpr double kSettlingHoldSeconds = kModelSettlingHoldSeconds;
    // ... or, for a circuit that never gets there, after this much time at
    // the settling rate (the model needs about 4 s).
    static constexpr double kMaximumSettlingSeconds = 60.0;

    explicit Plexi1987(float sampleRate, double maximumSettlingSeconds = kMaximumSettlingSeconds);
    ~Plexi1987() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // Whether the construction's settling reached its stop level within the
    // bound, and how many sample pairs it ran at the settling rate.
    bool hasSettled() const noexcept { return settled; }
    int64_t getSettlingIterations() const noexcept { return settlingIterations; }
    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state (reset()).
    int64_t getRecoveries() const noexcept { return recoveries; }

    using BrightInterstage = FilterParameterChangeSmoother<double, Plexi1987Interstage12Bright>;
    using NormalInterstage = FilterParameterChangeSmoother<double, Plexi1987Interstage12Normal>;
    using Tonestack = FilterFactorizerWrapper<double, Plexi1987Tonestack, 4>;
    using PowerAmp = FilterFactorizerWrapper<double, Plexi1987LinearizedPowerAmp, 4>;

    // Read access for tests and tools.
    int getChannel() const noexcept { return channel; }
    const BrightInterstage& getBrightInterstage() const noexcept { return *brightInterstage; }
    const NormalInterstage& getNormalInterstage() const noexcept { return *normalInterstage; }
    const Tonestack& getTonestack() const noexcept { return *tonestack; }
    const PowerAmp& getPowerAmp() const noexcept { return *powerAmp; }
    const NewtonBypassedCathodeTriodeStage& getNormalInputStage() const noexcept { return *normalInputStage; }
    const NewtonBypassedCathodeTriodeStage& getBrightInputStage() const noexcept { return *brightInputStage; }
    const CathodeFollowerBypassedCathodeInputStage& getCathodeFollowerStage() const noexcept
    {
        return *cathodeFollowerStage;
    }
    const ParametricPushPullPentodeCoupledStages& getPowerStage() const noexcept { return *powerStage; }
    double getOutputGain() const noexcept { return outputGain; }

private:
    void createTubeStages(float rate);
    void createFilterStages(float rate);
    void settleCircuit(double maximumSeconds);
    void storeSettledState();
    void primePowerStage();

    double processShared(double x)
    {
        x = cathodeFollowerStage->processSample(x);
        x = tonestack->processSample(x);
        x = powerAmp->processSample(x);
        return powerStage->processSample(x);
    }
    double processNormal(double x)
    {
        return processShared(normalInterstage->processSample(normalInputStage->processSample(x)));
    }
    double processBright(double x)
    {
        return processShared(brightInterstage->processSample(brightInputStage->processSample(x)));
    }

    // A path (its input stage and "Gain" network, then the shared stages)
    // over a block: stage by stage while the network does not glide and the
    // cascades are steady, the stages overlapping over parts of each chunk.
    template <class Interstage, class Sample>
    void renderPath(const double* in, double* out, int n, NewtonBypassedCathodeTriodeStage& inputStage,
                    Interstage& interstage, Sample&& processSample)
    {
        renderRecoveringStageByStage(
            in, out, n, !interstage.isSmoothing() && tonestack->isSteady() && powerAmp->isSteady(), processSample,
            [this, &inputStage, &interstage](double* x, int count) {
                NoNetwork none;
                NetworkPair tonestackAndPowerAmp{*tonestack, *powerAmp};
                runChainOverlapped(x, count, none, inputStage, interstage, *cathodeFollowerStage, tonestackAndPowerAmp,
                                   *powerStage);
            },
            [this] {
                reset();
                ++recoveries;
            });
    }

    int32_t channel = 0;
    std::unique_ptr<BrightInterstage> brightInterstage;
    std::unique_ptr<NormalInterstage> normalInterstage;
    std::unique_ptr<Tonestack> tonestack;
    std::unique_ptr<PowerAmp> powerAmp;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> normalInputStage;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> brightInputStage;
    std::unique_ptr<CathodeFollowerBypassedCathodeInputStage> cathodeFollowerStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;
    double outputGain = kOutputGain;

    // The state the settling left, which reset returns to.
    CoupledOperatingPoint settledFollowerState{};
    std::vector<double> settledBrightInterstageState;
    std::vector<double> settledNormalInterstageState;
    bool settled = false;
    int64_t settlingIterations = 0;
    int64_t recoveries = 0;
};
} // namespace PyrixLib
