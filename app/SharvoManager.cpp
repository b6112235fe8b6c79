#include "app/SharvoManager.h"

#include "online/reports/ReportHandler.h"

SharvoManager::SharvoManager(std::unique_ptr<Pyrix::online::SharvoPluginInterface> plugin_)
    : plugin(std::move(plugin_)), client(Pyrix::online::SharvoApiClient::composeHeaders(plugin->createApiClient())),
      imageCache(Pyrix::online::ProfileImageCache::getSharedInstance())
{}

SharvoManager::~SharvoManager()
{
    // The reverse of joining: the login outlives the handler that uses it.
    reportHandler.reset();
    autoLoginManager.reset();
}

std::shared_ptr<Pyrix::online::IPluginProcReportHandler> SharvoManager::getReportHandler()
{
    if (autoLoginManager == nullptr)
        autoLoginManager = Pyrix::online::AutoLoginManager::getInstance(*plugin);
    if (reportHandler == nullptr)
        reportHandler = Pyrix::online::ReportHandler::getInstance(autoLoginManager);
    return reportHandler;
}
