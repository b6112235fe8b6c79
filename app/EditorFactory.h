#pragma once

namespace juce
{
class AudioProcessorEditor;
}

class VDKSonavelXQAudioApplication;

// How the processor builds its editor without depending on the editor's
// library (the editor builds on the application core, never the other way
// round): the program or plug-in that links the editor installs a function
// that makes one, and the processor's createEditor calls it. Without an
// installed function the processor has no editor. Message thread only.
class EditorFactory
{
public:
    using Function = juce::AudioProcessorEditor* (*)(VDKSonavelXQAudioApplication& processor);

    // Replaces the installed function (null removes it).
    static void install(Function function);
    static Function getInstalled();
};
