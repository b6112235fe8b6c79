#pragma once

#include "online/service/SharvoPluginInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The product's configuration of the preset-sharing service: its service
// key, name and versions, the base address (none unless the override file
// gives one) and where the token cache, the report database and the image
// cache lie (the product folder under the per-user service data folder).
class SharvoPluginImpl : public Pyrix::online::SharvoPluginInterface
{
public:
    static constexpr const char* productKey = "sonavel_corvane";
    static constexpr const char* productName = "VDK Sonavel - Corvane";
    // The service's versions of the product; not the descriptor's version.
    static constexpr const char* serviceVersion = "2.0.1";

    explicit SharvoPluginImpl(juce::AudioProcessor& processor);

    // Computed anew on every call; creates nothing on disk.
    Pyrix::online::SharvoApiClient createApiClient() override;
    Pyrix::online::SharvoAccountSource& getAccountSource() override;

    // The product folder under the per-user service data folder.
    static juce::File getServiceFolder();

private:
    juce::AudioProcessor& processor;
};
