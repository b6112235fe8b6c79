/*
 * Renders blocks through a clean or a lead chain of filters and tube stages, chosen by one channel
 * number. Knob changes reach the networks through a routing table, whichever channel is playing.
 * Both chains pass through the same input filter, input triode, phase inverter and power stage, so
 * these carry their state from one chain to the other. Construction builds the parts, installs the
 * defaults and runs both chains on silence to find the rest state that later resets and recoveries
 * return to.
 */
#include "amps/uberschall/Uberschall.h"
#include "amps/uberschall/UberschallComponents.h"

#include <cmath>
#include <stdexcept>

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/TriodeDefinition.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "circuit/stages/PentodeTables.h"

namespace PyrixLib
{
namespace
{
// Entries follow the Parameter enum. Every control starts at 0.5 except Status at 1 and Channel
// and Lead Shape at 0.
constexpr AmpParameterDefinition kParameters[Uberschall::kParameterCount] = {
    {Uberschall::kStatus, "Status", 1.0f},
    {Uberschall::kChannel, "Channel", 0.0f},
    {Uberschall::kCleanGain, "Clean Gain", 0.5f},
    {Uberschall::kCleanBass, "Clean Bass", 0.5f},
    {Uberschall::kCleanMids, "Clean Mids", 0.5f},
    {Uberschall::kCleanTreble, "Clean Treble", 0.5f},
    {Uberschall::kCleanPresence, "Clean Presence", 0.5f},
    {Uberschall::kCleanVolume, "Clean Volume", 0.5f},
    {Uberschall::kLeadGain, "Lead Gain", 0.5f},
    {Uberschall::kLeadBass, "Lead Bass", 0.5f},
    {Uberschall::kLeadMids, "Lead Mids", 0.5f},
    {Uberschall::kLeadTreble, "Lead Treble", 0.5f},
    {Uberschall::kLeadPresence, "Lead Presence", 0.5f},
    {Uberschall::kLeadVolume, "Lead Volume", 0.5f},
    {Uberschall::kLeadShape, "Lead Shape", 0.0f},
    {Uberschall::kBiasMain, "Bias Main", 0.5f},
    {Uberschall::kBiasPush, "Bias Push", 0.5f},
    {Uberschall::kBiasPull, "Bias Pull", 0.5f},
    {Uberschall::kPentodesType, "Pentodes Type", 0.5f},
};

// The networks in the order the routing table names them.
enum Network : int
{
    // The values must match the order in which setParameter passes the networks to routeToCircuit:
    // kCleanTonestack is 2 and *tonestackClean is the third network there. Reorder both together.
    kCleanInterstage = 0,
    kLeadInterstage,
    kCleanTonestack,
    kLeadTonestack,
    kCleanPowerAmp,
    kLeadPowerAmp
};

// Which knob moves which network control: "Lead Presence" is the power-amp
// presence of both chains, lead first.
constexpr NetworkControlRoute kNetworkRoutes[] = {
    {Uberschall::kCleanGain, kCleanInterstage, UberschallInterstage12Clean::kGainControl},
    {Uberschall::kCleanBass, kCleanInterstage, UberschallInterstage12Clean::kBassControl},
    {Uberschall::kCleanMids, kCleanTonestack, UberschallTonestackClean::kMidsControl},
    {Uberschall::kCleanTreble, kCleanTonestack, UberschallTonestackClean::kTrebleControl},
    {Uberschall::kCleanPresence, kCleanTonestack, UberschallTonestackClean::kPresenceControl},
    {Uberschall::kCleanVolume, kCleanTonestack, UberschallTonestackClean::kVolumeControl},
    {Uberschall::kLeadGain, kLeadInterstage, UberschallInterstage12Lead::kGainControl},
    {Uberschall::kLeadBass, kLeadTonestack, UberschallTonestackLead::kBassControl},
    {Uberschall::kLeadMids, kLeadTonestack, UberschallTonestackLead::kMidsControl},
    {Uberschall::kLeadTreble, kLeadTonestack, UberschallTonestackLead::kTrebleControl},
    {Uberschall::kLeadPresence, kLeadPowerAmp, UberschallLinearizedPowerAmpLead::kPresenceControl},
    {Uberschall::kLeadPresence, kCleanPowerAmp, UberschallLinearizedPowerAmpClean::kPresenceControl},
    {Uberschall::kLeadVolume, kLeadTonestack, UberschallTonestackLead::kVolumeControl},
    {Uberschall::kLeadShape, kLeadTonestack, UberschallTonestackLead::kShapeControl},
};

// A network's coefficients for its source resistance and stored control
// positions.
template <class F>
void computeForStoredControls(F& filter)
{
    // Re-applies each stored position before the computation. The caller must have set
    // sourceResistance already, because the coefficients depend on it as well as on the controls.
    for (int i = 0; i < F::kParameterCount; ++i)
        filter.onParameterChanged(i, filter.getParameter(i));
    filter.computeAnalogCoefficients();
}

// "Channel": the two-position switch; a value that is not a number keeps the
// present channel.
int decodeChannel(float x, int current)
{
    // The test has to come first, since the switch decoder is not given the present channel to
    // fall back on.
    return std::isnan(x) ? current : decodeTwoPositionSwitch(x);
}
} // namespace

Uberschall::Uberschall(float rate) : AudioProcessorLite<double>(rate, kParameterCount)
{
    outputGain = kOutputGain;
    // Tubes come before filters and tonestacks, which read the triodes' output impedances while
    // they are built.
    createTubeStages();
    createFilters();
    createTonestacks();
    channel = 0;
    // Defaults go in once all parts exist, because setParameter dereferences the power stage and
    // every routed network.
    installParameterTable(*this, kParameters);
    // Priming depends on the bias values, so it follows the defaults; settling then runs with
    // those same knob positions.
    primePowerStage();
    settle();
}

Uberschall::~Uberschall() = default;

// Creation order follows the signal: the second triodes take the input triode's output impedance
// as part of their grid resistance, and the third lead triode takes the second's. A refused
// pentode table throws out of the constructor, so no partly built model is ever handed to a
// caller.
void Uberschall::createTubeStages()
{
    namespace components = UberschallComponents;
    const double rate = sampleRate;
    inputTriode = std::make_unique<FullyBypassedCathodeTriodeStage>(&kTriodeKoren, components::inputTriode(), rate);
    leadTriode2 = std::make_unique<FullyBypassedCathodeTriodeStage>(
        &kTriodeKoren, components::leadTriode2(inputTriode->getOutputImpedance()), rate);
    leadTriode3 = std::make_unique<HalfBypassedCathodeTriodeStage>(
        &kTriodeKoren, components::leadTriode3(leadTriode2->getOutputImpedance()), rate);
    leadCathodeFollower = std::make_unique<CathodeFollowerUnbypassedCathodeInputStage>(
        &kTriodeKoren, components::leadCathodeFollower(), rate, true);
    phaseInverter = std::make_unique<CathodyneStage>(&kTriodeKoren, components::phaseInverter(), 1, rate);
    cleanTriode2 = std::make_unique<FullyBypassedCathodeTriodeStage>(
        &kTriodeKoren, components::cleanTriode2(inputTriode->getOutputImpedance()), rate);
    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(components::powerTubes(), 1, -45.0, -1.06,
                                                                          rate, false);
    // Grid-current, screen-current and transfer curves of types 0, 1 and 2.
    if (!PentodeTables::forAmp(PentodeTableAmp::uberschall).install(*powerStage))
        throw std::runtime_error("Uberschall: a pentode table was refused");
}

void Uberschall::createFilters()
{
    // For each network that has its sourceResistance assigned here, the assignment precedes the
    // coefficient computation that uses it.
    const float rate = sampleRate;

    interstage12Clean = std::make_unique<UberschallInterstage12Clean>(rate);
    interstage12Clean->sourceResistance = inputTriode->getOutputImpedance();
    computeForStoredControls(*interstage12Clean);

    // Built as a local so that its resistance and coefficients are complete before wrapping. The
    // move hands ownership to the wrapper and leaves the local pointer empty.
    auto lead12 = std::make_unique<UberschallInterstage12Lead>(rate);
    lead12->sourceResistance = inputTriode->getOutputImpedance();
    computeForStoredControls(*lead12);
    interstage12Lead = wrapFactorisedNetwork<6>(std::move(lead12));

    // The source resistance goes in through the constructor, so no separate assignment or
    // computation follows here.
    interstage23Lead = std::make_unique<UberschallInterstage23Lead>(leadTriode2->getOutputImpedance(), rate);

    interstage34Lead = std::make_unique<UberschallInterstage34Lead>(rate);
    interstage34Lead->sourceResistance = leadTriode3->getOutputImpedance();
    interstage34Lead->computeAnalogCoefficients();

    inputFilter = std::make_unique<UberschallInputFilter>(rate);
    inputFilter->sourceResistance = 5000.0;
    inputFilter->computeAnalogCoefficients();

    auto cleanPower = std::make_unique<UberschallLinearizedPowerAmpClean>(rate);
    cleanPower->sourceResistance = 70000.0;
    computeForStoredControls(*cleanPower);
    powerAmpClean = wrapFactorisedNetwork<7>(std::move(cleanPower));
    // No row of kNetworkRoutes names this control, so the knobs leave it at the middle position
    // set here. The lead power amp's fixed pot is treated the same way.
    powerAmpClean->setParameter(UberschallLinearizedPowerAmpClean::kFixedPotControl, 0.5f);

    auto leadPower = std::make_unique<UberschallLinearizedPowerAmpLead>(rate);
    leadPower->sourceResistance = 70000.0;
    computeForStoredControls(*leadPower);
    powerAmpLead = wrapFactorisedNetwork<7>(std::move(leadPower));
    powerAmpLead->setParameter(UberschallLinearizedPowerAmpLead::kFixedPotControl, 0.5f);
}

void Uberschall::createTonestacks()
{
    const float rate = sampleRate;

    // The lead tonestack receives the follower's impedance in its constructor, whereas the clean
    // one below needs the assign, compute, wrap sequence.
    tonestackLead = wrapFactorisedNetwork<5>(
        std::make_unique<UberschallTonestackLead>(rate, leadCathodeFollower->getOutputImpedance(1)));

    auto clean = std::make_unique<UberschallTonestackClean>(rate);
    clean->sourceResistance = cleanTriode2->getOutputImpedance();
    computeForStoredControls(*clean);
    tonestackClean = wrapFactorisedNetwork<6>(std::move(clean));
}

void Uberschall::primePowerStage()
{
    powerStage->primeOutputFiltersAtRest();
}

void Uberschall::setParameter(int index, float x)
{
    switch (index)
    {
        case kStatus:
            applyStatusParameter(x);
            break;
        case kChannel:
            // Switching clears no state: the chain's own stages resume from where they last
            // stopped, and the shared stages continue from the other chain's signal.
            channel = decodeChannel(x, channel);
            break;
        default:
            // Routing does not look at the channel, so knobs of the silent chain are applied too
            // and are in place when it is selected. Lead Presence matches two rows and moves both
            // power amps.
            routeToCircuit(kNetworkRoutes, index, x, *powerStage, kBiasMain, *interstage12Clean, *interstage12Lead,
                           *tonestackClean, *tonestackLead, *powerAmpClean, *powerAmpLead);
            break;
    }
}

void Uberschall::reset()
{
    // Covers both chains, not just the selected one, so a later channel switch also starts from
    // rest. The channel number and the recovery count are left as they are.
    interstage12Clean->reset();
    interstage12Lead->reset();
    interstage23Lead->reset();
    interstage34Lead->reset();
    inputFilter->reset();
    tonestackLead->reset();
    tonestackClean->reset();
    cleanTriode2->reset();
    inputTriode->reset();
    leadTriode2->reset();
    leadTriode3->reset();
    leadCathodeFollower->reset();
    phaseInverter->reset();
    powerAmpClean->reset();
    powerAmpLead->reset();
    powerStage->reset();
    // At rest for the biases in force now, not those at construction: a
    // reset after a bias change would otherwise start with a step.
    primePowerStage();
}

void Uberschall::prepare(float rate)
{
    // Filters take the rate as float and tube stages as double. Both chains are updated, since
    // either can be selected next.
    const double wide = rate;
    interstage12Clean->setSampleRate(rate);
    interstage12Lead->setSampleRate(rate);
    interstage23Lead->setSampleRate(rate);
    interstage34Lead->setSampleRate(rate);
    inputFilter->setSampleRate(rate);
    tonestackLead->setSampleRate(rate);
    tonestackClean->setSampleRate(rate);
    cleanTriode2->setSampleRate(wide);
    inputTriode->setSampleRate(wide);
    leadTriode2->setSampleRate(wide);
    leadTriode3->setSampleRate(wide);
    leadCathodeFollower->setSampleRate(wide);
    phaseInverter->setSampleRate(wide);
    powerAmpClean->setSampleRate(rate);
    powerAmpLead->setSampleRate(rate);
    powerStage->setSampleRate(wide);
}

double Uberschall::cleanSample(double x)
{
    // Keep this stage order equal to the runChainOverlapped call in renderClean; otherwise the
    // per-sample and block paths would model different circuits.
    x = inputFilter->processSample(x);
    x = inputTriode->processSample(x);
    x = interstage12Clean->processSample(x);
    x = cleanTriode2->processSample(x);
    x = tonestackClean->processSample(x);
    x = phaseInverter->processSample(x);
    x = powerAmpClean->processSample(x);
    return powerStage->processSample(x);
}

double Uberschall::leadSample(double x)
{
    // The same pairing holds with renderLead. This order is also the one settle() runs, so a stage
    // added here takes part in finding the rest state.
    x = inputFilter->processSample(x);
    x = inputTriode->processSample(x);
    x = interstage12Lead->processSample(x);
    x = leadTriode2->processSample(x);
    x = interstage23Lead->processSample(x);
    x = leadTriode3->processSample(x);
    x = interstage34Lead->processSample(x);
    x = leadCathodeFollower->processSample(x);
    x = tonestackLead->processSample(x);
    x = phaseInverter->processSample(x);
    x = powerAmpLead->processSample(x);
    return powerStage->processSample(x);
}

void Uberschall::renderClean(const double* in, double* out, int n)
{
    // The steadiness flag asks the two wrapped networks of this chain; interstage12Clean is a
    // plain filter and is not consulted.
    renderRecoveringStageByStage(
        in, out, n, tonestackClean->isSteady() && powerAmpClean->isSteady(),
        [this](double x) { return cleanSample(x); },
        [this](double* x, int count) {
            runChainOverlapped(x, count, *inputFilter, *inputTriode, *interstage12Clean, *cleanTriode2, *tonestackClean,
                               *phaseInverter, *powerAmpClean, *powerStage);
        },
        [this] { recoverFromRunaway(); });
}

void Uberschall::renderLead(const double* in, double* out, int n)
{
    // Three networks are wrapped in this chain, so all three must be steady for the flag to hold.
    renderRecoveringStageByStage(
        in, out, n, interstage12Lead->isSteady() && tonestackLead->isSteady() && powerAmpLead->isSteady(),
        [this](double x) { return leadSample(x); },
        [this](double* x, int count) {
            runChainOverlapped(x, count, *inputFilter, *inputTriode, *interstage12Lead, *leadTriode2, *interstage23Lead,
                               *leadTriode3, *interstage34Lead, *leadCathodeFollower, *tonestackLead, *phaseInverter,
                               *powerAmpLead, *powerStage);
        },
        [this] { recoverFromRunaway(); });
}

void Uberschall::recoverFromRunaway()
{
    // Both chains are reset although one was running, because the shared stages belong to both.
    reset();
    ++recoveries;
}

// The stages start from operating points solved one by one; chained, their
// small mismatches (about 1e-7 V at the first triode) are amplified by the
// lead chain's gain into a start-up transient. Running both chains on
// silence removes it; the state reached is what reset() restores.
void Uberschall::settle()
{
    // At 44100 Hz the limit is 22050 samples per chain, and the quiet stretch below is 44.1
    // rounded up to 45 samples.
    const long limit = static_cast<long>(std::ceil(static_cast<double>(sampleRate) * kMaximumSettleSeconds));
    // Settled: 1 ms in a row below the level (a passing zero crossing is not).
    const long quiet = static_cast<long>(std::ceil(static_cast<double>(sampleRate) * 0.001));
    for (int chain = 0; chain < 2; ++chain)
    {
        // Counted anew for each chain, so the lead chain has to become quiet by itself after the
        // clean one has.
        long below = 0;
        for (long i = 0; i < limit && below < quiet; ++i)
        {
            const double y = chain == 0 ? cleanSample(0.0) : leadSample(0.0);
            // One louder sample restarts the count. A NaN fails the comparison as well, so such a
            // chain runs to the limit instead of passing as settled.
            below = std::fabs(y) <= kSettledLevel ? below + 1 : 0;
        }
    }
    // Latching must come before reset(), so that the settled state is what the reset restores. The
    // power stage is not latched; reset() primes it for the present biases instead.
    inputTriode->latchState();
    cleanTriode2->latchState();
    leadTriode2->latchState();
    leadTriode3->latchState();
    leadCathodeFollower->latchState();
    phaseInverter->latchState();
    reset();
}

void Uberschall::renderMono(const double* in, double* out, int n)
{
    // An empty block returns before either buffer is touched.
    if (n <= 0)
        return;
    // Read once per block; a value outside the two chains plays the nearest.
    if (channel <= 0)
        renderClean(in, out, n);
    else
        renderLead(in, out, n);
    // Applied after the chain, so kSettledLevel and the recovery check refer to unscaled values. A
    // raw output of 400 becomes 0.3.
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
