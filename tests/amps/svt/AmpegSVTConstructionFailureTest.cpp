// A construction that fails at any allocation releases everything built until
// then (the sanitizer build reports any leak) and reports the failure.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "amps/svt/AmpegSVT.h"
#include "support/ReplacedOperatorNew.h"

namespace
{
std::atomic<long> allocationsLeft{-1}; // -1: no failure armed
std::atomic<long> allocationCount{0};
} // namespace

void PyrixTest::noteAllocation(std::size_t)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    const long left = allocationsLeft.load(std::memory_order_relaxed);
    if (left == 0)
        throw std::bad_alloc();
    if (left > 0)
        allocationsLeft.store(left - 1, std::memory_order_relaxed);
}
void PyrixTest::noteRelease(void*) noexcept
{}

namespace
{
TEST(AmpegSVTConstruction, AFailedAllocationAnywhereLeaksNothing)
{
    // The shared pentode tables are built by the first model; count the
    // allocations of a later one.
    {
        PyrixLib::AmpegSVT warm(48000.0f);
    }
    allocationCount = 0;
    {
        PyrixLib::AmpegSVT counted(48000.0f);
    }
    const long total = allocationCount.load();
    ASSERT_GT(total, 10);

    // Every allocation up to 200, then a spread over the rest.
    for (long failAt = 0; failAt < total; failAt += (failAt < 200 ? 1 : 1 + total / 100))
    {
        allocationsLeft = failAt;
        bool threw = false;
        try
        {
            PyrixLib::AmpegSVT model(48000.0f);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
        allocationsLeft = -1;
        EXPECT_TRUE(threw) << "allocation " << failAt << " of " << total;
    }
}
} // namespace
