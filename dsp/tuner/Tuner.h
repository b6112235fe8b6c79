#pragma once

// The tuner's note bands and pitch analysis: 88 bands of a semitone each,
// one per piano key from A0 to C8, centred on base x 2^(i/12) with base =
// reference / 16 (13.75 Hz for A = 440 Hz), and the pitch analysis chain
// that delivers the detected frequency.
//
// The band values are rewritten in place when the calibration changes while
// the views and the audio thread may read them; each value is one relaxed
// atomic, stored and loaded whole.

#include "core/Array.h"
#include "core/String.h"
#include "dsp/tuner/PitchAccumulator.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Pyrix
{
template <typename T>
class Tuner
{
public:
    static constexpr int bandCount = 88;

    struct TunerRange
    {
        String name;
        std::atomic<double> centre{0.0};
        std::atomic<double> base{0.0};
        std::atomic<double> low{0.0};
        std::atomic<double> high{0.0};
        bool lowInclusive = true;
        bool highInclusive = false;

        TunerRange() = default;
        TunerRange(const TunerRange& other) { *this = other; }
        TunerRange& operator=(const TunerRange& other)
        {
            name = other.name;
            centre.store(other.getCentre(), std::memory_order_relaxed);
            base.store(other.getBase(), std::memory_order_relaxed);
            low.store(other.getLow(), std::memory_order_relaxed);
            high.store(other.getHigh(), std::memory_order_relaxed);
            lowInclusive = other.lowInclusive;
            highInclusive = other.highInclusive;
            return *this;
        }
        bool operator==(const TunerRange& other) const { return this == &other; }

        double getCentre() const { return centre.load(std::memory_order_relaxed); }
        double getBase() const { return base.load(std::memory_order_relaxed); }
        double getLow() const { return low.load(std::memory_order_relaxed); }
        double getHigh() const { return high.load(std::memory_order_relaxed); }

        bool contains(double f) const
        {
            const double lo = getLow();
            const double hi = getHigh();
            if (f == lo)
                return lowInclusive;
            if (f == hi)
                return highInclusive;
            return lo < f && f < hi;
        }
    };

    Tuner(int method, int windowSize, float rate, int hop, float referenceHz)
        : accumulator(method, windowSize, rate, hop), sampleRate(rate)
    {
        static const char* const noteNames[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
        const float base = referenceHz * 0.0625f;
        for (int i = 0; i < bandCount; ++i)
        {
            // Keys count from A0; the octave number rises at every C.
            const int octave = (i + 9) / 12;
            const char* note = noteNames[i % 12];
            char text[8];
            text[0] = note[0];
            int length = 1;
            text[length++] = static_cast<char>('0' + octave);
            if (note[1] == '#')
                text[length++] = '#';
            text[length] = '\0';
            TunerRange range;
            range.name = String(text);
            ranges.add(range);
        }
        setBase(base);
    }

    // Band i gets base b: centre = b x 2^(i/12) in single precision, low and
    // high a quarter tone either side in double precision.
    void setBase(float b)
    {
        for (int i = 0; i < ranges.size(); ++i)
        {
            TunerRange& r = ranges[i];
            const double bd = static_cast<double>(b);
            r.base.store(bd, std::memory_order_relaxed);
            r.centre.store(static_cast<double>(std::pow(2.0f, static_cast<float>(i) / 12.0f) * b),
                           std::memory_order_relaxed);
            r.low.store(std::pow(2.0, (static_cast<double>(i) - 0.5) / 12.0) * bd, std::memory_order_relaxed);
            r.high.store(std::pow(2.0, (static_cast<double>(i) + 0.5) / 12.0) * bd, std::memory_order_relaxed);
        }
    }

    // The band of a frequency: 0 below the lowest band, 87 at or above the
    // top of the highest; a frequency on a boundary belongs to the upper
    // band.
    std::int32_t findKeyIndex(float frequency) const
    {
        const double a = static_cast<double>(frequency);
        if (ranges.size() == 0 || a < ranges[0].getLow())
            return 0;
        if (a >= ranges[ranges.size() - 1].getHigh())
            return ranges.size() - 1;
        for (int i = 0; i < ranges.size(); ++i)
            if (ranges[i].contains(a))
                return i;
        return 0;
    }

    // The needle position of frequency f (Hz) inside its band: the band's
    // centre maps to its arithmetic midpoint 0.5, and the position is
    // linear in Hz from low (0) to high (1).
    double getBandPositionFor(double f) const
    {
        if (ranges.size() == 0 || f < ranges[0].getLow())
            return 0.0;
        if (f >= ranges[ranges.size() - 1].getHigh())
            return 1.0;
        int index = 0;
        for (int i = 0; i < ranges.size(); ++i)
            if (ranges[i].contains(f))
            {
                index = i;
                break;
            }
        const TunerRange& r = ranges[index];
        const double lo = r.getLow();
        const double hi = r.getHigh();
        const double scaled = f / (r.getCentre() / ((lo + hi) / 2.0));
        if (scaled > hi)
            return 1.0;
        if (scaled < lo)
            return 0.0;
        return static_cast<double>(static_cast<float>((scaled - lo) / (hi - lo)));
    }

    // The position of the last detected frequency.
    double getBandPosition() { return getBandPositionFor(getFrequency()); }

    // The last detected frequency in Hz (0 before the first window).
    double getFrequency()
    {
        T result = T(0);
        accumulator.getResult(&result);
        return static_cast<double>(sampleRate.load(std::memory_order_relaxed)) * static_cast<double>(result);
    }

    // The clarity of the analysis behind the last getFrequency (0 to 1).
    double getClarity() { return static_cast<double>(accumulator.getClarity()); }

    void setSampleRate(float rate) { sampleRate.store(rate, std::memory_order_relaxed); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }

    PitchAccumulator<T>& getAccumulator() { return accumulator; }
    const Array<TunerRange>& getRanges() const { return ranges; }

private:
    Array<TunerRange> ranges{16};
    PitchAccumulator<T> accumulator;
    std::atomic<float> sampleRate;
};
}
