#pragma once

// Helpers of the circuit-stage filter tests: the control laws, the audio
// band, and a filter's analog prototype response.

#include <complex>
#include <vector>

#include "circuit/filters/CircuitArithmetic.h"
#include "tests/amps/support/NodalNetwork.h"

namespace PyrixTest
{
// The tolerances every network is held to against its circuit.
inline constexpr double kNetworkDbTolerance = 0.001;
inline constexpr double kNetworkDegreeTolerance = 0.01;

inline const std::vector<double>& audioBand()
{
    static const std::vector<double> freqs = logFrequencies(20.0, 20000.0, 61);
    return freqs;
}

// The pot laws as the filters apply them (single precision).
inline double logLaw(double x)
{
    return PyrixLib::potTaper(static_cast<float>(x), 5.5f, 0.005f, 0.995f);
}

inline double linearLaw(double x)
{
    return PyrixLib::clampToRange(static_cast<float>(x), 0.005f, 0.995f);
}

template <class F>
std::complex<double> classResponse(const F& f, double hz)
{
    return analogResponse(f.analogDenominator, F::kOrder + 1, f.analogNumerator, F::kOrder + 1, hz);
}

template <class F>
double classDb(const F& f, double hz)
{
    return toDb(classResponse(f, hz));
}
} // namespace PyrixTest
