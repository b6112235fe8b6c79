#include "app/ParameterBindings.h"

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"

TunerParameterBindings::TunerParameterBindings()
{
    bind(1, 0);
}

NoiseGateParameterBindings::NoiseGateParameterBindings()
{
    bind(2, 0);
    bind(3, 1);
}

DelayParameterBindings::DelayParameterBindings()
{
    bind(5, 0);
    bind(6, 1);
    bind(7, 2);
    bind(8, 3);
    bind(9, 4);
    bind(10, 6);
}

ReverbParameterBindings::ReverbParameterBindings()
{
    bind(12, 0);
    bind(13, 2);
    bind(14, 3);
    bind(15, 9);
}

AmpSimParameterBindings::AmpSimParameterBindings()
{
    for (int k = 0; k < AmpSimulator::kNumParameters; ++k)
        bind(HostParameters::ampSimulatorParameter(k), k);
}

CabSimParameterBindings::CabSimParameterBindings()
{
    bind(68, 0);
    bind(69, 1);
    for (int k = 0; k < 20; ++k)
        bind(72 + k, 2 + k);
    bindName(MetadataKeys::internalCabinet, Pyrix::String("InternalCabinet"));
    bindName(MetadataKeys::irPath, Pyrix::String("IRPath"));
    bindName(MetadataKeys::ampCabinetLocked, Pyrix::String("AmpLock"));
    bindName(MetadataKeys::internalCabinet2, Pyrix::String("InternalCabinet2"));
    bindName(MetadataKeys::irPath2, Pyrix::String("IRPath2"));
}
