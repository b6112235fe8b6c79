/*
 * Carries parameter values and metadata from the application into the processors of the signal
 * chain. A parameter change is clamped and looked up in the binders in turn; an index that none of
 * them holds falls through to a switch. Delay and reverb each exist three times, a pair before the
 * amplifier and one instance after it, and an atomic record of on and position for each effect
 * decides which side runs. Metadata takes its own path: validateProgramMetadata judges a value,
 * while applyProgramMetadata and applySessionMetadata put it into effect.
 */
#include "app/ParameterDispatch.h"

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/chain/SignalChain.h"
#include "framework/ProcessingState.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
float clampUnit(float value)
{
    // The finite test comes first because std::clamp hands a NaN back unchanged. Infinities become
    // 0 as well, not the nearer bound.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// The amplifier model of an "Amp Model" value: (int)(v x 6), 6 folded to 5.
int ampModelIndexFor(float value)
{
    // The cast truncates, so models 0 to 5 each own a band one sixth wide: 0.5 gives 3.0 and model
    // 3, 0.99 gives 5.94 and model 5.
    const int index = static_cast<int>(value * 6.0f);
    return std::clamp(index, 0, 5);
}

const Pyrix::String& cabinetName(int modelIndex)
{
    // Made before audio runs, so that no thread builds these texts later.
    static const Pyrix::String names[6] = {"Cab 1", "Cab 2", "Cab 3", "Cab 4", "Cab 5", "Cab 6"};
    // The clamp keeps any model number inside the array. The returned reference stays valid until
    // static destruction at exit, so callers need no copy.
    return names[std::clamp(modelIndex, 0, 5)];
}

// The cabinet simulator's own metadata keys, as texts made once.
const Pyrix::String& cabInternalCabinetKey()
{
    static const Pyrix::String key(CabSimulator::internalCabinetKey);
    return key;
}
const Pyrix::String& cabInternalCabinet2Key()
{
    static const Pyrix::String key(CabSimulator::internalCabinet2Key);
    return key;
}
const Pyrix::String& cabIrPathKey()
{
    static const Pyrix::String key(CabSimulator::irPathKey);
    return key;
}
const Pyrix::String& cabIrPath2Key()
{
    static const Pyrix::String key(CabSimulator::irPath2Key);
    return key;
}

constexpr int cabModelTarget = CabSimulator::cabModelParameter;
constexpr int cab2ModelTarget = CabSimulator::cab2ModelParameter;

Pyrix::Result ok()
{
    return Pyrix::Result(true, "OK");
}

Pyrix::Result failure(const char* message)
{
    return Pyrix::Result(false, message);
}
}

ParameterDispatch::ParameterDispatch(Pyrix::juce_ext::AudioApplication& application_, SignalChain& chain_)
    : application(application_), chain(chain_)
{
    // The texts the dispatch and the audio thread compare with exist before
    // any of them runs.
    cabinetName(0);
    // One call is enough for each text: a function-local static is built on first entry, and
    // cabinetName(0) above builds all six names at once.
    cabInternalCabinetKey();
    cabInternalCabinet2Key();
    cabIrPathKey();
    cabIrPath2Key();
}

double ParameterDispatch::clampNumber(const Pyrix::Variant& value, double low, double high)
{
    // Anything that is not a number counts as the low bound, and so do NaN and both infinities.
    // With the tempo range 2 to 960, 1000 gives 960, while a text or positive infinity gives 2.
    const double number =
        value.isNumber() ? (value.isInt() ? static_cast<double>(value.getInt()) : value.getDouble()) : low;
    return std::isfinite(number) ? std::clamp(number, low, high) : low;
}

// ---- Parameter changes ----------------------------------------------------------------------

