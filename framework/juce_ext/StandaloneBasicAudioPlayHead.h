#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Pyrix::juce_ext
{
// The play head of the standalone program: a fixed tempo and nothing else
// (no time, time signature, loop, frame rate or transport state), so that
// tempo-synchronised features have a tempo without a host. One instance per
// process, made on first use and kept until the process ends.
class StandaloneBasicAudioPlayHead : public juce::AudioPlayHead
{
public:
    static StandaloneBasicAudioPlayHead& getInstance();

    juce::Optional<PositionInfo> getPosition() const override;

    double getTempo() const { return tempo; }

private:
    StandaloneBasicAudioPlayHead() = default;

    double tempo = 120.0;
};
}
