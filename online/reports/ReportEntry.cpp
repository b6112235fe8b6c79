#include "online/reports/ReportEntry.h"

namespace Pyrix::online
{
ReportEntry::ReportEntry(const PluginProcReport& report)
    : mUserEmail(report.mUserEmail.toString()), mTotalUsec(computeTotalUsec(report.mNumSamples, report.mSamplerate)),
      mSamplerate(report.mSamplerate), mTotalNumSamples(report.mNumSamples),
      mPluginInstanceId(report.mPluginInstanceId), mInitialTstamp(report.mTstamp), mLastCallTstamp(report.mTstamp)
{}

bool ReportEntry::isContinuedBy(const PluginProcReport& report) const
{
    return report.mUserEmail == std::string_view(mUserEmail) && report.mSamplerate == mSamplerate;
}

void ReportEntry::add(const PluginProcReport& report)
{
    mTotalNumSamples += report.mNumSamples; // unsigned 32-bit, wraps like the stored column's source
    mTotalUsec = computeTotalUsec(mTotalNumSamples, mSamplerate);
    mLastCallTstamp = report.mTstamp;
}

uint32_t ReportEntry::computeTotalUsec(uint32_t totalNumSamples, uint32_t samplerate) noexcept
{
    if (samplerate == 0)
        return 0;
    const double usec = static_cast<double>(totalNumSamples) * 1000000.0 / static_cast<double>(samplerate);
    // A row closes above 1.5e9 us, so the value fits; clamp what an absurdly
    // low rate could give rather than convert out of range.
    return usec >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(usec);
}
}
