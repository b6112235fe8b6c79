#include "amps/jcm800/Jcm800.h"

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
float defaultValue(int index)
{
    if (index == 0 || index == 1)
        return 1.0f;
    if (index == 11)
        return 0.0f;
    return 0.5f;
}
} // namespace

Jcm800::Jcm800(float sampleRate)
    : Jcm800(sampleRate, static_cast<int64_t>(kMaximumSettlingSeconds * sampleRate * 0.25))
{
}

Jcm800::Jcm800(float sampleRate, int64_t maximumSettlingIterations)
    : AudioProcessorLite<double>(sampleRate, kParameterCount)
{
    outputGain = 5e-4;
    createTubeStages(sampleRate);
    createFilterStages(sampleRate);
    tonestack = std::make_unique<FilterFactorizerWrapper<double, Jcm800Tonestack, 3>>(
        std::make_unique<Jcm800Tonestack>(sampleRate, cathodeFollowerStage->getOutputImpedance(1)), 1, 0, 0, 1, 1000.0,
        false);

    mode = 1;
    for (int i = 0; i < kParameterCount; ++i)
        parameters[i] = {i, kCompactAmpParameterNames[i], defaultValue(i), defaultValue(i)};
    for (int i = 0; i < kParameterCount; ++i)
        setParameter(i, parameters[i].value);

    settleCircuit(maximumSettlingIterations);
}

Jcm800::~Jcm800() = default;

void Jcm800::createTubeStages(float sampleRate)
{
    TriodeComponents input;
    input.supplyVoltage = 334.0;
    input.gridResistance = 68000.0;
    input.plateLoadResistance = 100000.0;
    input.cathodeResistance = 2700.0;
    input.plateOutputLoad = 1470000.0;
    input.cathodeOutputLoad = 1e12;
    input.couplingCapacitance = 2.2e-8;
    input.cathodeBypassCapacitance = 6.8e-7;
    inputStage =
        std::make_unique<NewtonBypassedCathodeTriodeStage>(&kTriodePyrix, input, static_cast<double>(sampleRate));
    inputStage->setGainCompensation(true);

    TriodeComponents second;
    second.supplyVoltage = 334.0;
    second.gridResistance = 235000.0;
    second.plateLoadResistance = 100000.0;
    second.cathodeResistance = 10000.0;
    second.plateOutputLoad = 940000.0;
    second.cathodeOutputLoad = 1e12;
    second.couplingCapacitance = 2.2e-8;
    secondStage = std::make_unique<UnbypassedCathodeTriodeStage>(&kTriodeKoren, second, 0, sampleRate);

    CoupledTriodeComponents coupled;
    TriodeComponents& gain = coupled.gainTriode;
    gain.supplyVoltage = 348.0;
    gain.gridResistance = 235000.0;
    gain.plateLoadResistance = 100000.0;
    gain.cathodeResistance = 820.0;
    gain.plateOutputLoad = 10000000.0;
    gain.cathodeOutputLoad = 1e12;
    TriodeComponents& follower = coupled.cathodeFollower;
    follower.supplyVoltage = 348.0;
    follower.gridResistance = 100000.0;
    follower.plateLoadResistance = 0.0;
    follower.cathodeResistance = 100000.0;
    follower.plateOutputLoad = 1e12;
    follower.cathodeOutputLoad = 50000.0;
    follower.cathodeBypassCapacitance = 1e-5;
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
    inputStageInterstage = std::make_unique<FilterParameterChangeSmoother<double, Jcm800Interstage12>>(
        std::make_unique<Jcm800Interstage12>(inputStage->getOutputResistance(), sampleRate), 0.001f, 0.01f);
    directInterstage = std::make_unique<FilterParameterChangeSmoother<double, Jcm800Interstage12>>(
        std::make_unique<Jcm800Interstage12>(5000.0, sampleRate), 0.001f, 0.01f);
    interstage23 = std::make_unique<Jcm800Interstage23>(sampleRate, secondStage->getOutputImpedance());
    powerAmp = std::make_unique<FilterFactorizerWrapper<double, Jcm800LinearizedPowerAmp, 4>>(
        std::make_unique<Jcm800LinearizedPowerAmp>(sampleRate), 1, 0, 0, 1, 1000.0, false);
}

void Jcm800::settleCircuit(int64_t maximumIterations)
{
    const float rate = sampleRate;

    // Bring the first stage to its DC operating point first, with steps of
    // the order of its coupling and cathode time constants; the whole chain
    // then settles from there.
    inputStage->setSampleRate(kOperatingPointRate);
    for (int i = 0; i < kOperatingPointSteps; ++i)
        inputStage->processSample(0.0);

    sampleRate = rate * 0.25f;
    prepare(rate * 0.25f);

    const SettlingOutcome outcome = settleToRest(
        [this] {
            const double x1 = inputStage->processSample(0.0);
            const double y1 = processTail(inputStageInterstage->processSample(x1));
            const double y0 = processTail(directInterstage->processSample(0.0));
            interstageRestInput = x1;
            return std::array<double, 2>{y1, y0};
        },
        maximumIterations, static_cast<int64_t>(std::ceil(kSettlingHoldSeconds * sampleRate)), kSettledLevel);
    settled = outcome.settled;
    settlingIterations = outcome.iterations;

    if (outcome.finite)
    {
        inputStage->storeOperatingPoint(true);
        secondStage->latchState();
        cathodeFollowerStage->latchState();
        interstage23RestInput = lastSecondStageOutput;
        tonestackRestInput = tonestack->getLastInput();
        powerAmpRestInput = powerAmp->getLastInput();
    }
    else
    {
        // The circuit ran away: start from the blocks' initial states rather
        // than from non-finite ones.
        interstageRestInput = interstage23RestInput = tonestackRestInput = powerAmpRestInput = 0.0;
        reset();
    }

    sampleRate = rate;
    prepare(rate);
    // The network states were those of the quarter-rate coefficients: put
    // them into the steady state at the real rate.
    settleNetworks();
}

void Jcm800::settleNetworks()
{
    inputStageInterstage->getFilter().setSteadyState(interstageRestInput);
    directInterstage->getFilter().setSteadyState(0.0);
    interstage23->setSteadyState(interstage23RestInput);
}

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
    switch (index)
    {
        case 0:
            applyStatusParameter(x);
            break;
        case 1:
            mode = decodeTwoPositionSwitch(x);
            break;
        case 2:
            inputStageInterstage->setTargetParameter(0, x);
            directInterstage->setTargetParameter(0, x);
            break;
        case 3:
            tonestack->setParameter(0, x);
            break;
        case 4:
            tonestack->setParameter(1, x);
            break;
        case 5:
            tonestack->setParameter(2, x);
            break;
        case 6:
            powerAmp->setParameter(1, x);
            break;
        case 7:
            powerAmp->setParameter(0, x);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            applyPowerStageControl(*powerStage, index - 8, x);
            break;
        default:
            break;
    }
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
    if (mode == 1)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processWithFirstStage(in[i]);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            out[i] = processDirect(in[i]);
    }
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
