#pragma once

// Fades a processor in and out when it is switched on or off, instead of
// cutting between its output and its input. The owner runs the processor
// through the fader; the processor's own state (Active or Bypassed, its
// master state included) says where the fade goes, so whoever switches it
// needs to know nothing of the fade.
//
// Over fadeMs a raised-cosine weight g moves between 0 (bypassed) and 1
// (processed); the output is (1 - g) x input + g x processed(g x input).
// The processor keeps running for the whole fade (a switched-off one is run
// through its render routines directly), and it hears its input faded too,
// so what it makes of the switch (an echo of the first sample after it, a
// reverb's onset) starts as smoothly as the fade. Outside a fade the
// processor runs through its own entries untouched. A switch back during a
// fade turns it round where it is.
//
// The processor's sample type is T; the caller's buffers are float or
// double. A processor outside the framework (a circuit with a state of its
// own) is faded through the entry that takes whether it is on and its two
// routines. The fade is counted per sample, so the output is the same for
// any block split.
// Until the first block after construction or snap() the fader takes the
// processor's state as it finds it: a state set before the sound starts is
// not a switch to fade.
// A switch met while a crossfade before the processor runs (the amplifier
// models a program changes, see followCrossfade) fades over the rest of
// that crossfade instead of fadeMs, so what fades out there is heard
// through the switch as it was rather than through the new one.

#include "framework/AudioProcessor.h"
#include "framework/ProcessingState.h"
#include "framework/TemporaryBufferHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Pyrix
{
template <typename T>
class SwitchFader
{
public:
    static constexpr double fadeMs = 5.0;

    SwitchFader() : buffers(0) {}

    // Not the audio thread: the scratch buffers for blocks of up to n
    // samples, and the fade's length at the rate.
    void prepare(float rate, std::int32_t n)
    {
        if (rate > 0.0f && std::isfinite(rate))
            length = ownLength =
                std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(rate * fadeMs / 1000.0)));
        if (n > 0)
        {
            buffers.grow(n);
            if (static_cast<std::size_t>(buffers.getCapacity()) > weights.size())
                weights.resize(static_cast<std::size_t>(buffers.getCapacity()));
        }
        position = std::min(position, length);
    }

    void snap() { snapPending = true; }

    // The next process call comes while a crossfade before the processor
    // has remaining samples to run (from that block's start): a switch it
    // meets fades over them. Taken by that call alone.
    void followCrossfade(std::int32_t remaining) { crossfadeRemaining = std::max<std::int32_t>(0, remaining); }

    // Whether the processor is heard at all now: on, or still fading out.
    bool isHeard(const AudioProcessor& p) const { return isOn(p) || position > 0; }
    bool isFading() const { return position > 0 && position < length; }

    template <typename S>
    void processMono(AudioProcessor& p, const S* in, S* out, std::int32_t n)
    {
        auto render = [&p](const T* x, T* y, std::int32_t count) { p.renderMono(x, y, count); };
        auto plain = [&p](const S* x, S* y, std::int32_t count) { p.processMono(x, y, count); };
        fadeMono(p.getEffectiveState(), in, in, out, n, render, plain);
    }

    // A processor that is on or off by a state of its own: render(x, y,
    // count) renders whatever that state says (the fade's part), plain(in,
    // out, count) runs the processor as its state says (outside a fade).
    template <typename S, typename Render, typename Plain>
    void processMono(bool on, const S* in, S* out, std::int32_t n, Render&& render, Plain&& plain)
    {
        fadeMono(on ? ProcessingState::Active : ProcessingState::Bypassed, in, in, out, n, render, plain);
    }

    // The same with a bypass sound of its own: dry (the input delayed as
    // much as the processor delays it, say) is what plays while the
    // processor is off and what the fade mixes with the processor's output,
    // while the processor hears in. Switching then moves between two aligned
    // signals.
    template <typename S, typename Render, typename Plain>
    void processMono(bool on, const S* in, const S* dry, S* out, std::int32_t n, Render&& render, Plain&& plain)
    {
        auto played = [&](const S* x, S* y, std::int32_t count) {
            if (on)
                plain(x, y, count);
            else
                std::copy(dry + (x - in), dry + (x - in) + count, y);
        };
        fadeMono(on ? ProcessingState::Active : ProcessingState::Bypassed, in, dry, out, n, render, played);
    }

    template <typename S>
    void processMonoToStereo(AudioProcessor& p, const S* in, S* outL, S* outR, std::int32_t n)
    {
        run(
            p.getEffectiveState(), n,
            [&](std::int32_t at, std::int32_t count) { p.processMonoToStereo(in + at, outL + at, outR + at, count); },
            [&](std::int32_t at, std::int32_t count) {
                T* x = buffers[0];
                T* yL = buffers[2];
                T* yR = buffers[3];
                const double* g = gains(count);
                for (std::int32_t i = 0; i < count; ++i)
                    x[i] = static_cast<T>(static_cast<double>(in[at + i]) * g[i]);
                p.renderMonoToStereo(x, yL, yR, count);
                for (std::int32_t i = 0; i < count; ++i)
                {
                    // The input may be the left output: read it first.
                    const S dry = in[at + i];
                    outR[at + i] = mix(dry, yR[i], g[i]);
                    outL[at + i] = mix(dry, yL[i], g[i]);
                }
            });
    }

    template <typename S>
    void processStereo(AudioProcessor& p, const S* inL, const S* inR, S* outL, S* outR, std::int32_t n)
    {
        run(
            p.getEffectiveState(), n,
            [&](std::int32_t at, std::int32_t count) {
                p.processStereo(inL + at, inR + at, outL + at, outR + at, count);
            },
            [&](std::int32_t at, std::int32_t count) {
                T* xL = buffers[0];
                T* xR = buffers[1];
                T* yL = buffers[2];
                T* yR = buffers[3];
                const double* g = gains(count);
                for (std::int32_t i = 0; i < count; ++i)
                {
                    xL[i] = static_cast<T>(static_cast<double>(inL[at + i]) * g[i]);
                    xR[i] = static_cast<T>(static_cast<double>(inR[at + i]) * g[i]);
                }
                p.renderStereo(xL, xR, yL, yR, count);
                for (std::int32_t i = 0; i < count; ++i)
                {
                    outL[at + i] = mix(inL[at + i], yL[i], g[i]);
                    outR[at + i] = mix(inR[at + i], yR[i], g[i]);
                }
            });
    }

