#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Checks the standalone program's settings file once it is read, before
// anything takes values from it. A damaged file never stops the program and
// is never overwritten unseen:
// - a file that cannot be read as a settings file (not XML, another root
//   element) is moved aside and the program starts with default settings;
// - a "filterState" that is not a processor state (no valid base-64 text,
//   bytes that are not a state) is removed, after a copy of the file is put
//   aside, so the processor starts with its defaults and the other settings
//   (devices, window position, mute) stay.
// What happened is said on standard error.
class SettingsFileRecovery
{
public:
    // Empty when the file was sound (or absent); otherwise the text said on
    // standard error.
    static juce::String recoverIfDamaged(juce::PropertiesFile& settings);

    // Where a damaged file is put: "<name>.damaged" beside it, or a free
    // numbered sibling of that when one is there already.
    static juce::File keptAsideFileFor(const juce::File& settingsFile);
};
