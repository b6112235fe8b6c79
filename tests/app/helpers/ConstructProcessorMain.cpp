// Builds one processor the way a plug-in description step does (construct,
// read its parameters and state, destroy) in a process of its own, so the
// test can give it a home folder of its choice. Exit status 0 on success.

#include "app/VDKSonavelXQAudioApplication.h"

#include <cstdio>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto* processor = createPluginFilter();
    if (processor == nullptr)
        return 2;
    const int parameters = processor->getParameters().size();
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    delete processor;
    std::printf("%d %zu\n", parameters, state.getSize());
    return parameters == 92 && state.getSize() > 0 ? 0 : 3;
}
