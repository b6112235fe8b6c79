#include "amps/superreverb/SuperReverb.h"
#include "amps/superreverb/SuperReverbComponents.h"

#include "circuit/AmpModelSupport.h"
#include "circuit/CompactAmpModel.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "circuit/stages/PentodeStageComponents.h"
#include "circuit/stages/PentodeTables.h"
#include "circuit/stages/TriodeComponents.h"

#include <array>
#include <cmath>

namespace PyrixLib
{

namespace
{
// Record 3 (the bright switch the amp simulator's "Mode" drives) keeps the
// base's unnamed contents.
constexpr AmpParameterDefinition kNamedParameters[] = {
    {SuperReverb::kStatus, "Status", 1.0f},      {SuperReverb::kBright, "Bright", 0.0f},
    {SuperReverb::kGain, "Gain", 0.5f},          {SuperReverb::kBass, "Bass", 0.5f},
    {SuperReverb::kMids, "Mids", 0.5f},          {SuperReverb::kTreble, "Treble", 0.5f},
    {SuperReverb::kPresence, "Presence", 0.5f},  {SuperReverb::kVolume, "Volume", 0.5f},
    {SuperReverb::kBiasMain, "Bias Main", 0.5f}, {SuperReverb::kBiasPush, "Bias Push", 0.5f},
    {SuperReverb::kBiasPull, "Bias Pull", 0.5f}, {SuperReverb::kPentodesType, "Pentodes Type", 0.5f},
};

// The networks in the order the routing table names them.
enum Network : int
{
    kTonestack = 0,
    kPowerAmp
};

// Which knob moves which network control: "Gain" is the volume pot in the
// tone stack, with the bright switch that the amp simulator's "Mode" drives.
constexpr NetworkControlRoute kNetworkRoutes[] = {
    {SuperReverb::kGain, kTonestack, SuperReverbTonestackNormal::kGainControl},
    {SuperReverb::kBrightSwitch, kTonestack, SuperReverbTonestackNormal::kBrightControl},
    {SuperReverb::kBass, kTonestack, SuperReverbTonestackNormal::kBassControl},
    {SuperReverb::kMids, kTonestack, SuperReverbTonestackNormal::kMidsControl},
    {SuperReverb::kTreble, kTonestack, SuperReverbTonestackNormal::kTrebleControl},
    {SuperReverb::kPresence, kPowerAmp, SuperReverbLinearizedPowerAmpWithPresence::kPresenceControl},
    {SuperReverb::kVolume, kPowerAmp, SuperReverbLinearizedPowerAmpWithPresence::kVolumeControl},
};

constexpr int kInitialPentodeType = 1;
constexpr double kInitialBiasMain = -45.0;
constexpr double kInverterGain = -1.06;
} // namespace

SuperReverb::SuperReverb(float rate, double maximumSettlingSeconds) : AudioProcessorLite<double>(rate, kParameterCount)
{
    outputGain = kOutputGain;
    createTubeStages(rate);
    createFilterStages(rate);

    mode = 0;
    installParameterTable(*this, kNamedParameters);

    settle(maximumSettlingSeconds);
}

SuperReverb::~SuperReverb() = default;

void SuperReverb::createTubeStages(float rate)
{
    namespace components = SuperReverbComponents;
    const double fs = static_cast<double>(rate);
    inputStage = std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrix, components::inputTriode(), fs);
    inputStage->setGainCompensation(true);
    secondStage =
        std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrixNoCapacitance, components::secondTriode(), fs);
    secondStage->setGainCompensation(true);
    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(components::powerTubes(), kInitialPentodeType,
                                                                          kInitialBiasMain, kInverterGain, fs, false);
    PentodeTables::forAmp(PentodeTableAmp::superReverb).install(*powerStage);
}

void SuperReverb::createFilterStages(float rate)
{
    powerAmp = wrapFactorisedNetwork<4>(
        std::make_unique<SuperReverbLinearizedPowerAmpWithPresence>(rate, secondStage->getOutputResistance()));
    tonestack =
        wrapFactorisedNetwork<6>(std::make_unique<SuperReverbTonestackNormal>(rate, inputStage->getOutputResistance()));
}

void SuperReverb::settle(double maximumSeconds)
{
    bool finite = true;
    runAtSettlingRate(*this, [this, maximumSeconds, &finite] {
        // Until the output has stayed within kSettledLevel of 0 for the hold
        // time: a transient passing through 0 is not at rest.
        const SettlingOutcome outcome =
            settleModelToRest([this] { return std::array<double, 1>{processPath(0.0)}; },
                              settlingIterationBound(maximumSeconds, sampleRate), sampleRate);
        settled = outcome.settled;
        finite = outcome.finite;
        settlingSamples = static_cast<long>(outcome.iterations);
        if (finite)
        {
            // Settled, or still finite at the bound: the present node voltages
            // are the best operating point there is.
            inputStage->storeOperatingPoint(true);
            secondStage->storeOperatingPoint(true);
        }
    });
    if (!finite)
    {
        // A circuit that ran away starts from the stages' initial guesses
        // rather than from non-finite voltages.
        inputStage->reset();
        secondStage->reset();
        tonestack->reset();
        powerAmp->reset();
    }
    // The power stage's output coupling filters at rest for the present bias,
    // so neither the start nor a reset makes a step.
    powerStage->primeOutputFiltersAtRest();
}

void SuperReverb::prepare(float rate)
{
    const double fs = static_cast<double>(rate);
    inputStage->setSampleRate(fs);
    secondStage->setSampleRate(fs);
    powerStage->setSampleRate(fs);
    tonestack->setSampleRate(rate);
    powerAmp->setSampleRate(rate);
}

void SuperReverb::setParameter(int index, float x)
{
    switch (index)
    {
        case kStatus:
            applyStatusParameter(x);
            break;
        case kBright:
        {
            // trunc(x) with values from 1 on shifted down by one: 0 for [0, 2).
            // Kept in single precision; a NaN leaves the mode at 0.
            float c = std::trunc(x);
            if (c >= 1.0f)
                c -= 1.0f;
            if (c == 0.0f || !(c == c))
                mode = 0;
            else
                mode = (c > 0.0f) ? ((c < 1e9f) ? static_cast<int32_t>(c) : 1000000000)
                                  : ((c > -1e9f) ? static_cast<int32_t>(c) : -1000000000);
            break;
        }
        default:
            routeToCircuit(kNetworkRoutes, index, x, *powerStage, kBiasMain, *tonestack, *powerAmp);
            break;
    }
}

void SuperReverb::reset()
{
    inputStage->reset();
    secondStage->reset();
    powerStage->reset();
    tonestack->reset();
    powerAmp->reset();
    powerStage->primeOutputFiltersAtRest();
}

void SuperReverb::renderMono(const double* in, double* out, int n)
{
    // The model has one path: a "Bright" value that decodes to another mode
    // (2 and above) still renders it rather than leaving the buffer unwritten.
    renderRecoveringStageByStage(
        in, out, n, tonestack->isSteady() && powerAmp->isSteady(), [this](double x) { return processPath(x); },
        [this](double* x, int count) {
            NoNetwork none;
            runChainOverlapped(x, count, none, *inputStage, *tonestack, *secondStage, *powerAmp, *powerStage);
        },
        [this] {
            reset();
            ++recoveries;
        });
    scaleVector(outputGain, out, n);
}

} // namespace PyrixLib
