#pragma once

// An audio processor that owns two processors of the same kind and is used
// in their place: an active one that is heard and a standby one that follows
// its settings. A change of a registered parameter, posted from any thread,
// is set on the standby at the start of the next block and the output fades
// from the active to the standby over the fade time; then the two swap, the
// old one takes the new settings and is reset. Every other change reaches
// both processors at once. The wrapper mirrors the active processor's
// parameters, metadata, states and channel mode.

#include "dsp/crossfade/CrossfadeBuffers.h"
#include "dsp/crossfade/CrossfadeInstancePair.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace Pyrix
{

template <typename T>
class SpecializedAudioProcessorCrossfader : public ProgrammableSpecializedAudioProcessor<T>,
                                            public CrossfadeInstancePair<ProgrammableSpecializedAudioProcessor<T>, T>
{
public:
    using Processor = ProgrammableSpecializedAudioProcessor<T>;

private:
    using Pair = CrossfadeInstancePair<Processor, T>;

public:
    // One change of one inner parameter: its index and normalised value.
    using ParameterChange = typename Pair::ParameterChange;

    SpecializedAudioProcessorCrossfader(std::unique_ptr<Processor> activeProcessor,
                                        std::unique_ptr<Processor> standbyProcessor, float fadeMs, int curve)
        : Processor(activeProcessor->getComponentName(), activeProcessor->getNumParameters(),
                    activeProcessor->getNumInputs(), activeProcessor->getNumOutputs(),
                    activeProcessor->getSampleRate()),
          Pair(std::move(activeProcessor), std::move(standbyProcessor), curve)
    {
        setFadeTime(activeInstance().getSampleRate(), fadeMs);

        this->setMasterState(activeInstance().getMasterState(), true);
        this->setProcessingState(activeInstance().getProcessingState());
        this->setChannelMode(activeInstance().getChannelMode());
        for (int i = 0; i < activeInstance().getNumParameters(); ++i)
            this->defineParameter(i, activeInstance().getParameter(i).name, activeInstance().getValue(i),
                                  activeInstance().getParameterRange(i));
        for (const auto& entry : activeInstance().getMetadataEntries())
            this->defineMetadata(entry.key, entry.value.value);
        this->applyAllParameters();
    }

    ~SpecializedAudioProcessorCrossfader() override
    {
        // The standby first, then the active processor; the mix buffers go
        // with the pair.
        instances[1 - activeSlot.load(std::memory_order_relaxed)].reset();
        instances[activeSlot.load(std::memory_order_relaxed)].reset();
    }

    // Construction time: changes of this parameter are crossfaded from now on.
    using Pair::isRegistered;
    using Pair::registerParameter;

    using Pair::setCrossfadeEnabled;

    Processor& getActive() { return activeInstance(); }
    Processor& getStandby() { return standbyInstance(); }
    bool isFading() const { return fading; }
    std::int32_t getFadeLength() const { return fadeLength; }
    std::int32_t getFadePosition() const { return fadePosition; }
    std::int32_t getMixBufferCapacity() const { return mixBufferCapacity; }

    // Audio thread, start of every render call (only while no fade runs).
    void applyPendingChanges()
    {
        if (!crossfadeEnabled.load(std::memory_order_relaxed) || fading)
            return;
        bool changed = false;
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            ParameterChange change;
            if (!pendingChanges.get(i)->latest.take(change))
                continue;
            if (activeInstance().getValue(change.index) == change.value)
                continue;
            standbyInstance().setParameter(change.index, change.value);
            changed = true;
        }
        if (!changed)
            return;
        if (mixBufferCapacity > 0)
            fading = true;
        else
            swapProcessors(); // nothing to fade through: the change takes effect at once
    }

    // Audio thread, at a block start: for owners that prepare the standby
    // themselves (its settings set directly, not through registered
    // parameters), starts the fade to it now. Without mix buffers the two
    // swap at once. False, changing nothing, while a fade runs.
    bool startFade()
    {
        if (fading)
            return false;
        fadePosition = 0;
        if (mixBufferCapacity > 0)
            fading = true;
        else
            swapProcessors();
        return true;
    }

    // Audio thread, or while no block runs: for owners that prepare the
    // standby themselves, makes it the active processor at once (ending a
    // running fade), where there is nothing to fade from (after a reset).
    void switchNow()
    {
        swapProcessors();
        fading = false;
        fadePosition = 0;
    }

    // Ends a fade whose position has reached the fade length.
    void completeCrossfade()
    {
        if (fadePosition < fadeLength)
            return;
        swapProcessors();
        fading = false;
        fadePosition = 0;
    }

    // Processor hooks.
    void prepareSampleRate(float rate) override
    {
        rescaleFade(activeInstance().getSampleRate(), rate);
        forBoth([&](Processor& p) { p.setSampleRate(rate); });
    }

    void prepareBlockSize(std::int32_t n) override
    {
        forBoth([&](Processor& p) { p.setBlockSize(n); });
        ensureMixCapacity(n);
    }

    void resetState() override
    {
        forBoth([&](Processor& p) { p.reset(); });
        fadePosition = 0;
    }

    bool supportsChannelMode(std::int32_t mode) const override { return activeInstance().supportsChannelMode(mode); }

    void tempoChanged(float bpm) override
    {
        forBoth([&](Processor& p) { p.setTempo(bpm); });
    }

    void masterStateChanged(std::int32_t state) override
    {
        forBoth([&](Processor& p) { p.setMasterState(state, true); });
    }

    void processingStateChanged(std::int32_t state) override
    {
        forBoth([&](Processor& p) { p.setProcessingState(state); });
    }

    void channelModeChanged(std::int32_t mode) override
    {
        forBoth([&](Processor& p) { p.setChannelMode(mode); });
    }

    using AudioProcessor::renderDualMono;
    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToDual;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;

    void renderMono(const T* in, T* out, std::int32_t n) override
    {
        render(
            n, 1, [&](Processor& p, int at, T* o0, T*, int len) { p.processMono(in + at, o0, len); },
            [&](int at) { return std::pair<T*, T*>(out + at, nullptr); });
    }

    void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n) override
    {
        render(
            n, 2, [&](Processor& p, int at, T* o0, T* o1, int len) { p.processMonoToStereo(in + at, o0, o1, len); },
            [&](int at) { return std::pair<T*, T*>(outL + at, outR + at); });
    }

    void renderMonoToDual(const T* in, T* out1, T* out2, std::int32_t n) override
    {
        render(
            n, 2, [&](Processor& p, int at, T* o0, T* o1, int len) { p.processMonoToDual(in + at, o0, o1, len); },
            [&](int at) { return std::pair<T*, T*>(out1 + at, out2 + at); });
    }

    void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n) override
    {
        render(
            n, 2,
            [&](Processor& p, int at, T* o0, T* o1, int len) { p.processStereo(inL + at, inR + at, o0, o1, len); },
            [&](int at) { return std::pair<T*, T*>(outL + at, outR + at); });
    }

    void renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n) override
    {
        render(
            n, 2,
            [&](Processor& p, int at, T* o0, T* o1, int len) { p.processDualMono(in1 + at, in2 + at, o0, o1, len); },
            [&](int at) { return std::pair<T*, T*>(out1 + at, out2 + at); });
    }

    // Component hooks.
    bool acceptParameterValue(int index, float value) override
    {
        return activeInstance().acceptParameterValue(index, value);
    }

    Result validateMetadata(const String& key, const Variant& value) override
    {
        return activeInstance().validateMetadata(key, value);
    }

    void parameterChanged(int index, float value) override
    {
        if (!postChange(index, value))
            forBoth([&](Processor& p) { p.setParameter(index, value); });
    }

    void defaultChanged(int index, float value) override
    {
        forBoth([&](Processor& p) { p.setDefault(index, value); });
    }

    void rangeChanged(int index, const ParameterRange& range) override
    {
        forBoth([&](Processor& p) { p.setParameterRange(index, range); });
    }

    void referenceCommitted() override
    {
        forBoth([&](Processor& p) { p.commitAsReference(); });
    }

    void metadataChanged(const String& key, const Variant& value) override
    {
        forBoth([&](Processor& p) { p.setMetadata(key, value); });
    }

