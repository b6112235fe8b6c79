#pragma once

#include "ArtworkTable.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

// Draws the images of the table and writes them as PNG entries into the
// resource archives.
namespace Artwork::ArtworkGenerator
{
// The picture of one entry, strips with all their frames.
juce::Image paint(const Entry& entry);
// PNG bytes of every entry, keyed by (archive, entry name); drawn on
// `threads` threads.
std::map<std::pair<std::string, std::string>, juce::MemoryBlock> render(int threads);
// Writes "<archive>.rsc" for every archive into the folder (each through a
// temporary file renamed over the target). False, with the reason in
// `error`, on any failure.
bool writeArchives(const std::map<std::pair<std::string, std::string>, juce::MemoryBlock>& pngs,
                   const juce::File& folder, juce::String& error);
}
