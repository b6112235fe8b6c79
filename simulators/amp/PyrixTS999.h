#pragma once

#include "amps/ts999/TS999.h"
#include "simulators/amp/AmplifierModelAdapter.h"

namespace Pyrix
{
/** The amp simulator's handle on the TS999 overdrive pedal (6 unnamed records:
    0 status, 1 drive, 2 tone, 3 level, 4 clipping diodes, 5 capacitor). */
class PyrixTS999 final : public AmplifierModelAdapter<PyrixLib::TS999>
{
public:
    using AmplifierModelAdapter::AmplifierModelAdapter;
};
static_assert(PyrixTS999::kNumParameters == 6);
} // namespace Pyrix
