/*
 * Allocates and frees a grid's pointer table, not the responses it points to.
 */
#include "simulators/RadialIR4DCabinetProcessor.h"

#include <cstddef>
#include <new>

namespace Pyrix
{
RadialIR4DCabinetProcessor::IRHandler::IRHandler (int32_t radialCount_, int32_t azimuthCount_, int32_t distanceCount_,
                                                  int32_t angleCount_, int32_t length_, float sampleRate_)
    : radialCount (radialCount_), azimuthCount (azimuthCount_), distanceCount (distanceCount_),
      angleCount (angleCount_), length (length_), sampleRate (sampleRate_)
{
    // Widened before multiplying: 2048 x 1024 x 1024 x 2 = 4294967296 is refused here, where 32
    // bits would not hold it.
    const int64_t entries = static_cast<int64_t> (radialCount) * azimuthCount * distanceCount * angleCount;
    if (radialCount > 0 && azimuthCount > 0 && distanceCount > 0 && angleCount > 0 && entries <= INT32_MAX)
    {
        // The trailing parentheses null every entry; a failed allocation leaves a null table and
        // an entry count of 0.
        responses = new (std::nothrow) const float*[static_cast<size_t> (entries)]();
        tableSize = responses != nullptr ? static_cast<int32_t> (entries) : 0;
    }
}

RadialIR4DCabinetProcessor::IRHandler::~IRHandler()
{
    delete[] responses;
}
} // namespace Pyrix
