/*
 * Builds the amplifier's stages, brings them to rest on silence, and then renders blocks through
 * one of two paths that share everything after the "Gain" network. The tube stages come first
 * because several networks take their source resistance from them. Settling records the input that
 * the networks see at rest, and reset() returns to those values instead of settling again. Mode 1
 * runs the first triode ahead of the "Gain" network; other modes skip it.
 */
#include "amps/jcm800/Jcm800.h"
#include "amps/jcm800/Jcm800Components.h"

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
// Which knob moves which network control; the networks in the order of
// CompactNetwork: the first stage's and the direct "Gain" network, the tone
// stack, the power amp.
constexpr auto kNetworkRoutes = CompactAmpModel::compactNetworkRoutes<Jcm800Interstage12, Jcm800Interstage12,
                                                                      Jcm800Tonestack, Jcm800LinearizedPowerAmp>();
} // namespace

Jcm800::Jcm800(float sampleRate) : Jcm800(sampleRate, defaultSettlingIterations(sampleRate))
{}

Jcm800::Jcm800(float sampleRate, int64_t maximumSettlingIterations) : CompactAmpModel(sampleRate)
{
    createTubeStages(sampleRate);
    createFilterStages(sampleRate);
    tonestack = wrapFactorisedNetwork<3>(
        std::make_unique<Jcm800Tonestack>(sampleRate, cathodeFollowerStage->getOutputImpedance(1)));

    // Settling runs both paths, so the mode chosen here does not decide which one is brought to
    // rest.
    mode = 1;
    installParameterTable(*this, compactAmpParameters(1.0f, 0.0f));

    settleCircuit(maximumSettlingIterations);
}

Jcm800::~Jcm800() = default;

void Jcm800::createTubeStages(float sampleRate)
{
    inputStage = std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrix, Jcm800Components::inputTriode(),
                                                                    static_cast<double>(sampleRate));
    inputStage->setGainCompensation(true);

    secondStage =
        std::make_unique<UnbypassedCathodeTriodeStage>(&kTriodeKoren, Jcm800Components::secondTriode(), 0, sampleRate);

    const CoupledTriodeComponents coupled = Jcm800Components::cathodeFollowerTriodes();
    cathodeFollowerStage =
        std::make_unique<CathodeFollowerUnbypassedCathodeInputStage>(&kTriodeKoren, coupled, sampleRate, true);

    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        PentodeTables::componentsFor(PentodeTableAmp::jcm800), 0, -45.0, -1.06, sampleRate, false);
    PentodeTables::forAmp(PentodeTableAmp::jcm800).install(*powerStage);
    // The tables arrive after the stage was built: start its output filters at
    // rest for them.
    powerStage->primeOutputFiltersAtRest();
}

void Jcm800::createFilterStages(float sampleRate)
{
    // Jcm800Interstage12 takes the resistance before the sample rate, the reverse of
    // Jcm800Interstage23; both are numbers, so swapped arguments would compile.
    inputStageInterstage =
        wrapSmoothedNetwork(std::make_unique<Jcm800Interstage12>(inputStage->getOutputResistance(), sampleRate));
    // No tube drives this network, so its source resistance is a fixed 5000 ohms.
    directInterstage = wrapSmoothedNetwork(std::make_unique<Jcm800Interstage12>(5000.0, sampleRate));
    // No knob moves this network, so it goes without the smoothing wrapper.
    interstage23 = std::make_unique<Jcm800Interstage23>(sampleRate, secondStage->getOutputImpedance());
    powerAmp = wrapFactorisedNetwork<4>(std::make_unique<Jcm800LinearizedPowerAmp>(sampleRate));
}

