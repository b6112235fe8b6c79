/*
 * Provides the process's one play head and answers position requests with the current tempo,
 * leaving every other field unset.
 */
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"

namespace Pyrix::juce_ext
{
StandaloneBasicAudioPlayHead& StandaloneBasicAudioPlayHead::getInstance()
{
    static StandaloneBasicAudioPlayHead instance;
    return instance;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandaloneBasicAudioPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm(getTempo());
    return info;
}
}
