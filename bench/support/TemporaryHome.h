#pragma once

// Points HOME and the XDG folders at a folder below the temporary folder, so
// that a benchmark's processor never reads or writes the real home.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace PyrixBench
{
inline void useTemporaryHome()
{
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pyrix-bench-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
}
}
