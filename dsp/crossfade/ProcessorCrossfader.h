#pragma once

// Two instances of a processing class P, an active one that is heard and a
// standby one that follows its settings, driven by an owner.
//
// A change of a registered parameter, posted from any thread, reaches the
// audio thread through a latest-value record; at the start of the next block
// it is set on the standby instance and the output fades from the active to
// the standby instance over the fade length. At the end of the fade the old
// active instance takes the new settings, the two swap roles and the new
// standby is cleared. Changes of other parameters reach both instances at
// once on the caller's thread.
//
// When P can copy another instance's state (copyFrom), the standby starts
// from the active instance's contents before it takes the change, so a
// delay change fades between the old and the new delay of the same signal
// instead of fading in from an empty line.
//
// P offers getParameter(index), setParameter(index, value), setSampleRate and
// reset() or clear(); process() also needs processSample(x), and runs the
// active instance alone through processSamples(in, out, n) (n calls of
// processSample) where P has it. Owners that run
// P block-wise use applyPendingChanges, getStandby, getMixBuffer, mixFade and
// advanceFade.

#include "dsp/crossfade/CrossfadeBuffers.h"
#include "dsp/crossfade/CrossfadeInstancePair.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace Pyrix
{

template <typename P, typename T>
class ProcessorCrossfader : public CrossfadeInstancePair<P, T>
{
    using Pair = CrossfadeInstancePair<P, T>;

public:
    // One change of one inner parameter: its index and plain value.
    using ParameterChange = typename Pair::ParameterChange;

    ProcessorCrossfader(std::unique_ptr<P> activeOne, std::unique_ptr<P> standbyOne, float fadeMs, int curve)
        : Pair(std::move(activeOne), std::move(standbyOne), curve)
    {
        setFadeTime(instanceRate(activeInstance()), fadeMs);
    }

    virtual ~ProcessorCrossfader() = default;

    ProcessorCrossfader(const ProcessorCrossfader&) = delete;
    ProcessorCrossfader& operator=(const ProcessorCrossfader&) = delete;

    // Construction time: changes of this parameter are crossfaded from now on.
    using Pair::isRegistered;
    using Pair::registerParameter;

    // Any thread. A registered parameter (while crossfading is enabled) is
    // posted for the next block, the latest value winning; any other is set
    // on both instances at once.
    void setParameter(int index, float value)
    {
        if (!postChange(index, value))
            forBoth([&](P& p) { p.setParameter(index, value); });
    }

    using Pair::isCrossfadeEnabled;
    using Pair::setCrossfadeEnabled;

    // Audio thread, start of a block: takes the posted changes (only while no
    // fade runs; otherwise they wait for the first block after it). A change
    // to a value the active instance does not have goes to the standby and
    // starts a fade. Returns whether a fade runs.
    bool applyPendingChanges()
    {
        if (!crossfadeEnabled.load(std::memory_order_relaxed) || fading)
            return fading;
        bool standbyPrepared = false;
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            ParameterChange change;
            if (!pendingChanges.get(i)->latest.take(change))
                continue;
            const double current = static_cast<double>(activeInstance().getParameter(change.index));
            const double wanted = static_cast<double>(change.value);
            if (current == wanted)
                continue;
            if (!standbyPrepared)
            {
                startStandbyFromActive();
                standbyPrepared = true;
            }
            standbyInstance().setParameter(change.index, change.value);
            if (mixBufferCapacity > 0)
                fading = true;
        }
        // Without mix buffers (block size never prepared) there is nothing to
        // fade through: the change takes effect at once.
        if (standbyPrepared && !fading)
            swapInstances();
        return fading;
    }

    // Per-sample rendering for a P with processSample; in and out may be the
    // same buffer. n may exceed the prepared block size: a fade is then
    // rendered in chunks of the mix buffers' size.
    void process(const T* in, T* out, int n)
    {
        applyPendingChanges();
        int done = 0;
        while (done < n)
        {
            if (!fading)
            {
                P& active = activeInstance();
                if constexpr (requires(const T* a, T* b) { active.processSamples(a, b, 0); })
                    active.processSamples(in + done, out + done, n - done);
                else
                    for (int i = done; i < n; ++i)
                        out[i] = static_cast<T>(active.processSample(in[i]));
                return;
            }
            const int chunk = std::min(n - done, mixBufferCapacity);
            // The standby goes first so that in-place processing gives both
            // instances the unprocessed input.
            for (int i = 0; i < chunk; ++i)
                mixBufferLeft[i] = static_cast<T>(standbyInstance().processSample(in[done + i]));
            for (int i = 0; i < chunk; ++i)
                out[done + i] = static_cast<T>(activeInstance().processSample(in[done + i]));
            mixFade(out + done, 0, chunk);
            advanceFade(chunk);
            done += chunk;
        }
    }

    // Block-wise owners: fades out (the active instance's output) towards
    // the standby's output in mix buffer `channel` over n samples from the
    // current fade position. The weights follow the sample's index in the
    // fade, so any split of the fade into blocks gives the same output.
    void mixFade(T* out, int channel, int n)
    {
        T* mix = channel == 0 ? mixBufferLeft : mixBufferRight;
        crossfadeBuffersAt(out, mix, n, fadeStep, curveType, fadePosition);
    }

    // Block-wise owners: after mixing a faded block of n samples.
    void advanceFade(int n)
    {
        fadePosition += n;
        completeCrossfade();
    }

    // Ends a fade whose position has reached the fade length: the old active
    // instance takes the standby's values of the registered parameters, the
    // instances swap, the new standby is cleared.
    void completeCrossfade()
    {
        if (fadePosition < fadeLength)
            return;
        swapInstances();
        fading = false;
        fadePosition = 0;
    }

    // Preparation: the fade keeps its duration at the new rate; both
    // instances get the rate (active first).
    void setSampleRate(float rate)
    {
        rescaleFade(instanceRate(activeInstance()), rate);
        forBoth([&](P& p) { p.setSampleRate(rate); });
    }

    // Preparation: the mix buffers grow to the next power of two of n.
    void setBlockSize(int n)
    {
        if (n > 0)
            ensureMixCapacity(n);
    }

    // Clears both instances; a running fade starts again from its beginning.
    void reset()
    {
        forBoth([](P& p) { clearInstance(p); });
        fadePosition = 0;
    }

    P& getActive() { return activeInstance(); }
    P& getStandby() { return standbyInstance(); }
    const P& getActive() const { return activeInstance(); }
    const P& getStandby() const { return standbyInstance(); }
    T* getMixBuffer(int channel) { return channel == 0 ? mixBufferLeft : mixBufferRight; }
    std::int32_t getMixBufferCapacity() const { return mixBufferCapacity; }

    bool isFading() const { return fading; }
    std::int32_t getFadeLength() const { return fadeLength; }
    std::int32_t getFadePosition() const { return fadePosition; }
    T getFadeStep() const { return fadeStep; }
    std::int32_t getCurveType() const { return curveType; }

private:
    using Pair::activeInstance;
    using Pair::crossfadeEnabled;
    using Pair::curveType;
    using Pair::ensureMixCapacity;
    using Pair::fadeLength;
    using Pair::fadePosition;
    using Pair::fadeSamples;
    using Pair::fadeStep;
    using Pair::fading;
    using Pair::forBoth;
    using Pair::mixBufferCapacity;
    using Pair::mixBufferLeft;
    using Pair::mixBufferRight;
    using Pair::pendingChanges;
    using Pair::postChange;
    using Pair::rescaleFade;
    using Pair::setFadeLength;
    using Pair::setFadeTime;
    using Pair::standbyInstance;
    using Pair::swapRoles;

    void swapInstances()
    {
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            const int index = pendingChanges.get(i)->index;
            const auto wanted = standbyInstance().getParameter(index);
            if (!(static_cast<double>(activeInstance().getParameter(index)) == static_cast<double>(wanted)))
                activeInstance().setParameter(index, wanted);
        }
        swapRoles();
        clearInstance(standbyInstance());
    }

    void startStandbyFromActive()
    {
        if constexpr (requires(P & a, const P& b) { a.copyFrom(b); })
            standbyInstance().copyFrom(activeInstance());
    }

    static void clearInstance(P& instance)
    {
        if constexpr (requires { instance.reset(); })
            instance.reset();
        else
            instance.clear();
    }

    static float instanceRate(const P& instance)
    {
        if constexpr (requires { instance.getSampleRate(); })
            return static_cast<float>(instance.getSampleRate());
        else
            return 44100.0f;
    }
};

} // namespace Pyrix