private:
    using Pair::activeInstance;
    using Pair::activeSlot;
    using Pair::crossfadeEnabled;
    using Pair::curveType;
    using Pair::ensureMixCapacity;
    using Pair::fadeLength;
    using Pair::fadePosition;
    using Pair::fadeStep;
    using Pair::fading;
    using Pair::forBoth;
    using Pair::instances;
    using Pair::mixBufferCapacity;
    using Pair::mixBufferLeft;
    using Pair::mixBufferRight;
    using Pair::pendingChanges;
    using Pair::postChange;
    using Pair::rescaleFade;
    using Pair::setFadeTime;
    using Pair::standbyInstance;
    using Pair::swapRoles;

    void swapProcessors()
    {
        for (int i = 0; i < pendingChanges.size(); ++i)
        {
            const int index = pendingChanges.get(i)->index;
            const float wanted = standbyInstance().getValue(index);
            if (!(activeInstance().getValue(index) == wanted))
                activeInstance().setParameter(index, wanted);
        }
        swapRoles();
        standbyInstance().reset();
    }

    // One form: `call` renders a processor from the input at an offset into
    // one or two buffers; `outputs` gives the caller's outputs at an offset.
    template <typename Call, typename Outputs>
    void render(std::int32_t n, int channels, Call&& call, Outputs&& outputs)
    {
        applyPendingChanges();
        int done = 0;
        while (done < n)
        {
            if (!fading)
            {
                const auto out = outputs(done);
                call(activeInstance(), done, out.first, out.second, n - done);
                return;
            }
            const int len = std::min<int>(n - done, mixBufferCapacity);
            const auto out = outputs(done);
            // The standby first, so that in-place calls give both processors
            // the unprocessed input.
            call(standbyInstance(), done, mixBufferLeft, mixBufferRight, len);
            call(activeInstance(), done, out.first, out.second, len);
            crossfadeBuffersAt(out.first, mixBufferLeft, len, fadeStep, curveType, fadePosition);
            if (channels > 1)
                crossfadeBuffersAt(out.second, mixBufferRight, len, fadeStep, curveType, fadePosition);
            fadePosition += len;
            completeCrossfade();
            done += len;
        }
    }
};

} // namespace Pyrix
