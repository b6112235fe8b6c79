/*
 * Renders a single cabinet response for a position in a response grid and plays audio through it.
 * A position change picks cells and weights in the blend. The render then mixes the corner
 * responses into mixBuffer, runs the cabinet filter and the extra response over it in place,
 * resamples if the rates differ, and passes the result to cabinetProcessor with a delay and an
 * input gain. Changes of grid, filter or sample rate go through the same render, so the buffers
 * and both convolvers must be set up before it.
 */
#include "simulators/cabinet/RadialIR4DCabinetProcessor.h"

#include "dsp/resampling/Resampler.h"
#include "framework/BufferUtilities.h"
#include "simulators/cabinet/MatchingFilter.h"
#include "simulators/cabinet/RadialIR4DGridBlend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace Pyrix
{
RadialIR4DCabinetProcessor::IRHandler::IRHandler(int32_t radialCount_, int32_t azimuthCount_, int32_t distanceCount_,
                                                 int32_t angleCount_, int32_t length_, float sampleRate_)
    : radialCount(radialCount_), azimuthCount(azimuthCount_), distanceCount(distanceCount_), angleCount(angleCount_),
      length(length_), sampleRate(sampleRate_)
{
    const int64_t entries = static_cast<int64_t>(radialCount) * azimuthCount * distanceCount * angleCount;
    if (radialCount > 0 && azimuthCount > 0 && distanceCount > 0 && angleCount > 0 && entries <= INT32_MAX)
    {
        // The trailing parentheses null every entry. If the allocation fails, tableSize stays 0
        // and RadialIR4DGridBlend::mix skips every corner, which gives silence.
        responses = new (std::nothrow) const float*[static_cast<size_t>(entries)]();
        tableSize = responses != nullptr ? static_cast<int32_t>(entries) : 0;
    }
}

RadialIR4DCabinetProcessor::IRHandler::~IRHandler()
{
    delete[] responses;
}

namespace
{
constexpr int32_t filterBlockSize = 64;
constexpr float speedOfSound = 343.1f; // m/s
constexpr float gridReferenceRate = 44100.0f;

// Convolving with this leaves a signal unchanged, so it stands in wherever a filter is absent and
// the render needs no special case.
const float* unitImpulse()
{
    static const float impulse[64] = {1.0f};
    return impulse;
}

// Gives 1 for n of 1 or less, and 4096 for 3000. n must not exceed 2^30, the largest power of two
// an int32_t holds.
int32_t nextPowerOfTwo(int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return static_cast<int32_t>(p);
}

/** The first n samples of x convolved with the convolver's response,
    starting from silence, in place. */
void convolveFromSilence(FFTConvolver<float, 1>& convolver, float* x, int32_t n)
{
    // The first reset keeps the tail of an earlier render out of this one; the last leaves no
    // signal behind. The tail beyond n samples is dropped.
    convolver.reset();
    convolver.process(x, x, n);
    convolver.reset();
}
} // namespace

// The pad position starts at the middle of the square, which getX and getY read as 0. The buffers
// and both convolvers are set up before updatePosition because its render uses them all.
RadialIR4DCabinetProcessor::RadialIR4DCabinetProcessor(IRHandler* grid_, float sampleRate, float padSize_,
                                                       float padLeft_, float padTop_)
    : SpecializedAudioProcessor<float>(1, 1, sampleRate), padSize(padSize_), padLeft(padLeft_), padTop(padTop_),
      padX(padLeft_ + padSize_ * 0.5f), padY(padTop_ + padSize_ * 0.5f), blend(std::make_unique<RadialIR4DGridBlend>()),
      grid(grid_), cabinetProcessor(sampleRate)
{
    allocateBuffers(grid->length);
    // Both lines get the routine, so a swap of active and standby does not change how the delay is
    // interpolated.
    cabinetProcessor.delayCrossfader.getActive().setSampleFunction(&interpolatedDelaySample);
    cabinetProcessor.delayCrossfader.getStandby().setSampleFunction(&interpolatedDelaySample);
    cabinetFilterConvolver.configure(unitImpulse(), 64, filterBlockSize, 0.0f);
    loadExtraResponse();
    updatePosition();
}

RadialIR4DCabinetProcessor::~RadialIR4DCabinetProcessor()
{
    releaseBuffers();
}

void RadialIR4DCabinetProcessor::allocateBuffers(int32_t length)
{
    // Capacity only grows: after a length of 3000 (capacity 4096), a length of 4000 returns here.
    // The resampling buffer is then left as it is, and renderImpulseResponse enlarges it if
    // needed.
    const int32_t capacity = nextPowerOfTwo(std::max<int32_t>(length, 1));
    if (capacity <= bufferCapacity)
        return;
    // The resampled response's room: what the current rate needs (it grows
    // when a preparation for a higher rate renders).
    const int32_t resampledCapacity = nextPowerOfTwo(std::max<int64_t>(resampledLength(length), 1));
    float* mix = allocateAlignedBuffer<float>(capacity);
    float* resampled = allocateAlignedBuffer<float>(resampledCapacity);
    if (mix == nullptr || resampled == nullptr)
    {
        freeAlignedBuffer(mix);
        freeAlignedBuffer(resampled);
        throw std::bad_alloc();
    }
    // The old buffers go only once both new ones exist, so a failed allocation leaves the previous
    // pair usable.
    releaseBuffers();
    mixBuffer = mix;
    resampleBuffer = resampled;
    bufferCapacity = capacity;
    resampleCapacity = resampledCapacity;
}

int64_t RadialIR4DCabinetProcessor::resampledLength(int32_t length) const
{
    const float rate = getSampleRate();
    const float gridRate = grid->sampleRate;
    // The negated comparisons also catch NaN rates. A result of 0 tells the render to use the mix
    // without resampling.
    if (rate == gridRate || !(rate > 0.0f) || !(gridRate > 0.0f))
        return 0;
    const double ratio = static_cast<double>(rate) / static_cast<double>(gridRate);
    // The extra sample makes room for the fraction cut off by the cast: 1000 samples from 44100 to
    // 48000 Hz make 1088.4, so 1089.
    return static_cast<int64_t>(static_cast<double>(length) * ratio) + 1;
}

void RadialIR4DCabinetProcessor::releaseBuffers()
{
    freeAlignedBuffer(mixBuffer);
    freeAlignedBuffer(resampleBuffer);
    mixBuffer = resampleBuffer = nullptr;
    // renderedResponse points into one of the two buffers, so it must not outlive them.
    renderedResponse = nullptr;
    bufferCapacity = resampleCapacity = 0;
}

void RadialIR4DCabinetProcessor::takeRenderSettings(const IRHandler& from)
{
    distanceDelay = from.distanceDelay;
    distanceRange = ParameterRange(from.minDistance, from.maxDistance, ParameterRange::Linear, true, true);
    radiusGainLaw = from.radiusGainLaw;
    distanceGainLaw = from.distanceGainLaw;
    angleGainLaw = from.angleGainLaw;
    baseLevel = from.baseLevel;
}

void RadialIR4DCabinetProcessor::loadExtraResponse()
{
    if (grid->extraResponse != nullptr)
    {
        extraConvolver.configure(grid->extraResponse, grid->length, filterBlockSize, 1e-6f);
    }
    else
        extraConvolver.configure(unitImpulse(), 64, filterBlockSize, 0.0f);
}

float RadialIR4DCabinetProcessor::getX() const
{
    // With padLeft 10 and padSize 200, a padX of 160 gives (150 / 200 - 0.5) * 2 = 0.5. padSize
    // must not be 0.
    return ((padX - padLeft) / padSize - 0.5f) * 2.0f;
}

float RadialIR4DCabinetProcessor::getY() const
{
    // The factor is negative because pad coordinates grow downwards while y grows upwards.
    return ((padY - padTop) / padSize - 0.5f) * -2.0f;
}

void RadialIR4DCabinetProcessor::setPosition(float x, float y, float z, float w)
{
    // Inverse of getX and getY: with padLeft 10 and padSize 200, x = 0.5 gives 10 + 1.5 * 200 / 2
    // = 160.
    padX = padLeft + (x + 1.0f) * padSize / 2.0f;
    padY = padTop + (1.0f - y) * padSize / 2.0f;
    zPosition = z;
    wPosition = w;
}

void RadialIR4DCabinetProcessor::setMicPosition(float x, float y)
{
    setPosition(x, y, zPosition, wPosition);
    updatePosition();
}

void RadialIR4DCabinetProcessor::updatePosition()
{
    // The cells and weights must be current before the render, since mix reads them and the gain
    // law reads blend->radius.
    blend->setPosition(*grid, getX(), getY(), zPosition, wPosition);
    renderImpulseResponse();
}

void RadialIR4DCabinetProcessor::renderImpulseResponse()
{
    const int32_t ns = grid->length;
    blend->mix(*grid, mixBuffer);
    convolveFromSilence(cabinetFilterConvolver, mixBuffer, ns);
    convolveFromSilence(extraConvolver, mixBuffer, ns);

    const float rate = getSampleRate();
    const float gridRate = grid->sampleRate;
    // The unresampled mix is the default result. It stays in use when the rates match or when the
    // resampler does not deliver the full length.
    renderedResponse = mixBuffer;
    renderedLength = ns;
    if (const int64_t outLength = resampledLength(ns); outLength > 0)
    {
        if (outLength > resampleCapacity)
        {
            float* grown = allocateAlignedBuffer<float>(nextPowerOfTwo(outLength));
            if (grown == nullptr)
                throw std::bad_alloc();
            freeAlignedBuffer(resampleBuffer);
            resampleBuffer = grown;
            resampleCapacity = nextPowerOfTwo(outLength);
        }
        const Resampler resampler(gridRate, rate, ns);
        const int32_t length = static_cast<int32_t>(outLength);
        if (resampler.oneshot(mixBuffer, ns, resampleBuffer, length) == length)
        {
            // A response with more samples per second sums more terms in the convolution. The rate
            // ratio offsets this: going from 48000 to 96000 Hz scales by 0.5.
            scaleBuffer(gridRate / rate, resampleBuffer, length);
            renderedResponse = resampleBuffer;
            renderedLength = length;
        }
    }
    cabinetProcessor.setImpulseResponse(renderedResponse, renderedLength);

    float delayMs = 0.0f;
    if (distanceDelay)
    {
        const float distance = distanceRange.fromNormalised(zPosition);
        // The reference rate cancels out in the next line: 3.431 m gives 441 samples, which is 10
        // ms.
        const float samples44 = std::max(0.0f, distance / speedOfSound * gridReferenceRate);
        delayMs = std::max(0.0f, samples44 * 1000.0f / gridReferenceRate);
    }
    if (delayMs != 0.0f)
    {
        cabinetProcessor.delayCrossfader.setParameter(DelayMixer<float>::mixParameter, 1.0f);
        cabinetProcessor.delayCrossfader.setParameter(DelayMixer<float>::delayMsParameter, delayMs);
    }
    else
        cabinetProcessor.delayCrossfader.setParameter(DelayMixer<float>::mixParameter, 0.0f);

    // The laws are attenuations in dB, growing linearly along each axis. With baseLevel 0,
    // distanceGainLaw 6 and zPosition 0.5 alone, lawDb is -3 and the gain about 0.708.
    const float lawDb =
        baseLevel - (distanceGainLaw * zPosition + radiusGainLaw * blend->radius + angleGainLaw * wPosition);
    cabinetProcessor.setInputGainMagnitude(static_cast<float>(std::pow(10.0, 0.05 * static_cast<double>(lawDb))));
}

void RadialIR4DCabinetProcessor::applyIRHandler(IRHandler* next)
{
    // Passing the current grid again does nothing, so settings edited in that grid are not picked
    // up this way.
    if (next == nullptr || next == grid)
        return;
    grid = next;
    // Buffers, settings and extra response must follow the new grid before updatePosition renders
    // from it. The cabinet filter is kept.
    allocateBuffers(grid->length);
    takeRenderSettings(*grid);
    loadExtraResponse();
    updatePosition();
}

void RadialIR4DCabinetProcessor::setCabinetFilter(const float* filter, int32_t length)
{
    if (filter == nullptr || length < 1)
        cabinetFilterConvolver.configure(unitImpulse(), 64, filterBlockSize, 0.0f);
    else
    {
        const int32_t used = std::min(length, grid->length);
        if (cabinetFilterConvolver.getBlockSize() != filterBlockSize)
            cabinetFilterConvolver.configure(filter, used, filterBlockSize, 1e-6f);
        else
            cabinetFilterConvolver.setImpulseResponse(filter, used, 1e-6f, true);
    }
    renderImpulseResponse();
}

// Finds the filter by rendering the grid's own response at the requested position and matching it
// to ir. ir is read after that render, so it must not be the buffer returned by getMixedResponse.
void RadialIR4DCabinetProcessor::computeCabinetFilter(float* out, const float* ir, int32_t irLength, float x, float y,
                                                      float z, float w)
{
    const int32_t ns = grid->length;
    const float oldX = getX(), oldY = getY(), oldZ = zPosition, oldW = wPosition;

    // With a neutral filter, mixBuffer holds only the blend and the extra response, which is the
    // reference to divide by.
    cabinetFilterConvolver.configure(unitImpulse(), 64, filterBlockSize, 0.0f);
    cabinetFilterConvolver.clearOverlap();
    zPosition = z;
    wPosition = w;
    setMicPosition(x, y);

    std::vector<float> target(static_cast<size_t>(ns), 0.0f);
    if (ir != nullptr && irLength > 0)
        std::copy(ir, ir + std::min(ns, irLength), target.begin());
    std::vector<float> result(static_cast<size_t>(ns), 0.0f);
    // Must run before the position is restored, because that render overwrites mixBuffer. When no
    // filter can be computed, result holds the unit impulse, so out is filled either way.
    computeMatchingFilter(result.data(), mixBuffer, target.data(), ns);
    std::copy(result.begin(), result.end(), out);

    zPosition = oldZ;
    wPosition = oldW;
    setMicPosition(oldX, oldY);
}

float RadialIR4DCabinetProcessor::interpolatedDelaySample(DelayMixer<float>* line, float x)
{
    const int32_t capacity = line->getCapacity();
    // The clamp below needs capacity - 1 to be at least 1.
    if (capacity < 2)
        return x;
    line->write(x);
    line->advance();
    // Without the delayed signal in the mix (no distance delay) the line
    // only keeps its history: the output is the input as it stands.
    const float mix = line->getMix();
    if (mix == 0.0f)
        return x;
    const float d = line->getDelayMs() * line->getSampleRate() * 0.001f;
    int32_t n = static_cast<int32_t>(d);
    // The line holds capacity - 1 samples of history; no delay reads past it.
    n = std::clamp<int32_t>(n, 1, capacity - 1);
    const int32_t writeIndex = line->getWriteIndex();
    // Steps back from the write position around the ring: capacity 8, writeIndex 2 and n 5 give
    // -3, then 5. The next older sample y1 is at 4; for p = 0 it is at 7.
    int32_t p = writeIndex - n;
    if (p < 0)
        p += capacity;
    const float* buffer = line->getBuffer();
    const float y0 = buffer[p];
    const float y1 = p == 0 ? buffer[capacity - 1] : buffer[p - 1];
    return (y0 + (y1 - y0) * (d - static_cast<float>(n))) * mix + x * (1.0f - mix);
}

void RadialIR4DCabinetProcessor::prepareSampleRate(float rate)
{
    // The response length depends on the rate, so a new rate needs a new render. That render reads
    // getSampleRate(), which must already return the new rate.
    cabinetProcessor.setSampleRate(rate);
    renderImpulseResponse();
}

void RadialIR4DCabinetProcessor::prepareBlockSize(int32_t n)
{
    cabinetProcessor.setBlockSize(n);
}

void RadialIR4DCabinetProcessor::resetState()
{
    cabinetProcessor.reset();
}

void RadialIR4DCabinetProcessor::renderMono(const float* in, float* out, int32_t n)
{
    cabinetProcessor.processMono(in, out, n);
}
} // namespace Pyrix
