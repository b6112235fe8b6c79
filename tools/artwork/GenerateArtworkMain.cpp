// Draws every image of the editor and writes the ten resource archives.
//
// Usage: pyrix_generate_artwork OUTPUT_FOLDER [THREADS]
#include "ArtworkGenerator.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER [THREADS]\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const int threads = argc > 2 ? std::max(1, juce::String(argv[2]).getIntValue()) : 3;
    const auto pngs = Artwork::ArtworkGenerator::render(threads);
    juce::String error;
    if (!Artwork::ArtworkGenerator::writeArchives(pngs, folder, error))
    {
        std::cerr << "pyrix_generate_artwork: " << error << "\n";
        return 1;
    }
    return 0;
}
