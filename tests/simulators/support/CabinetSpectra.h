#pragma once

#include <vector>

namespace CabinetSpectra
{
/** Magnitudes of bins 0 .. n/2 of the first samples of x, zero-padded to n. */
std::vector<double> magnitudes(const std::vector<float>& x, int n);

/** Energy of x (zero-padded to 8192 points) between two frequencies at
    44100 Hz. */
double bandEnergy(const std::vector<float>& x, double lowHz, double highHz);

/** bandEnergy (high band) / bandEnergy (low band), in dB. */
double bandRatioDb(const std::vector<float>& x, double lowBandLow, double lowBandHigh, double highBandLow,
                   double highBandHigh);
} // namespace CabinetSpectra
