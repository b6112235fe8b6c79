#pragma once

#include <cstdint>
#include <memory>

#include "amps/uberschall/UberschallInputFilter.h"
#include "amps/uberschall/UberschallInterstage12Clean.h"
#include "amps/uberschall/UberschallInterstage12Lead.h"
#include "amps/uberschall/UberschallInterstage23Lead.h"
#include "amps/uberschall/UberschallInterstage34Lead.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpClean.h"
#include "amps/uberschall/UberschallLinearizedPowerAmpLead.h"
#include "amps/uberschall/UberschallTonestackClean.h"
#include "amps/uberschall/UberschallTonestackLead.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/FullyBypassedCathodeTriodeStage.h"
#include "circuit/stages/HalfBypassedCathodeTriodeStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"

namespace PyrixLib
{
// Circuit model of the two-channel high-gain amplifier: a clean and a lead
// chain of tube stages and circuit filters that share the input network, the
// first triode, the split-load phase inverter and the push-pull output stage.
// Only the selected chain runs; the other keeps its state untouched.
//
// Parameters (normalised 0..1): 0 "Status", 1 "Channel", 2 "Clean Gain",
// 3 "Clean Bass", 4 "Clean Mids", 5 "Clean Treble", 6 "Clean Presence",
// 7 "Clean Volume", 8 "Lead Gain", 9 "Lead Bass", 10 "Lead Mids",
// 11 "Lead Treble", 12 "Lead Presence" (the power-amp presence of both
// chains), 13 "Lead Volume", 14 "Lead Shape", 15 "Bias Main", 16 "Bias Push",
// 17 "Bias Pull", 18 "Pentodes Type".
//
// setParameter, reset and prepare must not run while a block is rendered.
class Uberschall : public AudioProcessorLite<double>
{
public:
    enum Parameter : int
    {
        kStatus = 0,
        kChannel,
        kCleanGain,
        kCleanBass,
        kCleanMids,
        kCleanTreble,
        kCleanPresence,
        kCleanVolume,
        kLeadGain,
        kLeadBass,
        kLeadMids,
        kLeadTreble,
        kLeadPresence,
        kLeadVolume,
        kLeadShape,
        kBiasMain,
        kBiasPush,
        kBiasPull,
        kPentodesType,
        kParameterCount
    };
    static constexpr double kOutputGain = 0.00075;
    // Construction runs each chain on silence until its output (before the
    // output gain) is below kSettledLevel, for kMaximumSettleSeconds at most,
    // and makes the state reached the one reset() returns to.
    static constexpr double kSettledLevel = 1e-10;
    static constexpr double kMaximumSettleSeconds = 0.5;

    template <class F, int N>
    using Wrapper = FilterFactorizerWrapper<double, F, N>;

    explicit Uberschall(float sampleRate);
    ~Uberschall() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state (reset()).
    int64_t getRecoveries() const noexcept { return recoveries; }

    // 0 clean, 1 lead; the decoding of "Channel" keeps it to these two.
    int channel = 0;

    std::unique_ptr<UberschallInterstage12Clean> interstage12Clean;
    std::unique_ptr<Wrapper<UberschallInterstage12Lead, 6>> interstage12Lead;
    std::unique_ptr<UberschallInterstage23Lead> interstage23Lead;
    std::unique_ptr<UberschallInterstage34Lead> interstage34Lead;
    std::unique_ptr<UberschallInputFilter> inputFilter;
    std::unique_ptr<Wrapper<UberschallTonestackLead, 5>> tonestackLead;
    std::unique_ptr<Wrapper<UberschallTonestackClean, 6>> tonestackClean;
    std::unique_ptr<Wrapper<UberschallLinearizedPowerAmpClean, 7>> powerAmpClean;
    std::unique_ptr<Wrapper<UberschallLinearizedPowerAmpLead, 7>> powerAmpLead;
    std::unique_ptr<FullyBypassedCathodeTriodeStage> cleanTriode2;
    std::unique_ptr<FullyBypassedCathodeTriodeStage> inputTriode;
    std::unique_ptr<FullyBypassedCathodeTriodeStage> leadTriode2;
    std::unique_ptr<HalfBypassedCathodeTriodeStage> leadTriode3;
    std::unique_ptr<CathodeFollowerUnbypassedCathodeInputStage> leadCathodeFollower;
    std::unique_ptr<CathodyneStage> phaseInverter;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;
    double outputGain = kOutputGain;

private:
    int64_t recoveries = 0;

    void createTubeStages();
    void createFilters();
    void createTonestacks();
    // The output coupling filters of pentode types 0 to 2 at rest for the
    // present bias values.
    void primePowerStage();
    void settle();
    double cleanSample(double x);
    double leadSample(double x);
    void renderClean(const double* in, double* out, int n);
    void renderLead(const double* in, double* out, int n);
    void recoverFromRunaway();
};
} // namespace PyrixLib