void Jcm800::settleCircuit(int64_t maximumIterations)
{
    // Bring the first stage to its DC operating point first; the whole chain
    // then settles from there.
    walkToOperatingPoint(*inputStage, kOperatingPointRate, kOperatingPointSteps);

    runAtSettlingRate(*this, [this, maximumIterations] {
        const SettlingOutcome outcome = settleModelToRest(
            [this] {
                // One step sends a silent sample down each path, so the shared tail advances by
                // two samples. x1 ends up as the first stage's resting output, the rest input of
                // its network.
                const double x1 = inputStage->processSample(0.0);
                const double y1 = processTail(inputStageInterstage->processSample(x1));
                const double y0 = processTail(directInterstage->processSample(0.0));
                interstageRestInput = x1;
                return std::array<double, 2>{y1, y0};
            },
            maximumIterations, sampleRate);
        settled = outcome.settled;
        settlingIterations = outcome.iterations;

        // Only finite values may be recorded: reset() feeds them back into the networks, so a NaN
        // kept here would return with each reset.
        if (outcome.finite)
        {
            inputStage->storeOperatingPoint(true);
            secondStage->latchState();
            cathodeFollowerStage->latchState();
            // The second stage's output is the coupling network's input; processTail last wrote it
            // on the direct path.
            interstage23RestInput = lastSecondStageOutput;
            tonestackRestInput = tonestack->getLastInput();
            powerAmpRestInput = powerAmp->getLastInput();
        }
        else
        {
            // The circuit ran away: start from the blocks' initial states
            // rather than from non-finite ones.
            interstageRestInput = interstage23RestInput = tonestackRestInput = powerAmpRestInput = 0.0;
            // Has to follow the zeroing, since reset() reads the rest inputs, and the settling
            // steps may have left a non-finite value in interstageRestInput.
            reset();
        }
    });

    // The network states were those of the quarter-rate coefficients: put
    // them into the steady state at the real rate.
    settleNetworks();
}

// The steady states depend on the current coefficients, so this has to run after a rate change,
// not before it. The tone stack and the power amp are left to reset().
void Jcm800::settleNetworks()
{
    inputStageInterstage->getFilter().setSteadyState(interstageRestInput);
    // This network is fed by the input itself, which is zero in silence.
    directInterstage->getFilter().setSteadyState(0.0);
    interstage23->setSteadyState(interstage23RestInput);
}

// Passes the rate to both "Gain" networks whatever the mode, so that a later mode change finds
// either one at the right rate.
void Jcm800::prepare(float rate)
{
    inputStage->setSampleRate(static_cast<double>(rate));
    secondStage->setSampleRate(rate);
    cathodeFollowerStage->setSampleRate(rate);
    powerStage->setSampleRate(rate);
    inputStageInterstage->setSampleRate(rate);
    directInterstage->setSampleRate(rate);
    interstage23->setSampleRate(rate);
    tonestack->setSampleRate(rate);
    powerAmp->setSampleRate(rate);
}

void Jcm800::setParameter(int index, float x)
{
    routeControl(kNetworkRoutes, index, x, *inputStageInterstage, *directInterstage, *tonestack, *powerAmp);
}

void Jcm800::reset()
{
    inputStage->reset();
    secondStage->reset();
    cathodeFollowerStage->reset();
    powerStage->reset();
    powerStage->primeOutputFiltersAtRest();
    settleNetworks();
    tonestack->resetToSteadyState(tonestackRestInput);
    powerAmp->resetToSteadyState(powerAmpRestInput);
}

void Jcm800::renderMono(const double* in, double* out, int n)
{
    if (n <= 0)
        return;
    const auto recover = [this] { recoverFromRunaway(); };
    if (mode == 1)
        renderRecoveringStageByStage(
            in, out, n, isSteadyThrough(*inputStageInterstage), [this](double x) { return processWithFirstStage(x); },
            [this](double* x, int count) { processPathChunk(x, count, *inputStage, *inputStageInterstage); }, recover);
    else
        renderRecoveringStageByStage(
            in, out, n, isSteadyThrough(*directInterstage), [this](double x) { return processDirect(x); },
            [this](double* x, int count) {
                // The empty opening also selects, by its type, the branch of processPathChunk that
                // runs the stages in turn.
                NoNetwork none;
                processPathChunk(x, count, none, *directInterstage);
            },
            recover);
    // Applied last and to out alone, so the stages and the runaway recovery work on unscaled
    // samples.
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
