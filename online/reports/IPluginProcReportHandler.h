#pragma once

#include <cstdint>

#include "online/reports/PluginProcReport.h"

namespace Pyrix::online
{
// What a processor sees of the usage-report handler.
class IPluginProcReportHandler
{
public:
    virtual ~IPluginProcReportHandler() = default;
    // Audio thread, any number at once: queues a copy of the report without
    // allocating, locking or waiting. False when the queue is full (the
    // report is dropped and counted).
    virtual bool postReport(const PluginProcReport& report) noexcept = 0;
    // A new instance number on every call, from any thread.
    virtual uint32_t nextPluginInstanceId() noexcept = 0;
};
}
