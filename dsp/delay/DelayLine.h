#pragma once

// Circular sample buffer behind every delay of the system.
//
// The line holds its delay as a whole number of samples. Owners either use the
// per-sample helpers (read, write, advance) or the indices directly. The
// buffer is allocated only by the constructors, ensureCapacity, setMaxDelay
// and setSampleRate, which are preparation calls; setDelay never allocates: a
// delay beyond what the buffer holds is clamped to the longest delay that
// fits, so a delay change during playback can never reallocate memory the
// audio thread is reading.

#include "core/Uncopyable.h"
#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Pyrix
{

// Units of setDelay and samplesForDuration.
enum DelayUnit : int
{
    delayUnitSamples = 0,
    delayUnitMilliseconds = 1,
    delayUnitSeconds = 2
};

// A duration as whole samples: samples are taken as they are, milliseconds and
// seconds rounded up. Negative, non-finite or unrepresentable results and
// unknown units give 0.
inline std::int32_t samplesForDuration(int value, int unit, float sampleRate)
{
    double samples;
    switch (unit)
    {
        case delayUnitSamples:
            samples = static_cast<double>(value);
            break;
        case delayUnitMilliseconds:
            samples = std::ceil(static_cast<double>(value) * static_cast<double>(sampleRate) / 1000.0);
            break;
        case delayUnitSeconds:
            samples = std::ceil(static_cast<double>(value) * static_cast<double>(sampleRate));
            break;
        default:
            return 0;
    }
    if (!(samples >= 0.0) || samples > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(samples);
}

// ceil(x) as a non-negative int32; 0 when negative, NaN or too large.
inline std::int32_t ceilToSampleCount(double x)
{
    const double c = std::ceil(x);
    if (!(c >= 0.0) || c > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(c);
}

template <typename T>
class DelayLine : private Uncopyable
{
public:
    // One second at 44100 Hz in a buffer of two seconds.
    DelayLine() { allocate(88200); }

    // A line of delayMs at sampleRate in a buffer of twice that length.
    DelayLine(float delayMs, float rate) : sampleRate(rate), readIndex(0), writeIndex(0), delay(0)
    {
        delay = ceilToSampleCount(static_cast<double>(delayMs) * static_cast<double>(rate) / 1000.0);
        const std::int64_t wanted = 2 * static_cast<std::int64_t>(delay);
        if (wanted > 0 && wanted <= std::numeric_limits<std::int32_t>::max())
            allocate(static_cast<std::int32_t>(wanted));
        if (capacity == 0)
            delay = 0;
        writeIndex = delay;
    }

    virtual ~DelayLine() { freeAlignedBuffer(buffer); }

    // Silences the line: zero buffer, write position at the delay, read at 0.
    virtual void clear()
    {
        if (buffer != nullptr)
            std::memset(buffer, 0, static_cast<std::size_t>(capacity) * sizeof(T));
        writeIndex = delay;
        readIndex = 0;
    }

    // Takes the other line's positions, delay and contents, so that this line
    // continues exactly where the other one is. Refused (false, nothing
    // changed) when this buffer is smaller than the other's; samples beyond
    // the other's capacity are cleared.
    virtual bool copyFrom(const DelayLine& other)
    {
        if (&other == this)
            return true;
        if (capacity < other.capacity)
            return false;
        if (other.capacity > 0)
            std::memcpy(buffer, other.buffer, static_cast<std::size_t>(other.capacity) * sizeof(T));
        if (capacity > other.capacity)
            std::memset(buffer + other.capacity, 0, static_cast<std::size_t>(capacity - other.capacity) * sizeof(T));
        readIndex = other.readIndex;
        writeIndex = other.writeIndex;
        delay = other.delay;
        return true;
    }

    // The same operations under the names the cabinet code uses.
    void reset() { clear(); }
    bool copyState(const DelayLine& other) { return copyFrom(other); }

    // Sets the delay (samples, milliseconds or seconds, rounded up to whole
    // samples). The contents stay: only the read position moves. A delay
    // beyond getMaxDelay() is clamped to it. Never allocates.
    void setDelay(int value, int unit)
    {
        std::int32_t n = samplesForDuration(value, unit, sampleRate);
        if (n > getMaxDelay())
            n = getMaxDelay();
        if (n == delay)
            return;
        std::int32_t r = writeIndex - n;
        if (r < 0)
            r += capacity;
        readIndex = r;
        delay = n;
    }

    // Preparation: makes the buffer able to hold a delay of n samples. When it
    // cannot yet, the capacity is doubled until it exceeds n and a new silent
    // buffer replaces the old one (write position at the delay, read at 0).
    // Returns false when n cannot be held (the line is then unchanged).
    bool ensureCapacity(std::int32_t n)
    {
        if (n < capacity)
            return true;
        if (n < 0 || n == std::numeric_limits<std::int32_t>::max())
            return false;
        std::int64_t grown = capacity > 0 ? capacity : 1;
        while (grown <= n)
            grown *= 2;
        if (grown > std::numeric_limits<std::int32_t>::max())
            grown = static_cast<std::int64_t>(n) + 1;
        if (!allocate(static_cast<std::int32_t>(grown)))
            return false;
        writeIndex = delay;
        readIndex = 0;
        return true;
    }

    // Preparation: a buffer of exactly n + 1 samples, so that the longest
    // delay it holds is n. When the capacity changes, a new silent buffer
    // replaces the old one (write position at the delay, read at 0) and a
    // longer delay is clamped to n. Returns false when n cannot be held (the
    // line is then unchanged).
    bool setMaxDelay(std::int32_t n)
    {
        if (n < 0 || n == std::numeric_limits<std::int32_t>::max())
            return false;
        if (n + 1 == capacity)
            return true;
        if (!allocate(n + 1))
            return false;
        delay = std::min(delay, n);
        writeIndex = delay;
        readIndex = 0;
        return true;
    }

    // Preparation: a new rate keeps the delay's duration and the longest
    // duration the buffer covers, in a buffer of just that many samples at
    // the new rate (silent when its size changes).
    void setSampleRate(float rate)
    {
        if (rate == sampleRate)
            return;
        const double ratio =
            (sampleRate > 0.0f && rate > 0.0f) ? static_cast<double>(rate) / static_cast<double>(sampleRate) : 0.0;
        const auto scaled = [&](std::int32_t samples) {
            return ceilToSampleCount(static_cast<double>(samples) * static_cast<double>(rate) /
                                     static_cast<double>(sampleRate));
        };
        // delay x new rate / old rate, which is the delay's duration at the
        // new rate, without an intermediate rounding to milliseconds.
        const std::int32_t n = ratio > 0.0 ? scaled(delay) : 0;
        if (ratio > 0.0 && capacity > 1)
            setMaxDelay(scaled(capacity - 1));
        setDelay(n, delayUnitSamples);
        sampleRate = rate;
    }

    // Per-sample access for owners that run the line themselves.
    T read() const { return buffer[readIndex]; }
    // What read() would give with a delay of n samples (at most
    // getMaxDelay()): a second read position, for an owner that fades from
    // one delay to another.
    T readAt(std::int32_t n) const
    {
        std::int32_t r = writeIndex - n;
        if (r < 0)
            r += capacity;
        return buffer[r];
    }
    void write(T x) { buffer[writeIndex] = x; }
    void advance()
    {
        if (++readIndex >= capacity)
            readIndex = 0;
        if (++writeIndex >= capacity)
            writeIndex = 0;
    }

    // Write, read, advance: the plain delay of one sample.
    T process(T x)
    {
        buffer[writeIndex] = x;
        const T d = buffer[readIndex];
        advance();
        return d;
    }

    // The next n values read() would give while n samples are written,
    // without moving: valid while the delay is at least n (no sample read is
    // written in between).
    void peekBlock(T* out, std::int32_t n) const
    {
        std::int32_t r = readIndex;
        for (std::int32_t done = 0; done < n;)
        {
            const std::int32_t run = std::min(n - done, capacity - r);
            std::memcpy(out + done, buffer + r, static_cast<std::size_t>(run) * sizeof(T));
            done += run;
            r += run;
            if (r >= capacity)
                r = 0;
        }
    }

    // n samples of write and advance.
    void writeBlock(const T* in, std::int32_t n)
    {
        for (std::int32_t done = 0; done < n;)
        {
            const std::int32_t run = std::min(n - done, capacity - writeIndex);
            std::memcpy(buffer + writeIndex, in + done, static_cast<std::size_t>(run) * sizeof(T));
            done += run;
            writeIndex += run;
            if (writeIndex >= capacity)
                writeIndex = 0;
        }
        readIndex += n % capacity;
        if (readIndex >= capacity)
            readIndex -= capacity;
    }

    // Whether n samples can be run as one block: every sample they read was
    // written before the block, and none they read is overwritten by it.
    bool canRunBlock(std::int32_t n) const { return delay >= n && delay >= 1 && delay + n <= capacity; }

    // n samples of read, write and advance as one block (valid when
    // canRunBlock(n)): f(read, write, offset, run) for each stretch where
    // both positions run contiguously, read[m] being what read() gives and
    // write[m] where write() puts sample offset + m.
    template <typename F>
    void runBlock(std::int32_t n, F&& f)
    {
        for (std::int32_t done = 0; done < n;)
        {
            const std::int32_t run = std::min({n - done, capacity - readIndex, capacity - writeIndex});
            f(static_cast<const T*>(buffer + readIndex), buffer + writeIndex, done, run);
            done += run;
            readIndex += run;
            if (readIndex >= capacity)
                readIndex = 0;
            writeIndex += run;
            if (writeIndex >= capacity)
                writeIndex = 0;
        }
    }

    // n calls of process(); out must not be in.
    void processBlock(const T* in, T* out, std::int32_t n)
    {
        if (!canRunBlock(n))
        {
            for (std::int32_t j = 0; j < n; ++j)
                out[j] = process(in[j]);
            return;
        }
        runBlock(n, [&](const T* read, T* write, std::int32_t offset, std::int32_t run) {
            std::memcpy(out + offset, read, static_cast<std::size_t>(run) * sizeof(T));
            std::memcpy(write, in + offset, static_cast<std::size_t>(run) * sizeof(T));
        });
    }

    float getSampleRate() const { return sampleRate; }
    std::int32_t getDelay() const { return delay; }
    std::int32_t getCapacity() const { return capacity; }
    std::int32_t getReadIndex() const { return readIndex; }
    std::int32_t getWriteIndex() const { return writeIndex; }
    const T* getBuffer() const { return buffer; }

    // The longest delay the buffer holds.
    std::int32_t getMaxDelay() const { return capacity > 0 ? capacity - 1 : 0; }

protected:
    float sampleRate = 44100.0f;
    T* buffer = nullptr;
    std::int32_t capacity = 0;
    std::int32_t readIndex = 0;
    std::int32_t writeIndex = 44100;
    std::int32_t delay = 44100;

    // Replaces the buffer by a silent one of n samples; keeps the old buffer
    // when the allocation fails.
    bool allocate(std::int32_t n)
    {
        T* replacement = allocateAlignedBuffer<T>(n);
        if (replacement == nullptr)
            return false;
        freeAlignedBuffer(buffer);
        buffer = replacement;
        capacity = n;
        return true;
    }
};

} // namespace Pyrix
