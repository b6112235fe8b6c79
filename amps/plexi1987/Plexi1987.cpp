#include "amps/plexi1987/Plexi1987.h"
#include "amps/plexi1987/Plexi1987Components.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "circuit/stages/PentodeTables.h"

namespace PyrixLib
{
namespace
{
constexpr AmpParameterDefinition kParameters[Plexi1987::kParameterCount] = {
    {Plexi1987::kStatus, "Status", 1.0f},      {Plexi1987::kChannel, "Channel", 0.0f},
    {Plexi1987::kGain, "Gain", 0.5f},          {Plexi1987::kBass, "Bass", 0.5f},
    {Plexi1987::kMids, "Mids", 0.5f},          {Plexi1987::kTreble, "Treble", 0.5f},
    {Plexi1987::kPresence, "Presence", 0.5f},  {Plexi1987::kVolume, "Volume", 0.5f},
    {Plexi1987::kBiasMain, "Bias Main", 0.5f}, {Plexi1987::kBiasPush, "Bias Push", 0.5f},
    {Plexi1987::kBiasPull, "Bias Pull", 0.5f}, {Plexi1987::kPentodesType, "Pentodes Type", 0.0f},
};

constexpr int kInitialPentodeType = 0;
constexpr double kInitialBiasMain = -45.0;
constexpr double kInverterGain = -1.06;
constexpr double kPowerAmpSourceResistance = 50000.0;
// The networks in the order the routing table names them.
enum Network : int
{
    kNormalInterstage = 0,
    kBrightInterstage,
    kTonestack,
    kPowerAmp
};

// Which knob moves which network control: "Gain" both paths' networks, the
// volume pot in the tone stack, "Presence" the power amp's only control.
constexpr NetworkControlRoute kNetworkRoutes[] = {
    {Plexi1987::kGain, kNormalInterstage, Plexi1987Interstage12Normal::kGainControl},
    {Plexi1987::kGain, kBrightInterstage, Plexi1987Interstage12Bright::kGainControl},
    {Plexi1987::kBass, kTonestack, Plexi1987Tonestack::kBassControl},
    {Plexi1987::kMids, kTonestack, Plexi1987Tonestack::kMidsControl},
    {Plexi1987::kTreble, kTonestack, Plexi1987Tonestack::kTrebleControl},
    {Plexi1987::kVolume, kTonestack, Plexi1987Tonestack::kVolumeControl},
    {Plexi1987::kPresence, kPowerAmp, Plexi1987LinearizedPowerAmp::kPresenceControl},
};
} // namespace

Plexi1987::Plexi1987(float rate, double maximumSettlingSeconds) : AudioProcessorLite<double>(rate, kParameterCount)
{
    outputGain = kOutputGain;
    createTubeStages(rate);
    createFilterStages(rate);

    channel = 0;
    installParameterTable(*this, kParameters);

    settleCircuit(maximumSettlingSeconds);
}

Plexi1987::~Plexi1987() = default;

void Plexi1987::createTubeStages(float rate)
{
    namespace components = Plexi1987Components;
    const double fs = static_cast<double>(rate);
    normalInputStage =
        std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrix, components::inputTriode(820.0, 3.2e-4), fs);
    normalInputStage->setGainCompensation(true);
    brightInputStage =
        std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrix, components::inputTriode(2700.0, 6.8e-7), fs);
    brightInputStage->setGainCompensation(true);
    cathodeFollowerStage = std::make_unique<CathodeFollowerBypassedCathodeInputStage>(
        &kTriodeKoren, components::cathodeFollowerTriodes(), fs);
    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(components::powerTubes(), kInitialPentodeType,
                                                                          kInitialBiasMain, kInverterGain, fs, false);
    PentodeTables::forAmp(PentodeTableAmp::plexi1987).install(*powerStage);
}

void Plexi1987::createFilterStages(float rate)
{
    brightInterstage = wrapSmoothedNetwork(
        std::make_unique<Plexi1987Interstage12Bright>(rate, brightInputStage->getOutputResistance()));
    normalInterstage = wrapSmoothedNetwork(
        std::make_unique<Plexi1987Interstage12Normal>(rate, normalInputStage->getOutputResistance()));
    powerAmp = wrapFactorisedNetwork<4>(std::make_unique<Plexi1987LinearizedPowerAmp>(rate, kPowerAmpSourceResistance));
    tonestack = wrapFactorisedNetwork<4>(
        std::make_unique<Plexi1987Tonestack>(rate, cathodeFollowerStage->getOutputImpedance(1)));
}

