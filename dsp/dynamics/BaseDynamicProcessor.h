#pragma once

// Dynamics base: a threshold and an attack/release follower built from two
// envelope detectors, whose coefficients advance the processor's own
// envelope.
//
// Settings may change on another thread while the audio thread processes:
// the threshold, the times and the coefficients are each one atomic value
// (relaxed), so a sample sees either the old or the new value of each.

#include "dsp/dynamics/EnvelopeDetector.h"

#include <atomic>
#include <cmath>

namespace Pyrix
{

template <typename T>
class BaseDynamicProcessor
{
public:
    BaseDynamicProcessor() : attackDetector(10.0f, 44100.0f), releaseDetector(100.0f, 44100.0f)
    {
        attackCoefficient.store(attackDetector.getCoefficient(), std::memory_order_relaxed);
        releaseCoefficient.store(releaseDetector.getCoefficient(), std::memory_order_relaxed);
    }

    virtual void setAttackTime(double ms)
    {
        attackDetector.setTime(static_cast<T>(ms));
        attackCoefficient.store(attackDetector.getCoefficient(), std::memory_order_relaxed);
    }

    virtual double getAttackTime() const { return static_cast<double>(attackDetector.getTime()); }

    virtual void setReleaseTime(double ms)
    {
        releaseDetector.setTime(static_cast<T>(ms));
        releaseCoefficient.store(releaseDetector.getCoefficient(), std::memory_order_relaxed);
    }

    virtual double getReleaseTime() const { return static_cast<double>(releaseDetector.getTime()); }

    virtual void setTimes(double attackMs, double releaseMs)
    {
        setAttackTime(attackMs);
        setReleaseTime(releaseMs);
    }

    // dB relative to full scale; the linear threshold is 10^(dB / 20).
    virtual void setThreshold(double dB)
    {
        thresholdDb.store(dB, std::memory_order_relaxed);
        thresholdGain.store(std::pow(10.0, dB * 0.05), std::memory_order_relaxed);
    }

    virtual double getThreshold() const { return thresholdDb.load(std::memory_order_relaxed); }

    // Both detectors keep their times and recompute their coefficients.
    virtual void setSampleRate(float rate)
    {
        attackDetector.setSampleRate(rate);
        releaseDetector.setSampleRate(rate);
        attackCoefficient.store(attackDetector.getCoefficient(), std::memory_order_relaxed);
        releaseCoefficient.store(releaseDetector.getCoefficient(), std::memory_order_relaxed);
    }

    virtual void reset()
    {
        envelope = static_cast<T>(0);
        attackDetector.reset();
        releaseDetector.reset();
    }

    virtual ~BaseDynamicProcessor() = default;

    // out[i] = processSample(in[i]); in and out may be the same buffer.
    virtual void processBlock(const T* in, T* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample(in[i]);
    }

    // A follower of the value itself: rises with the attack coefficient,
    // falls with the release coefficient.
    virtual T processSample(T x)
    {
        const T c = x > envelope ? attackCoefficient.load(std::memory_order_relaxed)
                                 : releaseCoefficient.load(std::memory_order_relaxed);
        envelope += (x - envelope) * c;
        return envelope;
    }

    T getEnvelope() const { return envelope; }
    double getThresholdGain() const { return thresholdGain.load(std::memory_order_relaxed); }
    T getAttackCoefficient() const { return attackCoefficient.load(std::memory_order_relaxed); }
    T getReleaseCoefficient() const { return releaseCoefficient.load(std::memory_order_relaxed); }

protected:
    std::atomic<double> thresholdGain{1.0};
    std::atomic<double> thresholdDb{0.0};
    EnvelopeDetector<T> attackDetector;
    EnvelopeDetector<T> releaseDetector;
    // The detectors' coefficients as the audio thread reads them.
    std::atomic<T> attackCoefficient{static_cast<T>(0)};
    std::atomic<T> releaseCoefficient{static_cast<T>(0)};
    T envelope = static_cast<T>(0);
};

} // namespace Pyrix
