/*
 * Hands a usage-report handler over to the audio thread once, then stamps each outgoing report
 * with the instance number taken from that handler.
 */
#include "app/PluginProcessorReporter.h"

void PluginProcessorReporter::attach(std::shared_ptr<Pyrix::online::IPluginProcReportHandler> newHandler)
{
    if (newHandler == nullptr || attaching.exchange(true, std::memory_order_acq_rel))
        return;
    handler = std::move(newHandler);
    instanceId.store(handler->nextPluginInstanceId(), std::memory_order_release);
    // Stored last: a block that sees this pointer also sees the instance number.
    published.store(handler.get(), std::memory_order_release);
}

bool PluginProcessorReporter::post(Pyrix::online::PluginProcReport& report) noexcept
{
    auto* target = published.load(std::memory_order_acquire);
    if (target == nullptr)
        return false;
    report.mPluginInstanceId = instanceId.load(std::memory_order_relaxed);
    return target->postReport(report);
}
