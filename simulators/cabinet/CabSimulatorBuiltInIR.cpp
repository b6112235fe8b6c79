/*
 * Takes a private copy of a carried impulse response and scales it once, in the constructor, to a
 * chosen peak.
 */
#include "simulators/cabinet/CabSimulatorBuiltInIR.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>

// samples is sized from length_ because it is declared, and so initialised, before length.
CabSimulator::BuiltInIR::BuiltInIR(const Pyrix::String& name_, const Pyrix::String& category_, const float* samples_,
                                   int32_t length_, float sampleRate_, float gain)
    : name(name_), category(category_), samples(new float[static_cast<size_t>(std::max(length_, 0))]),
      length(std::max(length_, 0)), sampleRate(sampleRate_)
{
    if (length == 0)
        return;
    std::copy(samples_, samples_ + length, samples);
    const auto [lowest, highest] = std::minmax_element(samples, samples + length);
    const float peak = std::max(std::fabs(*lowest), std::fabs(*highest));
    // A silent response stays all zeros, avoiding a division by zero; gain 6 with peak 0.5 scales
    // by 12.
    if (peak > 0.0f)
        Pyrix::scaleBuffer(gain / peak, samples, length);
}

CabSimulator::BuiltInIR::~BuiltInIR()
{
    delete[] samples;
}
