#pragma once

#include "app/VDKSonavelXQAudioApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace AppTest
{
using Processor = VDKSonavelXQAudioApplication;

// A processor with the given channel layout, prepared at rate and block size,
// playing the default program (see startOnDefaultProgram).
std::unique_ptr<Processor> makeProcessor(int inputs, int outputs, double rate = 48000.0, int block = 512);

// A fresh home starts on the artist's factory bank; tests of the chain and
// the dispatch start from the default program instead: a bank "Default" of
// the default program is put in, made current and applied.
void startOnDefaultProgram(Processor& processor);
std::unique_ptr<Processor> makeProcessorOnDefaultProgram();

// Sets a host parameter the way a host does (with notification).
void setParameter(Processor& processor, int index, float value);

// Every module the product has switched on (gate, delay and reverb after the
// amplifier, overdrive, amplifier, cabinets).
void switchEverythingOn(Processor& processor);

// Runs the signal through the processor in blocks of the given sizes (cycled)
// and returns the output channels.
std::vector<std::vector<float>> run(Processor& processor, const std::vector<std::vector<float>>& input,
                                    const std::vector<int>& blockSizes);

// Deterministic noise of a given level.
std::vector<float> noise(int n, float level, unsigned seed);

// Makes JUCE believe it runs as the standalone program while alive.
class StandaloneScope
{
public:
    StandaloneScope();
    ~StandaloneScope();

private:
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};
}
