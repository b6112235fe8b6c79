#pragma once

// Programmable delay effect with C delay lines and eight parameters:
// 0 "Status", 1 "Delay Time" (ms), 2 "Delay Tempo" (a note value of the host
// tempo), 3 "BPM Sync", 4 "Feedback", 5 "Dry Level", 6 "Wet Level",
// 7 "Tail Spillover" (the echoes ring out after the effect is switched off).
//
// Memory: the lines are sized when the effect is built or prepared, for the
// longest delay its parameters allow at the current rate and no more: the
// end of the "Delay Time" range or a tempo-synced delay of up to
// longestSyncedDelayMs, whichever is longer. A longer request (a synced note
// value at a very slow tempo) is clamped to that, so no delay change ever
// allocates. The lines hold single-precision samples, as the chain's signal
// is; the feedback and mix arithmetic runs in T.
//
// Threads: parameter and tempo changes arrive on whatever thread makes them;
// they only post the new delay and the clear requests, which the audio
// thread adopts at the start of its next render call. Feedback and levels
// are single atomic values read at the start of each render call.
//
// Changes while the echoes sound: the feedback and the levels glide to a new
// value (SmoothedGain, per sample), and a new delay fades the lines' output
// from the old read position to the new one over delayFadeMs (raised
// cosine), the feedback taking the faded output too, so that neither a knob
// nor a jump of the delay time (a new note value, "BPM Sync" switched, a
// program) puts a click into the echoes. A delay asked for during such a
// fade starts its own fade when that one ends. Silent lines (just cleared,
// or before the first render call) take a new delay at once.