int ParameterDispatch::applyParameterChange(int index, float rawValue)
{
    // The result is -1 on every path but one: a new Amp Model while the cabinets are locked
    // returns the model number 0 to 5, in the form selectLockedCabinets takes.
    const float value = clampUnit(rawValue);

    if (tunerBinder.hasSourceIndex(index))
        return -1;

    if (delayBinder.hasSourceIndex(index))
    {
        if (index == HostParameters::delayStatus)
        {
            // Switching on must not use the broadcast below, which would start all three instances
            // at once. applyEffectStatus turns on only the side that the position selects.
            if (value >= 0.5f)
            {
                applyEffectStatus(index);
                return -1;
            }
            // The record is cleared on switching off; otherwise the next switch-on would find the
            // effect already on and return without doing anything. The value itself then goes to
            // all three instances.
            delaySwitch.on.store(false, std::memory_order_release);
        }
        // Settings go to the idle side too, so the delay sounds the same after its position
        // changes.
        const int target = delayBinder.getTargetIndex(index);
        for (int channel : {0, 1})
            chain.getPreDelay(channel).setParameter(target, value);
        chain.getPostDelay().setParameter(target, value);
        return -1;
    }

    if (reverbBinder.hasSourceIndex(index))
    {
        if (index == HostParameters::reverbStatus)
        {
            // Same scheme as the delay: on takes the route through the record, off is recorded and
            // sent to all three instances.
            if (value >= 0.5f)
            {
                applyEffectStatus(index);
                return -1;
            }
            reverbSwitch.on.store(false, std::memory_order_release);
        }
        const int target = reverbBinder.getTargetIndex(index);
        for (int channel : {0, 1})
            chain.getPreReverb(channel).setParameter(target, value);
        chain.getPostReverb().setParameter(target, value);
        return -1;
    }

    if (ampBinder.hasSourceIndex(index))
    {
        // The binder covers the whole amp simulator range, so this index has to be caught before
        // the forwarding below.
        if (index == HostParameters::odModel)
            return -1;
        const int target = ampBinder.getTargetIndex(index);
        chain.getAmpSimulator(0).setParameter(target, value);
        chain.getAmpSimulator(1).setParameter(target, value);
        // Both simulators already have the new model at this point. The cabinets are not touched
        // here; the caller learns from the result that they have to follow.
        if (index == HostParameters::ampModel && isAmpCabinetLocked())
            return ampModelIndexFor(value);
        return -1;
    }

    // The bound indexes are 68, 69 and 72 to 91. Routing (70) and Output Level (71) lie in the gap
    // and go on to the switch.
    if (cabBinder.hasSourceIndex(index))
    {
        chain.getCabSimulator().setParameter(cabBinder.getTargetIndex(index), value);
        return -1;
    }

    switch (index)
    {
        case HostParameters::noiseGateThreshold:
            for (int channel : {0, 1})
            {
                Pyrix::NoiseGate& gate = chain.getNoiseGate(channel);
                gate.setParameter(Pyrix::NoiseGate::thresholdParameter, value);
                // The threshold also works the gate's switch: 0 turns both gates off and any value
                // above 0 turns them on.
                gate.setParameter(Pyrix::NoiseGate::statusParameter, value > 0.0f ? 1.0f : 0.0f);
            }
            break;
        case HostParameters::stompsStatus:
            applyStompsStatus(value);
            break;
        case HostParameters::delayPosition:
        case HostParameters::reverbPosition:
            applyEffectPosition(index, value);
            break;
        case HostParameters::outputLevel:
            // Doubling maps 0..1 to a gain of 0..2, so 0.5 is unity.
            chain.setOutputGain(value + value);
            break;
        // An index without a case changes nothing here. Routing is one: its mode is set from the
        // metadata texts instead.
        default:
            break;
    }
    return -1;
}

void ParameterDispatch::setInitialEffectPositions(float delayPosition, float reverbPosition) noexcept
{
    // Only the record is written, no processor is told. The next switch-on reads it to choose the
    // side, so the positions have to be set before the first status is applied.
    delaySwitch.after.store(delayPosition >= 0.5f, std::memory_order_release);
    reverbSwitch.after.store(reverbPosition >= 0.5f, std::memory_order_release);
}

ParameterDispatch::EffectSwitch& ParameterDispatch::effectSwitch(int index) noexcept
{
    // Every index other than the two delay ones selects the reverb, so pass only a status or
    // position index of these two effects.
    const bool delay = index == HostParameters::delayStatus || index == HostParameters::delayPosition;
    return delay ? delaySwitch : reverbSwitch;
}

void ParameterDispatch::applyEffectStatus(int index)
{
    // Switching on: nothing when already on; otherwise the position chooses
    // the pre-amp pair or the post-amp instance, and the three are cleared.
    // Both are the dispatch's own record of what it applied, not the stored
    // values: a program stores its values before they are applied.
    const bool delay = index == HostParameters::delayStatus;
    EffectSwitch& effect = effectSwitch(index);
    // The exchange tests and sets in one step. If two threads switch on together, only one
    // continues, and a repeated on value such as 0.7 followed by 1.0 does not clear a sounding
    // tail.
    if (effect.on.exchange(true, std::memory_order_acq_rel))
        return;
    const bool after = effect.after.load(std::memory_order_acquire);
    // Exactly one of the two values is 1, so the pair and the post-amp instance are never both
    // switched on here.
    const float before = after ? 0.0f : 1.0f;
    const float afterAmp = after ? 1.0f : 0.0f;
    if (delay)
    {
        chain.getPreDelay(0).setParameter(SignalChain::Delay::statusParameter, before);
        chain.getPreDelay(1).setParameter(SignalChain::Delay::statusParameter, before);
        chain.getPostDelay().setParameter(SignalChain::Delay::statusParameter, afterAmp);
        // A delay takes its clear at its next block.
        chain.getPreDelay(0).reset();
        chain.getPreDelay(1).reset();
        chain.getPostDelay().reset();
    }
    else
    {
        chain.getPreReverb(0).setParameter(Pyrix::LongPlateReverb::statusParameter, before);
        chain.getPreReverb(1).setParameter(Pyrix::LongPlateReverb::statusParameter, before);
        chain.getPostReverb().setParameter(Pyrix::LongPlateReverb::statusParameter, afterAmp);
        chain.requestReverbReset();
    }
}

