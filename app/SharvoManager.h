#pragma once

#include "online/reports/IPluginProcReportHandler.h"
#include "online/service/AutoLoginManager.h"
#include "online/service/ProfileImageCache.h"
#include "online/service/SharvoApiClient.h"
#include "online/service/SharvoPluginInterface.h"

#include <juce_events/juce_events.h>

#include <memory>

// A processor's link to the preset-sharing service: it owns the product's
// service configuration and holds the objects that every processor of the
// process shares (the profile-image cache, the automatic login and the
// usage-report handler).
//
// Building a manager touches neither the network nor the disk: the automatic
// login (which may log in) and the report handler (which opens the report
// database and starts its workers) are joined only by getReportHandler, which
// the processor calls once it has been prepared, on a thread of its own.
class SharvoManager : public juce::ActionBroadcaster
{
public:
    explicit SharvoManager(std::unique_ptr<Pyrix::online::SharvoPluginInterface> plugin);
    ~SharvoManager() override;

    // The process's report handler, joining (or creating) the automatic login
    // and the handler on the first call. Blocks while a new automatic login
    // logs in. One thread at a time.
    std::shared_ptr<Pyrix::online::IPluginProcReportHandler> getReportHandler();

    const Pyrix::online::SharvoApiClient& getApiClient() const noexcept { return client; }
    Pyrix::online::SharvoPluginInterface& getPluginInterface() const noexcept { return *plugin; }
    bool isConnected() const noexcept { return reportHandler != nullptr; }

private:
    std::unique_ptr<Pyrix::online::SharvoPluginInterface> plugin;
    Pyrix::online::SharvoApiClient client;
    std::shared_ptr<Pyrix::online::ProfileImageCache> imageCache;
    std::shared_ptr<Pyrix::online::IPluginProcReportHandler> reportHandler;
    std::shared_ptr<Pyrix::online::AutoLoginManager> autoLoginManager;
};
