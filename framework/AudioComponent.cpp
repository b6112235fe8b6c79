#include "framework/AudioComponent.h"

namespace Pyrix
{
AudioComponent::AudioComponent(float rate) : sampleRate(rate)
{}

void AudioComponent::setSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    if (!validateSampleRate(rate).ok)
        return;
    const float old = sampleRate;
    sampleRate = rate;
    prepareSampleRate(rate);
    sampleRateChanged(old, rate);
}

void AudioComponent::setBlockSize(std::int32_t n)
{
    if (n == blockSize)
        return;
    if (!validateBlockSize(n).ok)
        return;
    const std::int32_t old = blockSize;
    blockSize = n;
    prepareBlockSize(n);
    blockSizeChanged(old, n);
}

void AudioComponent::reset()
{
    resetState();
}

void AudioComponent::release()
{
    releaseState();
}

Result AudioComponent::validateSampleRate(float)
{
    return Result(true, String("OK"), 0);
}

Result AudioComponent::validateBlockSize(std::int32_t)
{
    return Result(true, String("OK"), 0);
}

void AudioComponent::sampleRateChanged(float, float)
{}

void AudioComponent::prepareSampleRate(float)
{}

void AudioComponent::blockSizeChanged(std::int32_t, std::int32_t)
{}

void AudioComponent::prepareBlockSize(std::int32_t)
{}

void AudioComponent::resetState()
{}

void AudioComponent::releaseState()
{}
}
