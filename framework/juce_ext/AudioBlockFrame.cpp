/*
 * Passes JUCE's prepare, release and block calls on to the application's hooks, and turns the play
 * head's optional fields into one plain record. That record is kept between calls, so a caller
 * gets the last known position when the host gives none.
 */
#include "framework/juce_ext/AudioBlockFrame.h"

#include "framework/juce_ext/AudioApplication.h"

#include <algorithm>

namespace Pyrix::juce_ext
{
AudioBlockFrame::AudioBlockFrame(AudioApplication& owner_) : owner(owner_)
{
    playPosition.bpm = 0.0;
    playPosition.timeSigNumerator = 0;
    playPosition.timeSigDenominator = 0;
    playPosition.frameRate = juce::AudioPlayHead::FrameRate();
}

void AudioBlockFrame::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    // For an application made before the message manager.
    owner.startMessageThreadWork();
    owner.parameterValues.ensureRecords(owner.getCurrentProgramPointer());
    owner.prepareSampleRate(static_cast<float>(sampleRate));
    owner.prepareBlockSize(samplesPerBlock);
}

void AudioBlockFrame::releaseResources()
{
    owner.releaseProcessors();
}

void AudioBlockFrame::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flushes denormals to zero until the block ends, as they can slow float arithmetic badly when
    // signals decay.
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = owner.getTotalNumInputChannels();
    // Capped by the buffer, which may have fewer channels than the application has outputs. With 1
    // input and 2 outputs, channel 1 is cleared because it may hold old data, and channel 0 keeps
    // the input.
    const int outputs = std::min(owner.getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
    owner.processAudioBlock(buffer, midi);
}

const AudioBlockFrame::PlayPosition& AudioBlockFrame::getPlayPosition()
{
    auto* playHead = owner.getPlayHead();
    if (playHead == nullptr)
        return playPosition;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return playPosition;

    // Starts fresh, so a field the host leaves out falls back to the struct's default and does not
    // carry over from the previous call.
    PlayPosition record;
    if (const auto signature = position->getTimeSignature())
    {
        record.timeSigNumerator = signature->numerator;
        record.timeSigDenominator = signature->denominator;
    }
    if (const auto loop = position->getLoopPoints())
    {
        record.ppqLoopStart = loop->ppqStart;
        record.ppqLoopEnd = loop->ppqEnd;
    }
    if (const auto frameRate = position->getFrameRate())
        record.frameRate = *frameRate;
    if (const auto seconds = position->getTimeInSeconds())
        record.timeInSeconds = *seconds;
    if (const auto lastBarStart = position->getPpqPositionOfLastBarStart())
        record.ppqPositionOfLastBarStart = *lastBarStart;
    if (const auto ppq = position->getPpqPosition())
        record.ppqPosition = *ppq;
    if (const auto origin = position->getEditOriginTime())
        record.editOriginTime = *origin;
    if (const auto bpm = position->getBpm())
        record.bpm = *bpm;
    if (const auto samples = position->getTimeInSamples())
        record.timeInSamples = *samples;
    record.isPlaying = position->getIsPlaying();
    record.isRecording = position->getIsRecording();
    record.isLooping = position->getIsLooping();
    // The returned reference is to this member, so a later call changes what an earlier caller
    // still refers to.
    playPosition = record;
    return playPosition;
}
}
