#pragma once

#include <mutex>

namespace Pyrix
{
/** The one lock every FFTW planner call of the process runs under, double
    and single precision alike (FFTW's planners are not thread-safe).
    Executing a finished plan needs no lock. */
std::mutex& fftwPlannerLock();
} // namespace Pyrix
