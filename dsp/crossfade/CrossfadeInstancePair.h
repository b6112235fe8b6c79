#pragma once

// The machinery shared by ProcessorCrossfader and
// SpecializedAudioProcessorCrossfader: two instances of P in fixed slots, one
// atomic index telling which is heard, the latest-value records of the
// crossfaded parameters, the progress of a fade and the two mix buffers the
// standby renders into. What a change, a swap and a render do is left to the
// crossfader; everything here is protected for it to use and re-export.

#include "core/OwnedPointersArray.h"
#include "dsp/ConcurrentObject.h"
#include "framework/BufferUtilities.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace Pyrix
{

template <typename P, typename T>
class CrossfadeInstancePair
{
public:
    // One change of one inner parameter: its index and value.
    struct ParameterChange
    {
        std::int32_t index;
        float value;
    };

    CrossfadeInstancePair(const CrossfadeInstancePair&) = delete;
    CrossfadeInstancePair& operator=(const CrossfadeInstancePair&) = delete;

protected:
    CrossfadeInstancePair(std::unique_ptr<P> activeOne, std::unique_ptr<P> standbyOne, int curve)
        : instances{std::move(activeOne), std::move(standbyOne)}, pendingChanges(16), curveType(curve)
    {}

    ~CrossfadeInstancePair()
    {
        freeAlignedBuffer(mixBufferLeft);
        freeAlignedBuffer(mixBufferRight);
    }

    struct Record
    {
        explicit Record(int parameterIndex) : index(parameterIndex), latest(ParameterChange{parameterIndex, -1.0f}) {}
        const std::int32_t index;
        ConcurrentObject<ParameterChange> latest;
    };

    // Construction time: changes of this parameter are crossfaded from now on.
    void registerParameter(int index)
    {
        if (findRecord(index) == nullptr)
            pendingChanges.push(new Record(index));
    }

    bool isRegistered(int index) const { return findRecord(index) != nullptr; }

    void setCrossfadeEnabled(bool enabled) { crossfadeEnabled.store(enabled, std::memory_order_relaxed); }
    bool isCrossfadeEnabled() const { return crossfadeEnabled.load(std::memory_order_relaxed); }

    // Any thread: while crossfading is enabled, a change of a registered
    // parameter is posted for the next block (the latest value winning) and
    // true returned; false leaves the change to the caller.
    bool postChange(int index, float value)
    {
        if (!crossfadeEnabled.load(std::memory_order_relaxed))
            return false;
        Record* record = findRecord(index);
        if (record == nullptr)
            return false;
        record->latest.write(ParameterChange{index, value});
        return true;
    }

    P& activeInstance() const { return *instances[activeSlot.load(std::memory_order_acquire)]; }
    P& standbyInstance() const { return *instances[1 - activeSlot.load(std::memory_order_acquire)]; }

    // The active instance, then the standby, with the roles read once.
    template <typename F>
    void forBoth(F&& f)
    {
        const int a = activeSlot.load(std::memory_order_acquire);
        f(*instances[a]);
        f(*instances[1 - a]);
    }

    Record* findRecord(int index) const
    {
        for (int i = 0; i < pendingChanges.size(); ++i)
            if (pendingChanges.get(i)->index == index)
                return pendingChanges.get(i);
        return nullptr;
    }

    // The standby becomes the active instance.
    void swapRoles() { activeSlot.store(1 - activeSlot.load(std::memory_order_relaxed), std::memory_order_release); }

    // The mix buffers grow to the next power of two of n (at least 1); they
    // never shrink, and a failed allocation keeps the old ones.
    void ensureMixCapacity(std::int32_t n)
    {
        std::int64_t p = 1;
        while (p < n)
            p *= 2;
        if (p > std::numeric_limits<std::int32_t>::max() || mixBufferCapacity >= p)
            return;
        T* left = allocateAlignedBuffer<T>(p);
        T* right = allocateAlignedBuffer<T>(p);
        if (left == nullptr || right == nullptr)
        {
            freeAlignedBuffer(left);
            freeAlignedBuffer(right);
            return;
        }
        freeAlignedBuffer(mixBufferLeft);
        freeAlignedBuffer(mixBufferRight);
        mixBufferLeft = left;
        mixBufferRight = right;
        mixBufferCapacity = static_cast<std::int32_t>(p);
    }

    // ceil of a length in samples, at least one sample.
    static std::int32_t fadeSamples(double samples)
    {
        const double c = std::ceil(samples);
        if (!(c >= 1.0))
            return 1;
        if (c > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(c);
    }

    void setFadeLength(std::int32_t length)
    {
        fadeLength = length;
        fadeStep = static_cast<T>(1) / static_cast<T>(length);
        fadePosition = 0;
    }

    // The fade of fadeMs milliseconds at the given rate.
    void setFadeTime(float rate, float fadeMs)
    {
        setFadeLength(fadeSamples(static_cast<double>(rate) * static_cast<double>(fadeMs) / 1000.0));
    }

    // A rate change: the fade keeps its duration (when both rates are
    // positive) and a running fade starts again from its beginning.
    void rescaleFade(float oldRate, float rate)
    {
        if (oldRate > 0.0f && rate > 0.0f)
            setFadeLength(fadeSamples(static_cast<double>(fadeLength) * static_cast<double>(rate) /
                                      static_cast<double>(oldRate)));
        fadePosition = 0;
    }

    // The two instances stay in their slots; which one is heard is one
    // atomic index, so a setter on another thread always reaches both even
    // while the audio thread swaps their roles.
    std::unique_ptr<P> instances[2];
    std::atomic<int> activeSlot{0};
    OwnedPointersArray<Record> pendingChanges;
    std::atomic<bool> crossfadeEnabled{true};
    bool fading = false;
    std::int32_t curveType;
    std::int32_t fadeLength = 1;
    std::int32_t fadePosition = 0;
    T fadeStep = static_cast<T>(1);
    T* mixBufferLeft = nullptr;
    T* mixBufferRight = nullptr;
    std::int32_t mixBufferCapacity = 0;
};

} // namespace Pyrix
