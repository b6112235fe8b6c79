#pragma once

#include "online/reports/IPluginProcReportHandler.h"
#include "online/reports/PluginProcReport.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A processor's share of the usage-report handler and its instance number.
// The handler arrives once, after the processor has been prepared (attach,
// from any thread); until then blocks post nothing. Posting runs on the audio
// thread: one copy into the handler's lock-free queue, nothing else.
class PluginProcessorReporter
{
public:
    PluginProcessorReporter() = default;
    virtual ~PluginProcessorReporter() = default;
    PluginProcessorReporter(const PluginProcessorReporter&) = delete;
    PluginProcessorReporter& operator=(const PluginProcessorReporter&) = delete;

    // Keeps the handler and takes this processor's instance number from it.
    // Only the first call counts.
    void attach(std::shared_ptr<Pyrix::online::IPluginProcReportHandler> handler);
    bool isAttached() const noexcept { return published.load(std::memory_order_acquire) != nullptr; }
    // 0 until attached.
    std::uint32_t getInstanceId() const noexcept { return instanceId.load(std::memory_order_acquire); }

    // Audio thread: stamps the report with the instance number and queues
    // it; false when not attached or the queue refused it.
    bool post(Pyrix::online::PluginProcReport& report) noexcept;

private:
    std::shared_ptr<Pyrix::online::IPluginProcReportHandler> handler;
    std::atomic<Pyrix::online::IPluginProcReportHandler*> published{nullptr};
    std::atomic<std::uint32_t> instanceId{0};
    std::atomic<bool> attaching{false};
};
