#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace Pyrix::juce_ext
{
// The play head of the standalone program: a tempo and nothing else (no
// time, time signature, loop, frame rate or transport state), so that
// tempo-synchronised features have a tempo without a host. One instance per
// process, made on first use and kept until the process ends.
//
// The tempo is written by the thread that applies a program (or a tap) and
// read by the audio thread when it asks for the position: one atomic value.
class StandaloneBasicAudioPlayHead : public juce::AudioPlayHead
{
public:
    static StandaloneBasicAudioPlayHead& getInstance();

    juce::Optional<PositionInfo> getPosition() const override;

    double getTempo() const noexcept { return tempo.load(std::memory_order_relaxed); }
    // The tempo in BPM that the position reports from now on; 120 at first.
    void setTempo(double bpm) noexcept { tempo.store(bpm, std::memory_order_relaxed); }

private:
    StandaloneBasicAudioPlayHead() = default;

    std::atomic<double> tempo{120.0};
};
}
