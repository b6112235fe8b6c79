#pragma once

// Feeds one input to N inner processors and blends their outputs with N
// weights (the cabinet simulator combines its two cabinets with one per
// channel). While more than one weight is non-zero every inner processor
// renders into its own scratch buffers and the weighted sum is the output;
// otherwise only the inner processor of the one non-zero weight renders,
// straight into the output, scaled by its weight. With every weight 0 the
// output is silent.
//
// Inner processors are not owned. Weights may be set from another thread:
// all N weights are one atomic value (setWeights publishes them together),
// and each block derives its routing from the one set of weights it reads,
// so a block never meets a half-written balance such as (0, 0).
//
// A new set of weights is not taken at once: each weight glides to its new
// value over a few milliseconds (every processor with a weight on the way
// renders meanwhile), so a balance knob never clicks.

#include "dsp/crossfade/SmoothedGain.h"
#include "framework/SpecializedAudioProcessor.h"
#include "framework/TemporaryBufferHolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace Pyrix
{

template <typename T, int N>
class SpecializedAudioProcessorSplitterMerger : public SpecializedAudioProcessor<T>
{
    static_assert(N >= 1, "at least one inner processor");

public:
    // The N weights, handed over as one value.
    struct WeightSet
    {
        float w[N];
    };
    static_assert(std::atomic<WeightSet>::is_always_lock_free, "the weights must be one lock-free atomic value");

    SpecializedAudioProcessorSplitterMerger(std::int32_t inputs, std::int32_t outputs, float rate)
        : SpecializedAudioProcessor<T>(inputs, outputs, rate), buffers(512)
    {
        WeightSet initial{};
        for (int k = 0; k < N; ++k)
        {
            inner[k].store(nullptr, std::memory_order_relaxed);
            initial.w[k] = 0.5f;
        }
        weights.store(initial, std::memory_order_relaxed);
        updateRouting();
        for (SmoothedGain& glide : glides)
            glide.setSampleRate(rate);
    }

    ~SpecializedAudioProcessorSplitterMerger() override = default;

    // Gives the processor this merger's rate, block size and tempo, then
    // stores it in slot index.
    void setInnerProcessor(int index, SpecializedAudioProcessor<T>* processor)
    {
        if (processor != nullptr)
        {
            if (this->getSampleRate() > 0.0f)
                processor->setSampleRate(this->getSampleRate());
            if (this->getBlockSize() > 0)
                processor->setBlockSize(this->getBlockSize());
            if (this->getTempo() > 0.0f)
                processor->setTempo(this->getTempo());
        }
        inner[index].store(processor, std::memory_order_release);
    }

    SpecializedAudioProcessor<T>* getInnerProcessor(int index) const
    {
        return inner[index].load(std::memory_order_acquire);
    }

    // One weight; the others keep their values (one atomic update, so
    // concurrent writers of different weights do not undo each other).
    void setWeight(int index, float value)
    {
        WeightSet current = weights.load(std::memory_order_relaxed);
        WeightSet next;
        do
        {
            next = current;
            next.w[index] = value;
        } while (!weights.compare_exchange_weak(current, next, std::memory_order_relaxed));
        updateRouting();
    }

    // All weights at once: a block sees the old set or the new one.
    void setWeights(const WeightSet& set)
    {
        weights.store(set, std::memory_order_relaxed);
        updateRouting();
    }

    float getWeight(int index) const { return weights.load(std::memory_order_relaxed).w[index]; }
    WeightSet getWeights() const { return weights.load(std::memory_order_relaxed); }
    bool isBlending() const { return routingOf(getWeights()).blending; }
    int getSoleIndex() const { return routingOf(getWeights()).sole; }

    // Remembers the first non-zero weight, which runs (silenced) should
    // every weight become 0.
    void updateRouting()
    {
        const int first = firstNonZero(getWeights());
        if (first >= 0)
            soleIndex.store(first, std::memory_order_relaxed);
    }

    void prepareSampleRate(float rate) override
    {
        for (SmoothedGain& glide : glides)
            glide.setSampleRate(rate);
        forEachInner([rate](SpecializedAudioProcessor<T>& p) { p.setSampleRate(rate); });
    }

    void prepareBlockSize(std::int32_t n) override
    {
        buffers.grow(n);
        forEachInner([n](SpecializedAudioProcessor<T>& p) { p.setBlockSize(n); });
    }

    void resetState() override
    {
        for (SmoothedGain& glide : glides)
            glide.snap();
        forEachInner([](SpecializedAudioProcessor<T>& p) { p.reset(); });
    }

    float getProcessingLatency() const override
    {
        const SpecializedAudioProcessor<T>* first = getInnerProcessor(0);
        return first != nullptr ? first->getLatency() : 0.0f;
    }

    void tempoChanged(float bpm) override
    {
        forEachInner([bpm](SpecializedAudioProcessor<T>& p) { p.setTempo(bpm); });
    }

    using AudioProcessor::renderDualMono;
    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToDual;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;

    void renderMono(const T* in, T* out, std::int32_t n) override
    {
        render(
            n,
            [&](SpecializedAudioProcessor<T>& p, int offset, T* const* o, int len) {
                p.processMono(in + offset, o[0], len);
            },
            [&](int offset) {
                return std::array<T*, 2>{out + offset, nullptr};
            },
            1);
    }

    void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n) override
    {
        render(
            n,
            [&](SpecializedAudioProcessor<T>& p, int offset, T* const* o, int len) {
                p.processMonoToStereo(in + offset, o[0], o[1], len);
            },
            [&](int offset) {
                return std::array<T*, 2>{outL + offset, outR + offset};
            },
            2);
    }

    void renderMonoToDual(const T* in, T* out1, T* out2, std::int32_t n) override
    {
        render(
            n,
            [&](SpecializedAudioProcessor<T>& p, int offset, T* const* o, int len) {
                p.processMonoToDual(in + offset, o[0], o[1], len);
            },
            [&](int offset) {
                return std::array<T*, 2>{out1 + offset, out2 + offset};
            },
            2);
    }

    void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n) override
    {
        render(
            n,
            [&](SpecializedAudioProcessor<T>& p, int offset, T* const* o, int len) {
                p.processStereo(inL + offset, inR + offset, o[0], o[1], len);
            },
            [&](int offset) {
                return std::array<T*, 2>{outL + offset, outR + offset};
            },
            2);
    }

    void renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override
    {
        render(
            n,
            [&](SpecializedAudioProcessor<T>& p, int offset, T* const* o, int len) {
                p.processDualMono(in1 + offset, in2 + offset, o[0], o[1], len);
            },
            [&](int offset) {
                return std::array<T*, 2>{out1 + offset, out2 + offset};
            },
            2);
    }

