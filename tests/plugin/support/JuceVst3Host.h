#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace PluginTest
{
// JUCE's own VST3 hosting, as a JUCE-based host uses it. The message thread
// is the test's main thread, as in a host. JUCE starts with the first use
// and is shut down when the tests end, before the process's exit handlers
// run.
class JuceVst3Host : public ::testing::Environment
{
public:
    static juce::VST3PluginFormat& format()
    {
        if (instance == nullptr)
            instance = new JuceVst3Host();
        return instance->vst3;
    }
    void TearDown() override { initialiser.reset(); }

private:
    JuceVst3Host() { ::testing::AddGlobalTestEnvironment(this); }
    static inline JuceVst3Host* instance = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    juce::VST3PluginFormat vst3;
};
}
