#pragma once

// What the standalone tests build a holder or a main window from: the
// program's channel configurations and a settings file of their own.

#include "standalone/ChannelConfig.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/TestEnvironment.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string>

namespace StandaloneTest
{
// The channel configurations the program offers.
inline const juce::Array<ChannelConfig> programChannels{ChannelConfig{2, 2}, ChannelConfig{1, 2}, ChannelConfig{1, 1}};

// The program's settings file, in a fresh folder of that name below the
// test's temporary home.
inline std::unique_ptr<juce::PropertiesFile> settingsIn(const std::string& folder)
{
    juce::PropertiesFile::Options options = StandalonePluginWrapper::settingsFileOptions();
    options.folderName = juce::String(PyrixTest::makeTemporaryFolder(folder));
    return std::make_unique<juce::PropertiesFile>(options);
}
}
