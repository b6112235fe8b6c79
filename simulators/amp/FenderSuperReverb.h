#pragma once

#include "amps/superreverb/SuperReverb.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the Super Reverb model (13 parameters; record
    3 has no name and is set like any other). */
class FenderSuperReverb final : public AmplifierModelAdapter<PyrixLib::SuperReverb>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(FenderSuperReverb::kNumParameters == 13);
} // namespace Pyrix
