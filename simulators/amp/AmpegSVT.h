#pragma once

#include "amps/svt/AmpegSVT.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the SVT bass model (17 parameters). */
class AmpegSVT final : public AmplifierModelAdapter<PyrixLib::AmpegSVT>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(AmpegSVT::kNumParameters == 17);
} // namespace Pyrix
