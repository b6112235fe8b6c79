/*
 * Hands every caller one shared mutex, built thread-safely on first use.
 */
#include "dsp/fft/FftwPlannerLock.h"

namespace Pyrix
{
std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace Pyrix
