/*
 * Fills the lookup tables that pair a product parameter index with the index a processor uses for
 * the same control. All the work happens in the constructors; the dispatch later asks
 * hasSourceIndex before it reads getTargetIndex. An index left unbound here does not reach a
 * processor by that route and needs its own case in the dispatch.
 */
#include "app/ParameterBindings.h"

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/chain/SignalChain.h"
#include "dsp/tuner/GuitarTuner.h"
#include "dsp/reverb/LongPlateReverb.h"
#include "dsp/dynamics/NoiseGate.h"
#include "simulators/cabinet/CabSimulator.h"

TunerParameterBindings::TunerParameterBindings()
{
    bind(HostParameters::tunerStatus, Pyrix::GuitarTuner::statusParameter);
}

NoiseGateParameterBindings::NoiseGateParameterBindings()
{
    bind(HostParameters::noiseGateStatus, Pyrix::NoiseGate::statusParameter);
    bind(HostParameters::noiseGateThreshold, Pyrix::NoiseGate::thresholdParameter);
}

DelayParameterBindings::DelayParameterBindings()
{
    using Delay = SignalChain::Delay;
    bind(HostParameters::delayStatus, Delay::statusParameter);
    bind(HostParameters::delayTime, Delay::delayTimeParameter);
    bind(HostParameters::delayTempo, Delay::delayTempoParameter);
    bind(HostParameters::delayBpmSync, Delay::bpmSyncParameter);
    bind(HostParameters::delayFeedback, Delay::feedbackParameter);
    // Delay Position stays unbound because it chooses between delay instances and is no control of
    // a single one.
    bind(HostParameters::delayMix, Delay::wetLevelParameter);
}

ReverbParameterBindings::ReverbParameterBindings()
{
    using Reverb = Pyrix::LongPlateReverb;
    bind(HostParameters::reverbStatus, Reverb::statusParameter);
    bind(HostParameters::reverbWetLevel, Reverb::wetLevelParameter);
    bind(HostParameters::reverbPreDelay, Reverb::preDelayParameter);
    bind(HostParameters::reverbTime, Reverb::timeParameter);
}

AmpSimParameterBindings::AmpSimParameterBindings()
{
    // A plain offset: k = 0 binds 17 to 0, and k = 50 binds 67 to 50.
    for (int k = 0; k < AmpSimulator::kNumParameters; ++k)
        bind(HostParameters::ampSimulatorParameter(k), k);
}

CabSimParameterBindings::CabSimParameterBindings()
{
    bind(HostParameters::cabStatus, CabSimulator::cabStatusParameter);
    bind(HostParameters::cabModel, CabSimulator::cabModelParameter);
    // "Cab Mic X" .. "Balance" and the simulator's microphone X .. balance
    // run in the same order.
    constexpr int micToBalance = HostParameters::balance - HostParameters::cabMicX;
    // The loop below relies on both sides having the same layout. The check compares the length of
    // the run (91 - 72 = 19) and the place of the second cabinet's model inside it (81 - 72 = 9),
    // so a parameter added on one side only stops the build.
    static_assert(micToBalance == CabSimulator::balanceParameter - CabSimulator::cabMicXParameter &&
                  HostParameters::cab2Model - HostParameters::cabMicX ==
                      CabSimulator::cab2ModelParameter - CabSimulator::cabMicXParameter);
    // The bound is inclusive, giving 20 pairs from 72 to 2 up to 91 to 21.
    for (int k = 0; k <= micToBalance; ++k)
        bind(HostParameters::cabMicX + k, CabSimulator::cabMicXParameter + k);
    bindName(MetadataKeys::internalCabinet, Pyrix::String(CabSimulator::internalCabinetKey));
    bindName(MetadataKeys::irPath, Pyrix::String(CabSimulator::irPathKey));
    bindName(MetadataKeys::ampCabinetLocked, Pyrix::String(CabSimulator::ampLockKey));
    bindName(MetadataKeys::internalCabinet2, Pyrix::String(CabSimulator::internalCabinet2Key));
    bindName(MetadataKeys::irPath2, Pyrix::String(CabSimulator::irPath2Key));
}
