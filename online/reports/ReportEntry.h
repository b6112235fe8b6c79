#pragma once

#include <cstdint>
#include <string>

#include "online/reports/PluginProcReport.h"

namespace Pyrix::online
{
// One row of the table "report": the usage of one plug-in instance for one
// account and one sample rate, summed over consecutive reports.
struct ReportEntry
{
    static constexpr int32_t entryStateOpen = 1;
    static constexpr int32_t entryStateClosed = 2;

    // The row's id, -1 while the row exists only in memory.
    int64_t mPrimaryId = -1;
    std::string mUserEmail;
    // Length of the audio in microseconds, always computeTotalUsec of the
    // two totals below.
    uint32_t mTotalUsec = 0;
    uint32_t mSamplerate = 0;
    uint32_t mTotalNumSamples = 0;
    uint32_t mPluginInstanceId = 0;
    int64_t mInitialTstamp = 0;
    int64_t mLastCallTstamp = 0;
    // 0 only for an entry just built in memory; stored rows hold 1 or 2.
    int32_t mEntryState = 0;

    ReportEntry() = default;
    // The entry that a report opens: its totals are the report's alone.
    explicit ReportEntry(const PluginProcReport& report);

    // Whether a report continues this entry: the same e-mail (byte for byte)
    // and the same sample rate.
    bool isContinuedBy(const PluginProcReport& report) const;
    // Folds a continuing report in.
    void add(const PluginProcReport& report);

    // samples x 1,000,000 / rate in double precision, truncated; 0 at rate 0.
    static uint32_t computeTotalUsec(uint32_t totalNumSamples, uint32_t samplerate) noexcept;

    bool operator==(const ReportEntry&) const = default;
};
}