private:
    static bool isOn(const AudioProcessor& p) { return p.getEffectiveState() == ProcessingState::Active; }

    template <typename S>
    static S mix(S dry, T wet, double g)
    {
        return static_cast<S>((1.0 - g) * static_cast<double>(dry) + g * static_cast<double>(wet));
    }

    template <typename S, typename Render, typename Plain>
    void fadeMono(std::int32_t state, const S* in, const S* dry, S* out, std::int32_t n, Render& render, Plain& plain)
    {
        run(
            state, n, [&](std::int32_t at, std::int32_t count) { plain(in + at, out + at, count); },
            [&](std::int32_t at, std::int32_t count) {
                T* x = buffers[0];
                T* y = buffers[2];
                const double* g = gains(count);
                for (std::int32_t i = 0; i < count; ++i)
                    x[i] = static_cast<T>(static_cast<double>(in[at + i]) * g[i]);
                render(x, y, count);
                for (std::int32_t i = 0; i < count; ++i)
                    out[at + i] = mix(dry[at + i], y[i], g[i]);
            });
    }

    // Runs n samples of a processor in the state: `plain` through the
    // processor's own entries, `fade` through the fade, in pieces the
    // scratch buffers hold.
    template <typename Plain, typename Fade>
    void run(std::int32_t state, std::int32_t n, Plain&& plain, Fade&& fade)
    {
        const std::int32_t following = crossfadeRemaining;
        crossfadeRemaining = 0;
        if (n <= 0)
            return;
        if (state != ProcessingState::Active && state != ProcessingState::Bypassed)
        {
            // Muted, running in or passing a tail: the processor's own
            // transitions, not a switch.
            position = 0;
            length = ownLength;
            snapPending = false;
            plain(0, n);
            return;
        }
        const bool on = state == ProcessingState::Active;
        if (snapPending)
        {
            snapPending = false;
            position = on ? length : 0;
        }
        direction = on ? 1 : -1;
        if (following > 0 && position == (on ? 0 : length))
        {
            // A switch from rest: its fade takes the crossfade's time.
            length = following;
            position = on ? 0 : length;
        }
        std::int32_t done = 0;
        const std::int32_t capacity =
            std::min<std::int32_t>(buffers.getCapacity(), static_cast<std::int32_t>(weights.size()));
        while (done < n && (on ? position < length : position > 0) && capacity > 0)
        {
            const std::int32_t left = on ? length - position : position;
            const std::int32_t count = std::min({n - done, left, capacity});
            fade(done, count);
            done += count;
        }
        if (length != ownLength && (position == 0 || position == length))
        {
            // At rest again: the next switch takes the fader's own time.
            position = position == 0 ? 0 : ownLength;
            length = ownLength;
        }
        if (done < n)
            plain(done, n - done);
    }

    // The weights of the next count samples (advancing the fade).
    const double* gains(std::int32_t count)
    {
        double* g = weights.data();
        for (std::int32_t i = 0; i < count; ++i)
        {
            position = std::clamp(position + direction, 0, length);
            const double phase = static_cast<double>(position) / static_cast<double>(length);
            g[i] = 0.5 - 0.5 * std::cos(3.14159265358979323846 * phase);
        }
        return g;
    }

    TemporaryBufferHolder<T, 4> buffers;
    // The weights of one piece (pieces are at most the buffers' capacity).
    std::vector<double> weights;
    std::int32_t length = 220;
    // The length of a fade at the prepared rate; length differs while a
    // fade follows a crossfade.
    std::int32_t ownLength = 220;
    std::int32_t crossfadeRemaining = 0;
    std::int32_t position = 0;
    std::int32_t direction = 1;
    bool snapPending = true;
};
}