void ParameterDispatch::applyEffectPosition(int index, float value)
{
    const bool delay = index == HostParameters::delayPosition;
    EffectSwitch& effect = effectSwitch(index);
    // The position is kept even while the effect is off, so that a later switch-on starts the
    // right side.
    effect.after.store(value >= 0.5f, std::memory_order_release);
    const bool on = effect.on.load(std::memory_order_acquire);
    // With the effect off, both sides are bypassed. With it on, a value of 0.5 already counts as
    // after the amplifier: the pair is bypassed and the post-amp instance becomes active. This
    // path works on the processing state and leaves the status parameters alone.
    const std::int32_t before = value < 0.5f && on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    const std::int32_t after = value >= 0.5f && on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    if (delay)
    {
        chain.getPreDelay(0).setProcessingState(before);
        chain.getPreDelay(1).setProcessingState(before);
        chain.getPostDelay().setProcessingState(after);
    }
    else
    {
        chain.getPreReverb(0).setProcessingState(before);
        chain.getPreReverb(1).setProcessingState(before);
        chain.getPostReverb().setProcessingState(after);
    }
}

void ParameterDispatch::applyStompsStatus(float value)
{
    // The master state goes to all instances whatever their position, and the on and position
    // records are not changed, so each effect's own switch survives the stomps being turned off
    // and on again.
    const bool on = value >= 0.5f;
    const std::int32_t state = on ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed;
    for (SignalChain::Delay* delay : {&chain.getPreDelay(0), &chain.getPreDelay(1), &chain.getPostDelay()})
        delay->setMasterState(state, true);
    for (Pyrix::LongPlateReverb* reverb : {&chain.getPreReverb(0), &chain.getPreReverb(1), &chain.getPostReverb()})
        reverb->setMasterState(state, true);
    chain.getAmpSimulator(0).setOverdriveSlotEnabled(on);
    chain.getAmpSimulator(1).setOverdriveSlotEnabled(on);
}

void ParameterDispatch::selectLockedCabinets(int modelIndex)
{
    // The cabinet simulator renders the new responses into its idle cores
    // and fades them in at a block start: the audio goes on meanwhile, so
    // nothing here suspends the processor (a suspended processor lets the
    // host pass the dry input, and waiting for the callback lock here, under
    // a parameter's listener lock, deadlocks with a MIDI-bound parameter
    // changing on the audio thread).
    CabSimulatorStage& cabSimulator = chain.getCabSimulator();
    const Pyrix::String& name = cabinetName(modelIndex);
    // Both cabinets get the same name, for example "Cab 3" for model 2. This writes straight to
    // the simulator and leaves the program metadata and the host parameters as they are, unlike
    // the lock branch in applyProgramMetadata.
    cabSimulator.setMetadata(cabInternalCabinetKey(), Pyrix::Variant(name));
    cabSimulator.setMetadata(cabInternalCabinet2Key(), Pyrix::Variant(name));
    cabSimulator.setParameter(cabModelTarget, 0.0f);
    cabSimulator.setParameter(cab2ModelTarget, 0.0f);
}

// ---- Program metadata -----------------------------------------------------------------------

Pyrix::Result ParameterDispatch::validateProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    CabSimulatorStage& cabSimulator = chain.getCabSimulator();
    Pyrix::Result result = ok();
    // Any stored lock value that is not null blocks a routing change, even a false. Only null
    // means unlocked.
    if (key == routing)
        return application.getSessionMetadata(routingLocked).isNull() ? ok() : failure("Routing Locked");
    if (key == internalCabinet)
    {
        // Null is let through with the texts. The type is tested first, then the simulator judges
        // the value under its own key rather than the product's.
        if (!value.isString() && !value.isNull())
            return failure("Cab1Model metadata value must be a string or null");
        return cabSimulator.checkMetadata(result, cabInternalCabinetKey(), value);
    }
    if (key == internalCabinet2)
    {
        if (!value.isString() && !value.isNull())
            return failure("Cab2Model metadata value must be a string or null");
        return cabSimulator.checkMetadata(result, cabInternalCabinet2Key(), value);
    }
    if (key == irPath)
        return cabSimulator.checkMetadata(result, cabIrPathKey(), value);
    if (key == irPath2)
        return cabSimulator.checkMetadata(result, cabIrPath2Key(), value);
    // The link flags must already be booleans; no conversion from a number or a text is tried.
    if (key == cabsLinkDistance)
        return value.isBool() ? ok() : failure("CabsLinkDistance metadata value must be a boolean value");
    if (key == cabsLinkHPF)
        return value.isBool() ? ok() : failure("CabsLinkHPF metadata value must be a boolean value");
    if (key == cabsLinkLPF)
        return value.isBool() ? ok() : failure("CabsLinkLPF metadata value must be a boolean value");
    if (key == presetBpm)
        return value.isNumber() ? ok() : failure("PresetBPM metadata value must be a numeric value");
    // Keys without a rule are accepted with any value, the amplifier lock among them, so
    // applyProgramMetadata has to check types again.
    return ok();
}

