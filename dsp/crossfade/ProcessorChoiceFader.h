#pragma once

// Crossfades from one processor of a choice to another when the choice
// changes, instead of cutting from the output of one to that of the other.
//
// Over fadeMs a raised-cosine curve w moves from 0 to 1, and the output is
// cos(pi/2 x w) x outgoing(input) + sin(pi/2 x w) x incoming(sin(pi/2 x w)
// x input): equal power, with no corner at either end. Two different
// processors (two amplifier models, say) share little of their phase, so
// equal power keeps the level nearer to both sides' than equal gain, which
// dips where they are out of phase. Both processors
// render for the whole fade. The incoming one is reset when its fade
// starts, so it starts from its rest point instead of from the state it
// was left in, and it hears its input rise from nothing with its weight,
// so what it makes of its start (a circuit that settles, an onset of its
// own) begins as smoothly as the fade. The outgoing one hears the input as
// it is until its weight is 0.
//
// A choice made during a fade waits for the fade's end (the latest one
// wins) and then fades in from there; choosing the processor that is
// fading in forgets the waiting one. Only two processors render at once.
//
// The weights are counted per sample, so the output is the same for any
// block split. Until the first block rendered after construction or snap()
// a choice is taken at once: a choice made before the sound starts is no
// change to fade. Everything but prepare() belongs to the audio thread and
// allocates nothing.

#include "framework/AudioProcessor.h"
#include "framework/TemporaryBufferHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Pyrix
{
template <typename T>
class ProcessorChoiceFader
{
public:
    static constexpr double fadeMs = 30.0;

    ProcessorChoiceFader() : buffers(0) {}

    // Not the audio thread: the scratch buffers for pieces of up to n
    // samples (longer blocks fade in pieces), and the fade's length at the
    // rate. A fade under way keeps its place (at most the new length).
    void prepare(float rate, std::int32_t n)
    {
        if (rate > 0.0f && std::isfinite(rate))
            length = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(rate * fadeMs / 1000.0)));
        if (n > 0)
            buffers.grow(n);
        position = std::min(position, length);
    }

    // The next choice is taken at once.
    void snap() { snapPending = true; }

    // Chooses p (not null).
    void choose(AudioProcessor& p)
    {
        if (snapPending || chosen == nullptr)
        {
            snapPending = false;
            chosen = &p;
            outgoing = nullptr;
            waiting = nullptr;
            return;
        }
        if (outgoing != nullptr)
        {
            waiting = &p == chosen ? nullptr : &p;
            return;
        }
        if (&p != chosen)
            start(p);
    }

    // Ends a fade at once, with the waiting choice taken: for a time when
    // the output is not heard.
    void settle()
    {
        outgoing = nullptr;
        if (waiting != nullptr)
        {
            chosen = waiting;
            waiting = nullptr;
            chosen->reset();
        }
    }

    bool isFading() const { return outgoing != nullptr; }
    // The samples the fade under way has still to run (0 with none).
    std::int32_t getRemaining() const { return outgoing != nullptr ? length - position : 0; }
    // Whether the next choice is taken at once (no fade).
    bool takesNextChoiceAtOnce() const { return snapPending || chosen == nullptr; }
    // The processor fading out, if any, and the one heard or fading in.
    AudioProcessor* getOutgoing() const { return outgoing; }
    AudioProcessor* getChosen() const { return chosen; }
    // The processor heard when every fade has ended.
    AudioProcessor* getChoice() const { return waiting != nullptr ? waiting : chosen; }

    // Renders n samples of the choice (its render routine, whatever its
    // processing state), fading where a fade is under way. in may be out.
    void renderMono(const T* in, T* out, std::int32_t n)
    {
        snapPending = false;
        if (chosen == nullptr)
        {
            if (in != out)
                std::copy(in, in + n, out);
            return;
        }
        std::int32_t done = 0;
        const std::int32_t capacity = buffers.getCapacity();
        while (done < n && outgoing != nullptr && capacity > 0)
        {
            const std::int32_t count = std::min({n - done, length - position, capacity});
            fade(in + done, out + done, count);
            done += count;
            if (position >= length)
            {
                outgoing = nullptr;
                if (waiting != nullptr)
                {
                    AudioProcessor& next = *waiting;
                    waiting = nullptr;
                    start(next);
                }
            }
        }
        if (done < n)
            chosen->renderMono(in + done, out + done, n - done);
    }

private:
    void start(AudioProcessor& p)
    {
        outgoing = chosen;
        chosen = &p;
        position = 0;
        p.reset();
    }

    void fade(const T* in, T* out, std::int32_t count)
    {
        T* x = buffers[0];
        T* incomingGains = buffers[1];
        T* outgoingGains = buffers[2];
        T* fromOutgoing = buffers[3];
        T* fromIncoming = buffers[4];
        constexpr double halfPi = 1.57079632679489661923;
        for (std::int32_t i = 0; i < count; ++i)
        {
            ++position;
            const double t = static_cast<double>(position) / static_cast<double>(length);
            const double w = 0.5 - 0.5 * std::cos(2.0 * halfPi * t);
            const double incoming = std::sin(halfPi * w);
            incomingGains[i] = static_cast<T>(incoming);
            outgoingGains[i] = static_cast<T>(std::cos(halfPi * w));
            x[i] = static_cast<T>(incoming * static_cast<double>(in[i]));
        }
        // Both read the input before the output (which may be the input) is
        // written.
        outgoing->renderMono(in, fromOutgoing, count);
        chosen->renderMono(x, fromIncoming, count);
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = outgoingGains[i] * fromOutgoing[i] + incomingGains[i] * fromIncoming[i];
    }

    TemporaryBufferHolder<T, 5> buffers;
    AudioProcessor* chosen = nullptr;
    AudioProcessor* outgoing = nullptr;
    AudioProcessor* waiting = nullptr;
    std::int32_t length = 1323;
    std::int32_t position = 0;
    bool snapPending = true;
};
} // namespace Pyrix
