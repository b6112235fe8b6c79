#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Pyrix::juce_ext
{
class AudioApplication;

// What frames an application's audio around the product's block routine:
// preparing and releasing the processors through the application's hooks,
// the block entry (denormals flushed, output channels beyond the inputs
// cleared, then processAudioBlock) and the play-position record. The
// application's prepareToPlay, releaseResources, processBlock and
// getPlayPosition come here.
class AudioBlockFrame
{
public:
    using PlayPosition = juce::AudioPlayHead::CurrentPositionInfo;

    // Until the first refresh the record reads tempo 0 and time signature
    // 0/0.
    explicit AudioBlockFrame(AudioApplication& owner);

    AudioBlockFrame(const AudioBlockFrame&) = delete;
    AudioBlockFrame& operator=(const AudioBlockFrame&) = delete;

    void prepareToPlay(double sampleRate, int samplesPerBlock);
    void releaseResources();
    // Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    // Refreshed from the play head when it gives a position. Audio thread,
    // as JUCE's play heads require.
    const PlayPosition& getPlayPosition();

private:
    AudioApplication& owner;
    PlayPosition playPosition;
};
}
