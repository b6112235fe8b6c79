#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "amps/uberschall/Uberschall.h"
#include "circuit/stages/PentodeTables.h"
#include "support/ReplacedOperatorNew.h"

// Counts the allocations of this test program while a test watches, keeps
// the number of live blocks, and can make the n-th allocation fail.
namespace
{
std::atomic<bool> watching{false};
std::atomic<long> allocations{0};
std::atomic<long> liveBlocks{0};
std::atomic<long> failAt{0}; // 0: never
} // namespace

void PyrixTest::noteAllocation(std::size_t)
{
    if (watching.load())
    {
        const long n = allocations.fetch_add(1) + 1;
        if (n == failAt.load())
            throw std::bad_alloc();
    }
    liveBlocks.fetch_add(1);
}
void PyrixTest::noteRelease(void*) noexcept
{
    liveBlocks.fetch_sub(1);
}

namespace
{
using PyrixLib::Uberschall;

struct Watch
{
    Watch()
    {
        allocations = 0;
        watching = true;
    }
    ~Watch() { watching = false; }
};

constexpr float kRate = 48000.0f;
} // namespace

TEST(UberschallAllocation, CoefficientRoutinesAllocateNothing)
{
    Uberschall model(kRate);
    Watch watch;
    for (float x : {0.1f, 0.9f, 0.4f})
    {
        model.interstage12Clean->setParameter(0, x, true);
        model.interstage12Clean->setParameter(1, x, true);
        model.interstage12Lead->setParameter(0, x);
        for (int i = 0; i < 4; ++i)
            model.tonestackClean->setParameter(i, x);
        for (int i = 0; i < 5; ++i)
            model.tonestackLead->setParameter(i, x);
        model.powerAmpClean->setParameter(0, x);
        model.powerAmpLead->setParameter(0, x);
        model.inputFilter->computeAnalogCoefficients();
        model.interstage34Lead->computeAnalogCoefficients();
    }
    EXPECT_EQ(allocations.load(), 0);
}

TEST(UberschallAllocation, ParametersProcessingPrepareAndResetAllocateNothing)
{
    Uberschall model(kRate);
    std::vector<double> in(512, 0.0), out(512, 0.0);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3 * std::sin(0.05 * static_cast<double>(i));
    Watch watch;
    for (int channel = 0; channel < 2; ++channel)
    {
        model.setParameter(1, static_cast<float>(channel));
        for (int index = 0; index < Uberschall::kParameterCount; ++index)
            if (index != 0 && index != 1)
                model.setParameter(index, 0.8f);
        model.processMono(in.data(), out.data(), 512);
        model.prepare(96000.0f);
        model.processMono(in.data(), out.data(), 512);
        model.reset();
        model.processMono(in.data(), out.data(), 512);
    }
    EXPECT_EQ(allocations.load(), 0);
}

// Every block the constructor builds is owned as it is made: whichever
// allocation fails, what was built before it is released.
TEST(UberschallAllocation, FailedConstructionReleasesEverything)
{
    // The shared pentode tables are built on first use and kept.
    (void)PyrixLib::PentodeTables::forAmp(PyrixLib::PentodeTableAmp::uberschall);
    long total = 0;
    {
        Watch watch;
        Uberschall model(kRate);
        total = allocations.load();
    }
    ASSERT_GT(total, 10);

    // One allocation in seven fails in turn (about 90 of its 650, every kind
    // of block among them), and the last. The blocks the circuit library
    // takes with malloc are not counted here; the sanitizer build's leak
    // check covers them.
    std::vector<long> points;
    for (long n = 1; n < total; n += 7)
        points.push_back(n);
    points.push_back(total);
    for (long n : points)
    {
        const long before = liveBlocks.load();
        bool threw = false;
        {
            Watch watch;
            failAt = n;
            try
            {
                Uberschall model(kRate);
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            failAt = 0;
        }
        EXPECT_TRUE(threw) << "allocation " << n << " of " << total;
        EXPECT_EQ(liveBlocks.load(), before) << "leak after allocation " << n << " of " << total << " failed";
    }
}
