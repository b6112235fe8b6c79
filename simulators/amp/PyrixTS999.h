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

    // The pedal's pure delay in samples of its rate: its clipper's two
    // half-band stages (3.75 samples) and the step answered one step late (a
    // quarter of a sample at four steps a sample). The circuit's own phase is
    // not part of it.
    static constexpr double kDelaySamples =
        PyrixLib::TS999ClipperOversampler::kDelay + 1.0 / PyrixLib::TS999DiodeClipper::kOversampling;
    static constexpr int kWholeDelaySamples = static_cast<int>(kDelaySamples);
    static_assert(kWholeDelaySamples == kDelaySamples, "a delay of whole samples, which a delay line can match");
};
static_assert(PyrixTS999::kNumParameters == 6);
} // namespace Pyrix