// Runs both paths on silence at a quarter of the rate until both outputs have
// stayed within kSettledLevel of 0 V for kSettlingHoldSeconds in a row (a NaN
// also stops it), so that the capacitors have charged to their operating
// points before the first real sample; a transient passing through 0 does
// not count as rest. The
// loop is bounded: a circuit that does not get there is reported by
// hasSettled() and starts from where the settling left it, or, when that is
// not finite, from the stages' initial state.
void Plexi1987::settleCircuit(double maximumSeconds)
{
    bool finite = true;
    runAtSettlingRate(*this, [this, maximumSeconds, &finite] {
        const SettlingOutcome outcome = settleModelToRest(
            [this] {
                const double yNormal = processNormal(0.0);
                const double yBright = processBright(0.0);
                return std::array<double, 2>{yNormal, yBright};
            },
            settlingIterationBound(maximumSeconds, sampleRate), sampleRate);
        settled = outcome.settled;
        settlingIterations = outcome.iterations;
        finite = outcome.finite;
        normalInputStage->storeOperatingPoint(true);
        brightInputStage->storeOperatingPoint(true);
    });
    if (!finite)
    {
        normalInputStage->reset();
        brightInputStage->reset();
        cathodeFollowerStage->reset();
        brightInterstage->reset();
        normalInterstage->reset();
        tonestack->reset();
        powerAmp->reset();
    }
    storeSettledState();
    primePowerStage();
}

void Plexi1987::storeSettledState()
{
    settledFollowerState = *cathodeFollowerStage->getState();
    cathodeFollowerStage->latchState();
    settledBrightInterstageState = brightInterstage->getFilter().structure.state;
    settledNormalInterstageState = normalInterstage->getFilter().structure.state;
}

// The power stage's output coupling filters at rest for the present bias, so
// neither the first block nor a reset starts with a step.
void Plexi1987::primePowerStage()
{
    powerStage->primeOutputFiltersAtRest();
}

void Plexi1987::prepare(float rate)
{
    const double fs = static_cast<double>(rate);
    brightInputStage->setSampleRate(fs);
    normalInputStage->setSampleRate(fs);
    cathodeFollowerStage->setSampleRate(fs);
    powerStage->setSampleRate(fs);
    brightInterstage->setSampleRate(rate);
    normalInterstage->setSampleRate(rate);
    tonestack->setSampleRate(rate);
    powerAmp->setSampleRate(rate);
}

void Plexi1987::setParameter(int index, float x)
{
    switch (index)
    {
        case kStatus:
            applyStatusParameter(x);
            break;
        case kChannel:
            // trunc(2x), 2 folded onto 1. Values outside 0..1 (and NaN) select
            // the nearest path instead of none.
            channel = (x >= 0.5f) ? 1 : 0;
            break;
        default:
            routeToCircuit(kNetworkRoutes, index, x, *powerStage, kBiasMain, *normalInterstage, *brightInterstage,
                           *tonestack, *powerAmp);
            break;
    }
}

// Every block back to the state the settling left it in: the input stages to
// their stored operating points, the cathode follower to its settled state,
// the interstage filters to their settled histories, the cascades cleared
// (their input is at rest there) and the power stage to its rest at the
// present bias. Parameters, channel and smoothing targets stay.
void Plexi1987::reset()
{
    brightInputStage->reset();
    normalInputStage->reset();
    cathodeFollowerStage->reset();
    *cathodeFollowerStage->getState() = settledFollowerState;
    powerStage->reset();
    primePowerStage();
    brightInterstage->reset();
    brightInterstage->getFilter().structure.state = settledBrightInterstageState;
    normalInterstage->reset();
    normalInterstage->getFilter().structure.state = settledNormalInterstageState;
    tonestack->reset();
    powerAmp->reset();
}

void Plexi1987::renderMono(const double* in, double* out, int n)
{
    if (channel == 1)
        renderPath(in, out, n, *brightInputStage, *brightInterstage, [this](double x) { return processBright(x); });
    else
        renderPath(in, out, n, *normalInputStage, *normalInterstage, [this](double x) { return processNormal(x); });
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