void ParameterDispatch::applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    CabSimulatorStage& cabSimulator = chain.getCabSimulator();
    if (key == routing)
    {
        // Null, empty or non-text values keep the current mode. Without this test an empty text
        // would be read as mode 0.
        if (value.isString() && !value.getString().isNullOrEmpty())
            chain.setRoutingMode(routingModeFromText(value.getString()));
        return;
    }
    if (key == irPath)
    {
        cabSimulator.setMetadata(cabIrPathKey(), value);
        return;
    }
    if (key == irPath2)
    {
        cabSimulator.setMetadata(cabIrPath2Key(), value);
        return;
    }
    // A cabinet fades in at a block start (see selectLockedCabinets).
    if (key == internalCabinet)
    {
        cabSimulator.setMetadata(cabInternalCabinetKey(), value);
        return;
    }
    if (key == internalCabinet2)
    {
        cabSimulator.setMetadata(cabInternalCabinet2Key(), value);
        return;
    }
    if (key == ampCabinetLocked)
    {
        // A value that is not a boolean counts as unlocked. Unlocking returns at once and leaves
        // the present cabinets in place.
        const bool locked = value.isBool() && value.getBool();
        setAmpCabinetLocked(locked);
        if (!locked)
            return;
        const auto* ampModel = application.getHostParameter(HostParameters::ampModel);
        // A missing parameter is read as 0, which selects model 0. An Amp Model of 0.4 gives 2.4,
        // so model 2 and "Cab 3" for both cabinets.
        const int model = ampModelIndexFor(ampModel != nullptr ? ampModel->getValue() : 0.0f);
        for (int index : {int(HostParameters::cabModel), int(HostParameters::cab2Model)})
            if (auto* parameter = application.getHostParameter(index))
                parameter->setValueNotifyingHost(0.0f);
        const Pyrix::String& name = cabinetName(model);
        // The names go through the program's own metadata, and the model values above through the
        // host parameters, so the program and the host show what the lock chose.
        application.setProgramMetadataUndoable(internalCabinet, Pyrix::Variant(name));
        application.setProgramMetadataUndoable(internalCabinet2, Pyrix::Variant(name));
        return;
    }
    if (key == presetBpm)
    {
        auto* standalone = &Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance();
        // The tempo is set only in the standalone application and only while its own play head is
        // in use; otherwise the preset tempo is ignored.
        if (!juce::JUCEApplicationBase::isStandaloneApp() || application.getPlayHead() != standalone)
            return;
        standalone->setTempo(clampNumber(value, 2.0, 960.0));
        return;
    }
}

// ---- Per-project metadata -------------------------------------------------------------------

void ParameterDispatch::applySessionMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    using namespace MetadataKeys;
    if (key == inputLevel)
    {
        // A value of the wrong type is ignored and the present gain stays. The tuner's sensitivity
        // and frequency below follow the same rule.
        if (value.isNumber())
            chain.setInputGain(SignalChain::inputGainFor(value.toFloat()));
        return;
    }
    if (key == tunerSensitivity)
    {
        if (value.isNumber())
            chain.getTuner().setParameter(Pyrix::GuitarTuner::sensitivityParameter, value.toFloat());
        return;
    }
    if (key == routingLocked)
    {
        // The lock's value is itself the routing text to apply. Here an empty text does count and
        // gives mode 0, unlike the program's routing key. Null, which releases the lock, keeps the
        // current mode, and any other type falls back to Mono.
        if (value.isString())
            chain.setRoutingMode(routingModeFromText(value.getString()));
        else if (!value.isNull())
            chain.setRoutingMode(SignalChain::Mono);
        return;
    }
    if (key == tunerFrequency)
    {
        if (value.isNumber())
            chain.getTuner().setPlainParameter(Pyrix::GuitarTuner::calibrationParameter, value.toFloat());
        return;
    }
    if (key == tunerMute)
    {
        // Unlike the numeric keys, this one always sets the parameter: null or any value that is
        // not a boolean unmutes.
        chain.getTuner().setParameter(Pyrix::GuitarTuner::muteParameter,
                                      value.isBool() && value.getBool() ? 1.0f : 0.0f);
        return;
    }
}
