#include "UsageReportRows.h"

#include "support/OnlineTestSupport.h"
#include "support/PluginFiles.h"

#include <gtest/gtest.h>

namespace PluginTest
{
void expectTheLastUsageReportRowClosed(uint32_t rate, uint32_t blockSize)
{
    ASSERT_TRUE(waitUntilReportDatabaseClosed(30000));
    const auto rows = PyrixTest::readAllRows(usageReportDatabase());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().mEntryState, 2);
    EXPECT_EQ(rows.back().mSamplerate, rate);
    EXPECT_GT(rows.back().mTotalNumSamples, 0u);
    EXPECT_EQ(rows.back().mTotalNumSamples % blockSize, 0u);
}
}
