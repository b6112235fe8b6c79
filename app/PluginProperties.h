#pragma once

#include "core/File.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "framework/AudioApplicationDescriptor.h"

// The product's application descriptor: who the product is (name, vendor,
// version 2.0.3 = 2030, build, plug-in code VDXQ, 92 parameters) and where
// its data lies. One constant instance per process, built on first use and
// destroyed at exit; every processor and bank of the process refers to it.
//
// Data folders: "VDK/Sonavel/Corvane" under the user's documents folder
// (banks, user guide, global MIDI bindings) and under the machine-wide
// application-data folder (the editor's resource archives). Each path is
// built once, on the first call of its getter; the getters never touch the
// disk.
class PluginProperties : public Pyrix::AudioApplicationDescriptor,
                         public Pyrix::Singleton<const PluginProperties>,
                         private Pyrix::Uncopyable
{
public:
    static const PluginProperties& getInstance();

    ~PluginProperties() override = default;

    const Pyrix::File& getBanksFolder() const override;
    const Pyrix::File& getGlobalMidiBindingsFile() const;
    const Pyrix::File& getUserGuideFile() const;
    const Pyrix::File& getResourcesFolder() const;
    // Without the dot; a new text on every call.
    Pyrix::String getResourceArchiveExtension() const;
    Pyrix::String getMidiBindingsFileExtension() const;

private:
    PluginProperties();
};

// The banks folder as the processor names it (the same folder as the
// descriptor's): the user's documents folder + "/VDK/Sonavel/Corvane/Banks".
const Pyrix::File& banksFolderPath();
