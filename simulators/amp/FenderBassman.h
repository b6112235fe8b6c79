#pragma once

#include "amps/bassman/Bassman.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the Bassman model (12 parameters). */
class FenderBassman final : public AmplifierModelAdapter<PyrixLib::Bassman>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(FenderBassman::kNumParameters == 12);
} // namespace Pyrix
