/*
 * Wraps inner processors in a chain of 2x stages so that they render at a multiple of the base
 * rate. The constructor designs the stages, prepareBlockSize allocates their scratch buffers, and
 * the render calls split a block into chunks that fit those buffers. Each chunk descends
 * recursively through the upsamplers, passes the inner processor at the deepest level, and returns
 * through the downsamplers in reverse order. The current factor decides how many stages take part,
 * while the buffers are sized for the largest factor, so changing the factor needs no
 * reallocation.
 */
#include "dsp/resampling/PolyphaseIIROversamplerWrapper.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Pyrix
{
template <typename T, int C>
PolyphaseIIROversamplerWrapper<T, C>::PolyphaseIIROversamplerWrapper(
    const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate)
    : SpecializedAudioProcessor<T>(2, 2, sampleRate)
{
    // More than 30 stages would overflow the factor; no caller comes close.
    stageCount = std::min<std::int32_t>(prototypes.size(), 30);
    // Three stages give 8; with no prototypes the factor is 1 and rendering bypasses the stages.
    maxFactor = 1 << stageCount;
    factor = maxFactor;
    buildStages(prototypes);
    // Null entries give each stage its slot before any block size is known, so later code can
    // replace and free buffers by index.
    for (std::int32_t i = 0; i < stageCount; ++i)
    {
        upBufferLeft.add(nullptr);
        upBufferRight.add(nullptr);
        downBufferLeft.add(nullptr);
        downBufferRight.add(nullptr);
    }
}

// The buffer arrays hold raw pointers, so the sample memory has to be released by hand here.
template <typename T, int C>
PolyphaseIIROversamplerWrapper<T, C>::~PolyphaseIIROversamplerWrapper()
{
    for (std::int32_t i = 0; i < stageCount; ++i)
    {
        freeAlignedBuffer(upBufferLeft[i]);
        freeAlignedBuffer(upBufferRight[i]);
        freeAlignedBuffer(downBufferLeft[i]);
        freeAlignedBuffer(downBufferRight[i]);
    }
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::buildStages(const Array<PolyphaseIIRPrototype<double>>& prototypes)
{
    for (std::int32_t i = 0; i < stageCount; ++i)
    {
        const PolyphaseIIRPrototype<double>& prototype = prototypes[i];
        std::int32_t c = prototype.coefficientCount;
        // A count of zero or below is derived from the attenuation; a positive count is used as
        // given and the attenuation is ignored.
        if (c <= 0)
            c = deriveHalfbandSectionCount(prototype.transitionBandwidth, prototype.attenuationDb);
        std::vector<double> path0(static_cast<std::size_t>(c)), path1(static_cast<std::size_t>(c));
        designHalfbandCoefficients(prototype.transitionBandwidth, c, path0.data(), path1.data());
        // The design runs in double and is converted to T only here. Both directions of a stage
        // get the same coefficients, so the decimator mirrors the interpolator.
        std::vector<T> p0(path0.begin(), path0.end()), p1(path1.begin(), path1.end());
        upsamplers.add(new Upsampler(p0.data(), p1.data(), c));
        downsamplers.add(new Downsampler(p0.data(), p1.data(), c));
    }
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::addProcessor(InnerProcessor* processor)
{
    if (processor == nullptr)
        return;
    processor->setSampleRate(static_cast<float>(factor) * this->sampleRate);
    // Before the first block size arrives there is nothing to pass on; prepareBlockSize informs
    // the processor then.
    if (this->blockSize > 0)
        processor->setBlockSize(this->blockSize * factor);
    innerProcessors.add(processor);
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::setOversamplingFactor(std::int32_t wanted)
{
    // The largest power of two that does not exceed the wanted factor,
    // within 1 .. maxFactor.
    std::int32_t f = 1;
    // With maxFactor 8 and 6 wanted, f goes 1, 2, 4 and stops because 8 exceeds 6. Zero or a
    // negative request leaves f at 1.
    while (f < maxFactor && static_cast<std::int64_t>(f) * 2 <= wanted)
        f *= 2;
    if (f == factor)
        return;
    factor = f;
    for (std::int32_t i = 0; i < innerProcessors.size(); ++i)
    {
        innerProcessors.get(i)->setSampleRate(static_cast<float>(factor) * this->sampleRate);
        if (this->blockSize > 0)
            innerProcessors.get(i)->setBlockSize(this->blockSize * factor);
    }
    // Filter states left from the earlier factor belong to a different signal path, and a stage
    // coming back into use would otherwise start from old samples.
    resetStages();
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::resetStages()
{
    for (std::int32_t i = 0; i < stageCount; ++i)
    {
        upsamplers.get(i)->reset();
        downsamplers.get(i)->reset();
    }
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::prepareSampleRate(float rate)
{
    // Uses the rate passed in, not the stored sampleRate, so the result does not depend on when
    // the stored value is updated.
    for (std::int32_t i = 0; i < innerProcessors.size(); ++i)
        innerProcessors.get(i)->setSampleRate(static_cast<float>(factor) * rate);
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::prepareBlockSize(std::int32_t n)
{
    // Buffers only grow. The 64-bit product keeps the longest high-rate block within int32: at
    // maxFactor 8, n = 268435455 fits, one more does not. The render routines rely on this when
    // they compute 2 * n.
    if (n > bufferCapacity && static_cast<std::int64_t>(n) * maxFactor <= std::numeric_limits<std::int32_t>::max())
    {
        // Gathers four new buffers per stage before touching the old ones, so a failed allocation
        // leaves the working set whole. Entries start null because the loop may stop before
        // filling them all.
        std::vector<T*> fresh(static_cast<std::size_t>(4 * stageCount), nullptr);
        bool complete = true;
        for (std::int32_t i = 0; i < stageCount && complete; ++i)
        {
            // Stage i holds its high-rate side: for n = 512 the stages need 1024, 2048 and 4096
            // samples.
            const std::int64_t samples = static_cast<std::int64_t>(n) << (i + 1);
            for (int b = 0; b < 4; ++b)
            {
                T* buffer = allocateAlignedBuffer<T>(samples);
                fresh[static_cast<std::size_t>(4 * i + b)] = buffer;
                complete = complete && buffer != nullptr;
            }
        }
        if (complete)
        {
            for (std::int32_t i = 0; i < stageCount; ++i)
            {
                freeAlignedBuffer(upBufferLeft[i]);
                freeAlignedBuffer(upBufferRight[i]);
                freeAlignedBuffer(downBufferLeft[i]);
                freeAlignedBuffer(downBufferRight[i]);
                upBufferLeft[i] = fresh[static_cast<std::size_t>(4 * i)];
                upBufferRight[i] = fresh[static_cast<std::size_t>(4 * i + 1)];
                downBufferLeft[i] = fresh[static_cast<std::size_t>(4 * i + 2)];
                downBufferRight[i] = fresh[static_cast<std::size_t>(4 * i + 3)];
            }
            // Capacity counts base-rate samples, the unit in which the render routines cut their
            // chunks.
            bufferCapacity = n;
        }
        else
        {
            // Keep the buffers that exist; the render routines work in
            // chunks of what they hold.
            for (T* buffer : fresh)
                freeAlignedBuffer(buffer);
        }
    }
    for (std::int32_t i = 0; i < stageCount; ++i)
    {
        upsamplers.get(i)->setBlockSize(n);
        downsamplers.get(i)->setBlockSize(n);
    }
    for (std::int32_t i = 0; i < innerProcessors.size(); ++i)
        innerProcessors.get(i)->setBlockSize(n * factor);
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::resetState()
{
    resetStages();
    for (std::int32_t i = 0; i < innerProcessors.size(); ++i)
        innerProcessors.get(i)->reset();
}

template <typename T, int C>
float PolyphaseIIROversamplerWrapper<T, C>::getProcessingLatency() const
{
    float latency = 0.0f;
    // Stage i takes part only if its high rate, 2^(i+1), is within the factor. Latencies are in
    // high-rate samples, hence the division: at factor 4, stages delaying 3 samples in each
    // direction add 6 / 2 + 6 / 4 = 4.5.
    for (std::int32_t i = 0; i < stageCount && (2 << i) <= factor; ++i)
        latency += (upsamplers.get(i)->getLatency() + downsamplers.get(i)->getLatency()) / static_cast<float>(2 << i);
    if (innerProcessors.size() > 0)
        latency += innerProcessors.get(0)->getLatency() / static_cast<float>(factor);
    return latency;
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::tempoChanged(float bpm)
{
    // Tempo is passed unscaled, since beats per minute do not depend on the sample rate.
    for (std::int32_t i = 0; i < innerProcessors.size(); ++i)
        innerProcessors.get(i)->setTempo(bpm);
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::renderInner(std::int32_t index, const double* in, double* out,
                                                       std::int32_t n)
{
    if (index < innerProcessors.size())
        innerProcessors.get(index)->processMono(in, out, n);
    else if (in != out)
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(double));
}

// Handles one recursion level: n samples at this level's rate, f the factor still to gain (a power
// of two, at least 2), d the stage index. For factor 4 and n = 64, level 0 raises to 128, level 1
// to 256, the inner processor renders 256, and the decimators return 128, then 64.
template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::renderMonoLevel(const double* in, double* out, std::int32_t n,
                                                           std::int32_t f, std::int32_t d)
{
    Upsampler& up = *upsamplers.get(d);
    Downsampler& down = *downsamplers.get(d);
    // Mono shares the left channel's filter states and buffers with the stereo form.
    up.processUpsample(in, upBufferLeft[d], n, up.getInputStateLeft(), up.getOutputStateLeft());
    if (f == 2)
        renderInner(0, upBufferLeft[d], downBufferLeft[d], 2 * n);
    else
        renderMonoLevel(upBufferLeft[d], downBufferLeft[d], 2 * n, f / 2, d + 1);
    down.processDownsample(downBufferLeft[d], out, 2 * n, down.getInputStateLeft(), down.getOutputStateLeft());
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::renderStereoLevel(const double* inL, const double* inR, double* outL,
                                                             double* outR, std::int32_t n, std::int32_t f,
                                                             std::int32_t d)
{
    // Both channels use the same stage objects but separate states and buffers, so neither
    // disturbs the other's filter history.
    Upsampler& up = *upsamplers.get(d);
    Downsampler& down = *downsamplers.get(d);
    up.processUpsample(inL, upBufferLeft[d], n, up.getInputStateLeft(), up.getOutputStateLeft());
    up.processUpsample(inR, upBufferRight[d], n, up.getInputStateRight(), up.getOutputStateRight());
    if (f == 2)
    {
        renderInner(0, upBufferLeft[d], downBufferLeft[d], 2 * n);
        renderInner(1, upBufferRight[d], downBufferRight[d], 2 * n);
    }
    else
        renderStereoLevel(upBufferLeft[d], upBufferRight[d], downBufferLeft[d], downBufferRight[d], 2 * n, f / 2,
                          d + 1);
    down.processDownsample(downBufferLeft[d], outL, 2 * n, down.getInputStateLeft(), down.getOutputStateLeft());
    down.processDownsample(downBufferRight[d], outR, 2 * n, down.getInputStateRight(), down.getOutputStateRight());
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::renderMono(const double* in, double* out, std::int32_t n)
{
    // Tested before the capacity, because factor 1 uses no stage buffers and can render without
    // them.
    if (factor == 1 || stageCount == 0)
    {
        renderInner(0, in, out, n);
        return;
    }
    // No buffers exist until a prepareBlockSize call has succeeded, so the output is silence.
    // Clamping n keeps a negative count from turning into a huge size_t.
    if (bufferCapacity <= 0)
    {
        std::memset(out, 0, static_cast<std::size_t>(std::max(n, 0)) * sizeof(double));
        return;
    }
    // A block longer than the buffers runs in chunks; the output does not
    // depend on how a block is split.
    for (std::int32_t done = 0; done < n;)
    {
        // With a capacity of 512, a block of 1200 runs as 512, 512 and 176; the filter states
        // carry over between chunks.
        const std::int32_t chunk = std::min(n - done, bufferCapacity);
        renderMonoLevel(in + done, out + done, chunk, factor, 0);
        done += chunk;
    }
}

template <typename T, int C>
void PolyphaseIIROversamplerWrapper<T, C>::renderStereo(const double* inL, const double* inR, double* outL,
                                                        double* outR, std::int32_t n)
{
    if (factor == 1 || stageCount == 0)
    {
        renderInner(0, inL, outL, n);
        renderInner(1, inR, outR, n);
        return;
    }
    if (bufferCapacity <= 0)
    {
        std::memset(outL, 0, static_cast<std::size_t>(std::max(n, 0)) * sizeof(double));
        std::memset(outR, 0, static_cast<std::size_t>(std::max(n, 0)) * sizeof(double));
        return;
    }
    for (std::int32_t done = 0; done < n;)
    {
        // Both channels advance by the same chunk, which keeps them aligned.
        const std::int32_t chunk = std::min(n - done, bufferCapacity);
        renderStereoLevel(inL + done, inR + done, outL + done, outR + done, chunk, factor, 0);
        done += chunk;
    }
}

// Supplies the code for the instantiation the header declares extern. T has to be double here,
// since the render routines hand double pointers to stages that take T.
template class PolyphaseIIROversamplerWrapper<double, 1>;
}
