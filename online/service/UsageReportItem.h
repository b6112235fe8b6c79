#pragma once

#include <cstdint>

namespace Pyrix::online
{
// One report row as the upload sends it.
struct UsageReportItem
{
    int32_t totalUsec = 0;      // "total_usec"
    int64_t initialTstamp = 0;  // "initial_tstamp"
    int64_t lastCallTstamp = 0; // "last_call_tstamp"
};
}
