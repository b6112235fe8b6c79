/*
 * Averages the gaps between the latest taps and turns the mean into a clamped tempo. A refused tap
 * is still recorded, but leaves the last accepted average standing.
 */
#include "framework/TapTempoDetector.h"

#include "core/WallClock.h"
#include "framework/BufferUtilities.h"

namespace Pyrix
{
TapTempoDetector::TapTempoDetector(int taps, std::int64_t maxInterval, double minimumBpm, double maximumBpm)
    : tapCount(taps), maxIntervalMs(maxInterval), minBpm(minimumBpm), maxBpm(maximumBpm), capacity(taps)
{
    // One 16-byte-aligned, zero-filled block of n time stamps.
    if (taps > 0)
        tapTimes = allocateAlignedBuffer<std::int64_t>(taps);
    // With a count of 0, tap returns before it touches the missing array.
    if (tapTimes == nullptr)
        tapCount = capacity = 0;
}

TapTempoDetector::~TapTempoDetector()
{
    freeAlignedBuffer(tapTimes);
}

bool TapTempoDetector::tap(std::int64_t timeMs)
{
    if (tapCount <= 0)
        return false;

    // Newest first: shift the kept times towards the old end, dropping the
    // oldest.
    for (int i = tapCount - 1; i > 0; --i)
        tapTimes[i] = tapTimes[i - 1];
    tapTimes[0] = timeMs;

    // A single tap has no interval, and the mean below would divide by zero.
    if (tapCount < 2)
        return false;

    double sum = 0.0;
    for (int i = 0; i + 1 < tapCount; ++i)
    {
        const std::int64_t interval = tapTimes[i] - tapTimes[i + 1];
        if (interval > maxIntervalMs)
            return false;
        sum += static_cast<double>(interval);
    }
    // Four taps 500 ms apart give 1500 / 3 = 500, which getBpm turns into 120.
    averageIntervalMs = sum / static_cast<double>(tapCount - 1);
    return true;
}

bool TapTempoDetector::tapNow()
{
    return tap(nowInMilliseconds());
}

double TapTempoDetector::getBpm() const
{
    // The initial -1 gives -60000 and so minBpm; an average of 0 gives infinity and so maxBpm.
    const double bpm = 60000.0 / averageIntervalMs;
    if (!(bpm > minBpm))
        return minBpm;
    return bpm < maxBpm ? bpm : maxBpm;
}
}
