#pragma once

#include "amps/jcm800/Jcm800.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the JCM800 model (12 parameters). */
class MarshallJCM800 final : public AmplifierModelAdapter<PyrixLib::Jcm800>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(MarshallJCM800::kNumParameters == 12);
} // namespace Pyrix
