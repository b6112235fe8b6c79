#pragma once

#include "core/Uncopyable.h"

#include <cstdint>

namespace Pyrix
{
// Turns a series of tap times into a tempo. The last n tap times are kept,
// newest first; a tap sequence is accepted when no interval between two
// neighbouring kept taps exceeds the maximum interval, and then the average
// interval is the mean of those n - 1 intervals. The kept times start at 0, so
// with wall-clock times the first n - 1 taps are refused, and a pause longer
// than the maximum restarts the count in the same way.
class TapTempoDetector : private Uncopyable
{
public:
    TapTempoDetector(int taps, std::int64_t maxIntervalMs, double minBpm, double maxBpm);
    virtual ~TapTempoDetector();

    // Records a tap at timeMs; true when the kept taps form an accepted
    // sequence (the average interval is then updated).
    bool tap(std::int64_t timeMs);

    // tap with the current wall-clock time in milliseconds.
    bool tapNow();

    // The average interval in ms; -1 until a sequence is first accepted.
    double getIntervalMs() const { return averageIntervalMs; }

    // The tempo of the average interval, within the limits (minBpm before any
    // accepted sequence).
    double getBpm() const;

    int getTapCount() const { return tapCount; }
    std::int64_t getMaxIntervalMs() const { return maxIntervalMs; }

private:
    std::int32_t tapCount;
    std::int64_t maxIntervalMs;
    double minBpm;
    double maxBpm;
    std::int64_t* tapTimes = nullptr;
    std::int32_t capacity;
    double averageIntervalMs = -1.0;
};
}
