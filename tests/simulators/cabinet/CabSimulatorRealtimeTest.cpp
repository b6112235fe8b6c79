// The audio thread of the cabinet simulator allocates and frees nothing while
// microphones move, cabinets and models switch and user files change on
// other threads (and model switches and microphone moves arrive on the audio
// thread itself, as MIDI-bound changes do). Also run under ThreadSanitizer.

#include "simulators/cabinet/CabSimulator.h"

#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "support/CabinetPackFixture.h"
#include "support/ReplacedOperatorNew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The sanitizers put their own operator new in place of the one below: the
// count is only made in plain builds (the sanitizer builds still run the
// scene, for races and memory errors).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool allocationsCounted = false;
#else
constexpr bool allocationsCounted = true;
#endif

thread_local bool countOnThisThread = false;
std::atomic<long> audioAllocations{0};
std::atomic<long> audioFrees{0};

/** Counts the allocations and frees of the calling thread while it lives. */
struct CountedScope
{
    CountedScope() { countOnThisThread = true; }
    ~CountedScope() { countOnThisThread = false; }
};
} // namespace

void PyrixTest::noteAllocation(std::size_t)
{
    if (countOnThisThread)
        audioAllocations.fetch_add(1, std::memory_order_relaxed);
}
void PyrixTest::noteRelease(void*) noexcept
{
    if (countOnThisThread)
        audioFrees.fetch_add(1, std::memory_order_relaxed);
}

namespace
{
using Pyrix::String;
using Pyrix::Variant;

std::string writeResponse(const std::string& name, float second)
{
    const char* base = std::getenv("PYRIX_TEST_TMP");
    std::string folder = base != nullptr ? base : "/tmp";
    ::mkdir(folder.c_str(), 0700);
    folder += "/cabsim-rt-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    std::vector<float> ir(1200, 0.0f);
    ir[0] = 1.0f;
    ir[30] = second;
    // At 44100 Hz: the simulator runs at 48000 Hz, so each load resamples.
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << CabinetPackFixture::wav24(ir);
    return path;
}

TEST(CabSimulatorRealtimeTest, TheAudioThreadNeitherAllocatesNorFreesWhileEverythingChanges)
{
    {
        // The counter counts.
        const CountedScope counted;
        delete new int(1);
    }
    if (allocationsCounted)
    {
        ASSERT_EQ(audioAllocations.exchange(0), 1);
        ASSERT_EQ(audioFrees.exchange(0), 1);
    }

    const std::string fileA = writeResponse("a.wav", 0.5f);
    const std::string fileB = writeResponse("b.wav", -0.25f);

    CabSimulator sim(44100.0f);
    sim.setSampleRate(48000.0f);
    sim.setBlockSize(256);
    sim.setChannelMode(Pyrix::ChannelMode::Stereo);
    ASSERT_TRUE(sim.setMetadata("IRPath2", Variant(String(fileA.c_str()))).ok);
    sim.setParameter(CabSimulator::balanceParameter, 0.5f);
    sim.completePendingRenders();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> fadeBlocks{0};
    std::thread audio([&] {
        std::vector<float> inL(256), inR(256), outL(256), outR(256);
        unsigned seed = 5;
        const CountedScope counted;
        while (!stop.load(std::memory_order_relaxed))
        {
            for (size_t i = 0; i < inL.size(); ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                inR[i] = -inL[i];
            }
            const long b = blocks.fetch_add(1, std::memory_order_relaxed);
            // MIDI-bound changes arrive on the audio thread.
            if (b % 97 == 0)
                sim.setParameter(CabSimulator::cab2ModelParameter, (b / 97) % 2 == 0 ? 1.0f : 0.0f);
            if (b % 61 == 0)
                sim.setParameter(CabSimulator::cabMicXParameter + CabSimulator::cabinet2Offset,
                                 static_cast<float>(b % 1000) / 1000.0f);
            sim.processStereo(inL.data(), inR.data(), outL.data(), outR.data(), 256);
            if (sim.getRenderer(CabSimulator::cabinet1Left)->getCrossfader().isFading())
                fadeBlocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int step = 0; std::chrono::steady_clock::now() < until; ++step)
    {
        sim.setParameter(CabSimulator::cabMicXParameter, static_cast<float>(step % 10) / 10.0f);
        sim.setParameter(CabSimulator::cabMicYParameter, static_cast<float>(step % 7) / 7.0f);
        sim.setParameter(CabSimulator::cabMicZParameter, static_cast<float>(step % 3) / 3.0f);
        sim.setParameter(CabSimulator::cabPhaseParameter, static_cast<float>(step % 2));
        sim.setParameter(CabSimulator::balanceParameter, static_cast<float>(step % 5) / 4.0f);
        sim.setParameter(CabSimulator::cabModelParameter, step % 4 == 3 ? 1.0f : 0.0f);
        if (step % 3 == 0)
            sim.setMetadata("IRPath", Variant(String((step % 2 == 0 ? fileA : fileB).c_str())));
        if (step % 5 == 0)
            sim.setMetadata("InternalCabinet", Variant(String("Cab ") + String(1 + step % 64, "%i")));
        if (step % 7 == 0)
            sim.setMetadata("IRPath2", Variant(String((step % 2 == 0 ? fileB : fileA).c_str())));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    stop.store(true);
    audio.join();

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(fadeBlocks.load(), 0);
    if (allocationsCounted)
    {
        EXPECT_EQ(audioAllocations.load(), 0);
        EXPECT_EQ(audioFrees.load(), 0);
    }
}
} // namespace
