#include "amps/bassman/Bassman.h"
#include "amps/bassman/BassmanComponents.h"

#include <array>
#include <cmath>

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "circuit/stages/PentodeTables.h"

namespace PyrixLib
{
namespace
{
// The first stage's output resistance: its plate load in parallel with the
// triode's plate resistance.
double firstStageOutputResistance()
{
    return parallelResistance(100000.0, kTriodePyrix.plateResistance);
}

// Which knob moves which network control; the networks in the order of
// CompactNetwork: the normal and the bright "Gain" network, the tone stack,
// the power amp.
constexpr auto kNetworkRoutes =
    CompactAmpModel::compactNetworkRoutes<BassmanInterstage12Normal, BassmanInterstage12Bright, BassmanTonestack,
                                          BassmanLinearizedPowerAmp>();
} // namespace

Bassman::Bassman(float sampleRate) : Bassman(sampleRate, defaultSettlingIterations(sampleRate))
{}

Bassman::Bassman(float sampleRate, int64_t maximumSettlingIterations) : CompactAmpModel(sampleRate)
{
    createTubeStages(sampleRate);
    createFilterStages(sampleRate);
    tonestack = wrapFactorisedNetwork<3>(
        std::make_unique<BassmanTonestack>(sampleRate, cathodeFollowerStage->getOutputImpedance(1)));

    mode = 0;
    installParameterTable(*this, compactAmpParameters(0.0f, 0.5f));

    settleCircuit(maximumSettlingIterations);
}

Bassman::~Bassman() = default;

void Bassman::createTubeStages(float sampleRate)
{
    inputStage = std::make_unique<NewtonSharedCathodeTriodePair>(&kTriodePyrix, BassmanComponents::inputPair(),
                                                                 static_cast<double>(sampleRate));
    inputStage->setGainCompensation(true);

    const CoupledTriodeComponents coupled = BassmanComponents::cathodeFollowerTriodes(firstStageOutputResistance());
    cathodeFollowerStage =
        std::make_unique<CathodeFollowerUnbypassedCathodeInputStage>(&kTriodeKoren, coupled, sampleRate, true);

    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        PentodeTables::componentsFor(PentodeTableAmp::bassman), 1, -45.0, -1.06, sampleRate, false);
    PentodeTables::forAmp(PentodeTableAmp::bassman).install(*powerStage);
    // The tables arrive after the stage was built: start its output filters at
    // rest for them.
    powerStage->primeOutputFiltersAtRest();
}

void Bassman::createFilterStages(float sampleRate)
{
    const double rs = firstStageOutputResistance();
    normalInterstage = wrapSmoothedNetwork(std::make_unique<BassmanInterstage12Normal>(sampleRate, rs));
    brightInterstage = wrapSmoothedNetwork(std::make_unique<BassmanInterstage12Bright>(sampleRate, rs));
    powerAmp = wrapFactorisedNetwork<5>(std::make_unique<BassmanLinearizedPowerAmp>(sampleRate));
}

void Bassman::settleCircuit(int64_t maximumIterations)
{
    // The first stage's coupling capacitor (1 uF into 1 MOhm) and its cathode
    // capacitor charge over seconds: bring the stage to its DC operating point
    // first. The whole chain then settles from there.
    walkToOperatingPoint(*inputStage, kOperatingPointRate, kOperatingPointSteps);

    runAtSettlingRate(*this, [this, maximumIterations] {
        const SettlingOutcome outcome = settleModelToRest(
            [this] {
                const double xn = inputStage->processSample(0.0);
                const double yn = processTail(normalInterstage->processSample(xn));
                const double xb = inputStage->processSample(0.0);
                const double yb = processTail(brightInterstage->processSample(xb));
                interstageRestInput = xb;
                return std::array<double, 2>{yn, yb};
            },
            maximumIterations, sampleRate);
        settled = outcome.settled;
        settlingIterations = outcome.iterations;

        if (outcome.finite)
        {
            inputStage->storeOperatingPoint();
            cathodeFollowerStage->latchState();
            tonestackRestInput = tonestack->getLastInput();
            powerAmpRestInput = powerAmp->getLastInput();
        }
        else
        {
            // The circuit ran away: start from the blocks' initial states
            // rather than from non-finite ones.
            interstageRestInput = tonestackRestInput = powerAmpRestInput = 0.0;
            reset();
        }
    });

    // The interstage states were those of the quarter-rate coefficients: put
    // them into the steady state at the real rate.
    settleInterstages();
}

void Bassman::settleInterstages()
{
    normalInterstage->getFilter().setSteadyState(interstageRestInput);
    brightInterstage->getFilter().setSteadyState(interstageRestInput);
}

void Bassman::prepare(float rate)
{
    inputStage->setSampleRate(static_cast<double>(rate));
    cathodeFollowerStage->setSampleRate(rate);
    brightInterstage->setSampleRate(rate);
    normalInterstage->setSampleRate(rate);
    powerStage->setSampleRate(rate);
    tonestack->setSampleRate(rate);
    powerAmp->setSampleRate(rate);
}

void Bassman::setParameter(int index, float x)
{
    routeControl(kNetworkRoutes, index, x, *normalInterstage, *brightInterstage, *tonestack, *powerAmp);
}

void Bassman::reset()
{
    inputStage->reset();
    cathodeFollowerStage->reset();
    settleInterstages();
    powerStage->reset();
    powerStage->primeOutputFiltersAtRest();
    tonestack->resetToSteadyState(tonestackRestInput);
    powerAmp->resetToSteadyState(powerAmpRestInput);
}

void Bassman::renderMono(const double* in, double* out, int n)
{
    if (n <= 0)
        return;
    if (mode == 0)
        renderPath(in, out, n, *normalInterstage);
    else
        renderPath(in, out, n, *brightInterstage);
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