#include "core/String.h"
#include "dsp/delay/DelayLine.h"
#include "dsp/crossfade/SmoothedGain.h"
#include "framework/BufferUtilities.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Pyrix
{

template <typename T, int C>
class BaseMultichannelDelayEffect : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    enum Parameter : int
    {
        statusParameter = 0,
        delayTimeParameter = 1,
        delayTempoParameter = 2,
        bpmSyncParameter = 3,
        feedbackParameter = 4,
        dryLevelParameter = 5,
        wetLevelParameter = 6,
        tailSpilloverParameter = 7
    };

    static constexpr int tempoTableCount = 21;

    // The longest tempo-synced delay the lines are sized for: three whole
    // notes (the longest note value) at 120 BPM, and every note value up to a
    // whole note down to 40 BPM.
    static constexpr double longestSyncedDelayMs = 6000.0;

    // The longest tail, in ms.
    static constexpr double longestTailMs = 120000.0;

    // How long the output fades from one delay to the next.
    static constexpr double delayFadeMs = 20.0;

    BaseMultichannelDelayEffect(const String& name, int parameterCount, double minDelayMs, double maxDelayMs,
                                float rate)
        : ProgrammableSpecializedAudioProcessor<T>(name, parameterCount, 2, 2, rate), longestTimeMs(maxDelayMs)
    {
        for (int c = 0; c < C; ++c)
        {
            lines[c].setSampleRate(rate);
            lines[c].setMaxDelay(longestDelay());
            lines[c].setDelay(samplesForMs(maxDelayMs), delayUnitSamples);
            lines[c].clear();
        }
        requestedDelay.store(lines[0].getDelay(), std::memory_order_relaxed);
        prepareGlides(rate);

        tempoTable = allocateAlignedBuffer<float>(tempoTableCount);
        static const float noteValues[tempoTableCount] = {
            1.0f / 48.0f, 1.0f / 32.0f, 3.0f / 64.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f,
            1.0f / 8.0f,  3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,
            3.0f / 4.0f,  2.0f / 3.0f,  1.0f,         3.0f / 2.0f,  4.0f / 3.0f,  2.0f,         3.0f};
        if (tempoTable != nullptr)
            std::copy(noteValues, noteValues + tempoTableCount, tempoTable);

        const auto unit = [](float lo, float hi) { return ParameterRange(lo, hi, ParameterRange::Linear, true, true); };
        this->defineParameter(statusParameter, "Status", 1.0f, unit(0.0f, 1.0f));
        this->defineParameter(delayTimeParameter, "Delay Time", 0.5f,
                              unit(static_cast<float>(minDelayMs), static_cast<float>(maxDelayMs)));
        this->defineParameter(delayTempoParameter, "Delay Tempo", 0.5f, unit(0.0f, 1.0f));
        this->defineParameter(bpmSyncParameter, "BPM Sync", 0.0f, unit(0.0f, 1.0f));
        this->defineParameter(feedbackParameter, "Feedback", 0.5f, unit(0.0f, 1.0f));
        this->defineParameter(dryLevelParameter, "Dry Level", 1.0f, unit(0.0f, 1.0f));
        this->defineParameter(wetLevelParameter, "Wet Level", 0.5f, unit(0.0f, 1.0f));
        this->defineParameter(tailSpilloverParameter, "Tail Spillover", 0.0f, unit(0.0f, 1.0f));
        this->applyAllParameters();
    }

    ~BaseMultichannelDelayEffect() override { freeAlignedBuffer(tempoTable); }

    // Asked first by parameterChanged; true takes the change as handled.
    virtual bool interceptParameterChange(int index, float value)
    {
        (void)index;
        (void)value;
        return false;
    }

    // Any thread: the delay every line takes at the next render call (clamped
    // to the longest delay the lines hold), then the tail length.
    void setDelaySamples(std::int32_t n)
    {
        const std::int32_t longest = lines[0].getMaxDelay();
        requestedDelay.store(std::clamp<std::int32_t>(n, 0, longest), std::memory_order_relaxed);
        computeTailLength();
    }

    // The delay the lines have or take at the next render call.
    std::int32_t getDelaySamples() const { return requestedDelay.load(std::memory_order_relaxed); }

    std::int32_t delaySamplesFromTime(float normalised) const
    {
        const double ms =
            static_cast<double>(this->getParameterRange(delayTimeParameter).fromNormalisedMirrored(normalised));
        return ceilToSampleCount(ms * static_cast<double>(this->getSampleRate()) / 1000.0);
    }

    std::int32_t delaySamplesFromTempo(float normalised) const
    {
        return delaySamplesFromTempo(normalised, this->getTempo());
    }

    // The note value of the table entry (int)(21 v), 21 folded onto 20, at
    // the given tempo; a whole note lasts 60000 / tempo x 4 ms.
    std::int32_t delaySamplesFromTempo(float normalised, float bpm) const
    {
        int index = static_cast<int>(static_cast<float>(tempoTableCount) * normalised);
        index = std::clamp(index, 0, tempoTableCount - 1);
        const double wholeNoteMs = 60000.0 / static_cast<double>(bpm) * 4.0;
        const double ms = static_cast<double>(noteValue(index)) * wholeNoteMs;
        return ceilToSampleCount(ms * static_cast<double>(this->getSampleRate()) / 1000.0);
    }

    // The tail: the echoes fall by "Feedback" x 0.99 per repeat from the wet
    // level until they are below 1e-6; the tail lasts four delays per repeat,
    // at most two minutes. It is the transition length towards bypassed.
    void computeTailLength()
    {
        const double rate = static_cast<double>(this->getSampleRate());
        const double ms = rate > 0.0 ? std::max(0.0, static_cast<double>(getDelaySamples()) / rate * 1000.0) : 0.0;
        const double g = static_cast<double>(this->getValue(feedbackParameter)) * 0.99;
        double e = wetGain.load(std::memory_order_relaxed);
        double count = 1.0;
        while (e > 0.000001)
        {
            // a feedback of 1 or more never decays: the longest tail
            if (count * ms * 4.0 >= longestTailMs || count > 1.0e6)
                break;
            e *= g;
            count += 1.0;
        }
        const double tail = std::min(longestTailMs, count * ms * 4.0);
        tailMs.store(tail, std::memory_order_relaxed);
        this->setTransition(static_cast<float>(tail), ProcessingState::Bypassed, false);
    }

    double getTailLengthMs() const { return tailMs.load(std::memory_order_relaxed); }
    float noteValue(int index) const { return tempoTable != nullptr ? tempoTable[index] : 0.0f; }
    const DelayLine<float>& getLine(int c) const { return lines[c]; }
    double getFeedback() const { return feedback.load(std::memory_order_relaxed); }
    double getWetGain() const { return wetGain.load(std::memory_order_relaxed); }
    double getDryGain() const { return dryGain.load(std::memory_order_relaxed); }
    bool isBpmSynced() const { return bpmSync.load(std::memory_order_relaxed); }

    // Preparation: every line keeps its delay's duration and holds the
    // longest delay at the new rate.
    // The glides and the delay fade keep their durations; a running fade
    // ends, and the next block takes the levels as they are set.
    void prepareSampleRate(float rate) override
    {
        adoptPendingChanges();
        takeDelayAtOnce();
        for (int c = 0; c < C; ++c)
        {
            if (lines[c].getSampleRate() != rate)
                lines[c].setSampleRate(rate);
            lines[c].setMaxDelay(longestDelay());
        }
        requestedDelay.store(lines[0].getDelay(), std::memory_order_relaxed);
        prepareGlides(rate);
        computeTailLength();
    }

    // Clears the lines (at the start of the next render call when it comes
    // from another thread while rendering).
    void resetState() override { clearRequested.store(true, std::memory_order_release); }

    void tempoChanged(float bpm) override
    {
        if (bpmSync.load(std::memory_order_relaxed))
            setDelaySamples(delaySamplesFromTempo(this->getValue(delayTempoParameter), bpm));
    }

    void masterStateChanging(std::int32_t state, bool force) override
    {
        if (state != ProcessingState::Bypassed)
            return;
        if (this->getValue(tailSpilloverParameter) >= 0.5f && !force)
            this->setProcessingState(ProcessingState::BypassWithTail);
        else
            this->reset();
    }

    void parameterChanged(int index, float value) override
    {
        if (interceptParameterChange(index, value))
            return;
        switch (index)
        {
            case statusParameter:
                if (value >= 0.5f)
                    this->setProcessingState(ProcessingState::Active);
                else if (this->getValue(tailSpilloverParameter) >= 0.5f)
                    this->setProcessingState(ProcessingState::BypassWithTail);
                else
                {
                    this->setProcessingState(ProcessingState::Bypassed);
                    this->reset();
                }
                break;
            case delayTimeParameter:
                if (!bpmSync.load(std::memory_order_relaxed))
                    setDelaySamples(delaySamplesFromTime(value));
                break;
            case delayTempoParameter:
                if (bpmSync.load(std::memory_order_relaxed))
                    setDelaySamples(delaySamplesFromTempo(value));
                break;
            case bpmSyncParameter:
                bpmSync.store(value >= 0.5f, std::memory_order_relaxed);
                if (value >= 0.5f)
                    setDelaySamples(delaySamplesFromTempo(this->getValue(delayTempoParameter)));
                else
                    setDelaySamples(delaySamplesFromTime(this->getValue(delayTimeParameter)));
                break;
            case feedbackParameter:
                feedback.store(static_cast<double>(value), std::memory_order_relaxed);
                computeTailLength();
                break;
            case dryLevelParameter:
                dryGain.store(static_cast<double>(this->getPlainValue(dryLevelParameter)), std::memory_order_relaxed);
                break;
            case wetLevelParameter:
                wetGain.store(static_cast<double>(this->getPlainValue(wetLevelParameter)), std::memory_order_relaxed);
                computeTailLength();
                break;
            default:
                break;
        }
    }

    // Preparation: the lines hold the longest delay of the new "Delay Time"
    // range (or the longest synced delay, when that is longer).
    void rangeChanged(int index, const ParameterRange& range) override
    {
        if (index != delayTimeParameter)
            return;
        longestTimeMs = static_cast<double>(std::max(range.start, range.end));
        if (longestDelay() == lines[0].getMaxDelay())
            return;
        adoptPendingChanges();
        takeDelayAtOnce();
        for (int c = 0; c < C; ++c)
            lines[c].setMaxDelay(longestDelay());
        const std::int32_t n = std::min(requestedDelay.load(std::memory_order_relaxed), lines[0].getMaxDelay());
        for (int c = 0; c < C; ++c)
            lines[c].setDelay(n, delayUnitSamples);
        requestedDelay.store(n, std::memory_order_relaxed);
    }

protected:
    // The feedback, the levels and the weight of the new read position for
    // one sample.
    struct Gains
    {
        T feedback;
        T wet;
        T dry;
        T newWeight;
    };

    // Audio thread, start of a render call: a requested clear, then a
    // requested delay (at once into silent lines, else faded to when no fade
    // runs), and the levels' targets. A switched-off delay renders only
    // while its owner fades it out: the clear that switching off asked for
    // waits until the delay is on again, so the echoes fade with the rest.
    void adoptPendingChanges()
    {
        const bool switchedOff = this->getEffectiveState() == ProcessingState::Bypassed;
        bool cleared = false;
        if (!switchedOff && clearRequested.exchange(false, std::memory_order_acquire))
        {
            for (int c = 0; c < C; ++c)
                lines[c].clear();
            cleared = true;
        }
        if (cleared || delaySnapPending)
            takeDelayAtOnce();
        else if (!fadingDelay)
            startDelayFade();
        feedbackGlide.setTarget(static_cast<float>(feedback.load(std::memory_order_relaxed)));
        wetGlide.setTarget(static_cast<float>(wetGain.load(std::memory_order_relaxed)));
        dryGlide.setTarget(static_cast<float>(dryGain.load(std::memory_order_relaxed)));
    }

    // After adoptPendingChanges: nothing glides or fades, so every sample of
    // the block takes steadyGains() and the lines' own read position.
    bool isSteady() const
    {
        return !fadingDelay && feedbackGlide.isSteady() && wetGlide.isSteady() && dryGlide.isSteady();
    }

    Gains steadyGains() const
    {
        return Gains{static_cast<T>(feedbackGlide.getTarget()), static_cast<T>(wetGlide.getTarget()),
                     static_cast<T>(dryGlide.getTarget()), T(1)};
    }

    // The gains of the next sample while something glides or fades; call
    // endSample() after the sample.
    Gains nextGains()
    {
        T weight = T(1);
        if (fadingDelay)
        {
            const double phase = static_cast<double>(fadePosition + 1) / static_cast<double>(fadeLength);
            weight = static_cast<T>(0.5 - 0.5 * std::cos(3.14159265358979323846 * phase));
        }
        return Gains{static_cast<T>(feedbackGlide.next()), static_cast<T>(wetGlide.next()),
                     static_cast<T>(dryGlide.next()), weight};
    }

    // Moves the delay fade on by one sample; at its end the old read
    // position is dropped, and a delay asked for meanwhile starts its fade.
    void endSample()
    {
        if (!fadingDelay || ++fadePosition < fadeLength)
            return;
        fadingDelay = false;
        startDelayFade();
    }

    // Line c's delayed sample: during a delay fade the old and the new read
    // positions mixed by the new one's weight.
    template <bool Gliding>
    T tap(int c, T newWeight) const
    {
        const DelayLine<float>& line = lines[c];
        if constexpr (Gliding)
            if (fadingDelay)
                return newWeight * static_cast<T>(line.read()) +
                       (T(1) - newWeight) * static_cast<T>(line.readAt(fadeFromDelay));
        return static_cast<T>(line.read());
    }

    std::int32_t samplesForMs(double ms) const
    {
        return ceilToSampleCount(static_cast<double>(this->getSampleRate()) * ms / 1000.0);
    }

    // The delay asked for, without a fade (a running one ends).
    void takeDelayAtOnce()
    {
        fadingDelay = false;
        delaySnapPending = false;
        const std::int32_t n = requestedDelay.load(std::memory_order_relaxed);
        if (n != lines[0].getDelay())
            for (int c = 0; c < C; ++c)
                lines[c].setDelay(n, delayUnitSamples);
    }

    // A delay asked for that the lines do not have yet: they take it, and
    // the output fades to it from the old read position.
    void startDelayFade()
    {
        const std::int32_t old = lines[0].getDelay();
        const std::int32_t n = requestedDelay.load(std::memory_order_relaxed);
        if (n == old)
            return;
        for (int c = 0; c < C; ++c)
            lines[c].setDelay(n, delayUnitSamples);
        fadeFromDelay = old;
        fadePosition = 0;
        fadingDelay = true;
    }

    // The glides' and the delay fade's durations at the rate; the next block
    // takes the levels' targets at once.
    void prepareGlides(float rate)
    {
        for (SmoothedGain* glide : {&feedbackGlide, &wetGlide, &dryGlide})
        {
            glide->setSampleRate(rate);
            glide->snap();
        }
        fadeLength = std::max<std::int32_t>(1, samplesForMs(delayFadeMs));
    }

    // The longest delay the lines hold at the current rate, in samples.
    std::int32_t longestDelay() const { return samplesForMs(std::max(longestTimeMs, longestSyncedDelayMs)); }

    DelayLine<float> lines[C];
    double longestTimeMs;
    float* tempoTable = nullptr;
    std::atomic<double> feedback{0.5};
    std::atomic<double> wetGain{0.5};
    std::atomic<double> dryGain{1.0};
    std::atomic<bool> bpmSync{false};
    std::atomic<std::int32_t> requestedDelay{0};
    std::atomic<bool> clearRequested{false};
    std::atomic<double> tailMs{0.0};

    // Audio thread: the levels' glides and the fade between two delays.
    SmoothedGain feedbackGlide;
    SmoothedGain wetGlide;
    SmoothedGain dryGlide;
    std::int32_t fadeFromDelay = 0;
    std::int32_t fadeLength = 1;
    std::int32_t fadePosition = 0;
    bool fadingDelay = false;
    bool delaySnapPending = true;
};

} // namespace Pyrix
