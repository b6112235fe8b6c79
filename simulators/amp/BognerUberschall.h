#pragma once

#include "amps/uberschall/Uberschall.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the Uberschall model (19 parameters; the
    simulator fixes 1 "Channel" at the lead channel). */
class BognerUberschall final : public AmplifierModelAdapter<PyrixLib::Uberschall>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(BognerUberschall::kNumParameters == 19);
} // namespace Pyrix
