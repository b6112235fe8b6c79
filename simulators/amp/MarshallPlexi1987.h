#pragma once

#include "amps/plexi1987/Plexi1987.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the Plexi 1987 model (12 parameters,
    1 "Channel", 8 "Bias Main"). */
class MarshallPlexi1987 final : public AmplifierModelAdapter<PyrixLib::Plexi1987>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(MarshallPlexi1987::kNumParameters == 12);
} // namespace Pyrix