private:
    template <typename F>
    void forEachInner(F&& f)
    {
        for (int k = 0; k < N; ++k)
            if (SpecializedAudioProcessor<T>* p = getInnerProcessor(k))
                f(*p);
    }

    // Runs one form: `call` renders an inner processor from the input at an
    // offset into the given channel buffers; `outputs` gives the caller's
    // output buffers at an offset; `channels` is the form's output count.
    template <typename Call, typename Outputs>
    void render(std::int32_t n, Call&& call, Outputs&& outputs, int channels)
    {
        if (n < 1)
            return;
        const WeightSet set = weights.load(std::memory_order_relaxed);
        bool gliding = false;
        for (int k = 0; k < N; ++k)
        {
            glides[k].setTarget(set.w[k]);
            gliding = gliding || !glides[k].isSettled() || glides[k].getCurrent() != static_cast<double>(set.w[k]);
        }
        if (gliding)
        {
            renderGliding(n, call, outputs, channels);
            return;
        }
        const Routing routing = routingOf(set);
        if (!routing.blending)
        {
            const int k = routing.sole;
            const float w = set.w[k];
            const auto out = outputs(0);
            SpecializedAudioProcessor<T>* p = getInnerProcessor(k);
            if (p != nullptr)
                call(*p, 0, out.data(), n);
            for (int c = 0; c < channels; ++c)
            {
                if (p == nullptr)
                    std::memset(out[c], 0, static_cast<std::size_t>(n) * sizeof(T));
                else
                    scale(out[c], static_cast<T>(w), n);
            }
            return;
        }

        // Blending through the scratch buffers, in chunks they can hold (the
        // input is read before the output is written, so both may be the
        // same buffer).
        const int capacity = buffers.getCapacity();
        if (capacity < 1)
            return;
        for (int offset = 0; offset < n; offset += capacity)
        {
            const int len = std::min(capacity, n - offset);
            T* sum[2] = {buffers[0], buffers[1]};
            T* part[2] = {buffers[2], buffers[3]};
            for (int k = 0; k < N; ++k)
            {
                SpecializedAudioProcessor<T>* p = getInnerProcessor(k);
                const T w = static_cast<T>(set.w[k]);
                T* const* target = k == 0 ? sum : part;
                if (p != nullptr)
                    call(*p, offset, target, len);
                else
                    for (int c = 0; c < channels; ++c)
                        std::memset(target[c], 0, static_cast<std::size_t>(len) * sizeof(T));
                for (int c = 0; c < channels; ++c)
                {
                    if (k == 0)
                        scale(sum[c], w, len);
                    else
                        for (int i = 0; i < len; ++i)
                            sum[c][i] += w * part[c][i];
                }
            }
            const auto out = outputs(offset);
            for (int c = 0; c < channels; ++c)
                std::memcpy(out[c], sum[c], static_cast<std::size_t>(len) * sizeof(T));
        }
    }

    // While weights glide: every processor with a weight that is or is
    // going to be non-zero renders, its output weighted sample by sample.
    template <typename Call, typename Outputs>
    void renderGliding(std::int32_t n, Call&& call, Outputs&& outputs, int channels)
    {
        const int capacity = buffers.getCapacity();
        if (capacity < 1)
            return;
        for (int offset = 0; offset < n; offset += capacity)
        {
            const int len = std::min(capacity, n - offset);
            T* sum[2] = {buffers[0], buffers[1]};
            T* part[2] = {buffers[2], buffers[3]};
            T* w = buffers[4];
            for (int c = 0; c < channels; ++c)
                std::memset(sum[c], 0, static_cast<std::size_t>(len) * sizeof(T));
            for (int k = 0; k < N; ++k)
            {
                SmoothedGain& glide = glides[k];
                const bool silent = glide.isSettled() && glide.getCurrent() == 0.0 && glide.getTarget() == 0.0f;
                for (int i = 0; i < len; ++i)
                    w[i] = static_cast<T>(glide.next());
                SpecializedAudioProcessor<T>* p = getInnerProcessor(k);
                if (silent || p == nullptr)
                    continue;
                call(*p, offset, part, len);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < len; ++i)
                        sum[c][i] += w[i] * part[c][i];
            }
            const auto out = outputs(offset);
            for (int c = 0; c < channels; ++c)
                std::memcpy(out[c], sum[c], static_cast<std::size_t>(len) * sizeof(T));
        }
    }

    static void scale(T* samples, T gain, int n)
    {
        for (int i = 0; i < n; ++i)
            samples[i] *= gain;
    }

    // Blending while more than one weight is non-zero; otherwise the one
    // inner processor of the first non-zero weight (the remembered one when
    // every weight is 0).
    struct Routing
    {
        bool blending;
        int sole;
    };

    static int firstNonZero(const WeightSet& set)
    {
        for (int k = 0; k < N; ++k)
            if (set.w[k] != 0.0f)
                return k;
        return -1;
    }

    Routing routingOf(const WeightSet& set) const
    {
        int nonZero = 0;
        for (int k = 0; k < N; ++k)
            if (set.w[k] != 0.0f)
                ++nonZero;
        const int first = firstNonZero(set);
        return Routing{nonZero > 1, first >= 0 ? first : soleIndex.load(std::memory_order_relaxed)};
    }

    std::atomic<SpecializedAudioProcessor<T>*> inner[N];
    std::atomic<WeightSet> weights;
    std::atomic<int> soleIndex{0};
    // Audio thread: the weights as heard, gliding to the set ones.
    SmoothedGain glides[N];
    TemporaryBufferHolder<T, 5> buffers;
};

} // namespace Pyrix
