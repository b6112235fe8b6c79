#pragma once

#include "core/Result.h"

#include <cstdint>

namespace Pyrix
{
// Sample rate and block size of a signal component, each set through a
// validation hook and announced through a preparation and a change hook,
// plus reset and release hooks.
class AudioComponent
{
public:
    explicit AudioComponent(float sampleRate);
    virtual ~AudioComponent() = default;

    AudioComponent(const AudioComponent&) = delete;
    AudioComponent& operator=(const AudioComponent&) = delete;

    // Nothing when the rate is unchanged or refused by validateSampleRate;
    // otherwise stores it, then prepareSampleRate(rate), then
    // sampleRateChanged(old, rate).
    virtual void setSampleRate(float rate);

    // The same pattern for the block size.
    virtual void setBlockSize(std::int32_t n);

    // Drops the signal history (resetState).
    virtual void reset();

    // Releases what preparation acquired (releaseState).
    virtual void release();

    float getSampleRate() const { return sampleRate; }
    std::int32_t getBlockSize() const { return blockSize; }

    virtual Result validateSampleRate(float rate);
    virtual Result validateBlockSize(std::int32_t n);
    virtual void sampleRateChanged(float oldRate, float newRate);
    virtual void prepareSampleRate(float rate);
    virtual void blockSizeChanged(std::int32_t oldSize, std::int32_t newSize);
    virtual void prepareBlockSize(std::int32_t n);
    virtual void resetState();
    virtual void releaseState();

protected:
    float sampleRate;
    std::int32_t blockSize = 0;
};
}
