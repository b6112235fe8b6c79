#pragma once

#include <cstdint>

#include "online/reports/FixedText.h"

namespace Pyrix::online
{
// One usage report: what a processor posts at the start of each audio block.
// A plain value that owns its text inline, so posting a copy of it from the
// audio thread allocates nothing. An account e-mail is at most 254 bytes.
struct PluginProcReport
{
    static constexpr std::size_t maxEmailBytes = 254;

    // The account's e-mail address (empty when there is none).
    FixedText<maxEmailBytes> mUserEmail;
    // The sample rate in Hz, the fraction dropped.
    uint32_t mSamplerate = 0;
    // Samples in the block.
    uint32_t mNumSamples = 0;
    // The number the posting processor took from nextPluginInstanceId.
    uint32_t mPluginInstanceId = 0;
    // Wall-clock milliseconds since 1970-01-01 00:00 UTC at the block's start.
    int64_t mTstamp = 0;
};
}
