// The block routine allocates nothing and takes no lock while another thread
// automates every parameter, switches amp models, cabinets and programs and
// moves the microphones. Allocations are counted by replacing the global operators
// new and delete; locks by wrapping pthread_mutex_lock (std::mutex and JUCE's
// critical sections both end there). Only calls made by the audio thread
// inside processBlock count.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/AppTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <random>
#include <mutex>
#include <thread>

namespace
{
thread_local bool insideBlock = false;
std::atomic<long> allocations{0};
std::atomic<long> lockCalls{0};
std::atomic<long> lockWaits{0};

void* allocate(std::size_t size)
{
    if (insideBlock)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (insideBlock)
        allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, ((size == 0 ? 1 : size) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock realLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    static const Lock realTryLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
    if (insideBlock)
    {
        lockCalls.fetch_add(1, std::memory_order_relaxed);
        if (realTryLock(mutex) == 0)
            return 0;
        lockWaits.fetch_add(1, std::memory_order_relaxed);
    }
    return realLock(mutex);
}
#endif

namespace
{
using AppTest::Processor;

class RealTimeTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// The audio thread as a plug-in wrapper runs it: under the processor's
// callback lock, silence while suspended, the block otherwise. Only the
// block itself is measured.
void audioThread(Processor& processor, std::atomic<bool>& stop, std::atomic<long>& blocks, int routingSeed)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::mt19937 generator(static_cast<unsigned>(routingSeed));
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::uniform_int_distribution<int> size(1, 256);
    while (!stop.load())
    {
        const int n = size(generator);
        buffer.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, sample(generator));
        {
            const juce::ScopedLock wrapperLock(processor.getCallbackLock());
            if (!processor.isSuspended())
            {
                insideBlock = true;
                processor.processBlock(buffer, midi);
                insideBlock = false;
                blocks.fetch_add(1);
            }
        }
        // A device leaves the rest of its period to the other threads.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Under ThreadSanitizer every render of a microphone position is many times
// slower, so the sweeps come less often there.
#if defined(__SANITIZE_THREAD__)
constexpr int sweepPauseMs = 250;
constexpr int runMs = 10000;
#else
constexpr int sweepPauseMs = 20;
constexpr int runMs = 1500;
#endif

// One sweep of host automation: every parameter to a random value, then the
// microphones and the amp model once more.
long automate(Processor& processor, std::mt19937& generator)
{
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    long changes = 0;
    for (int i = 0; i < HostParameters::count; ++i, ++changes)
        processor.getHostParameter(i)->setValueNotifyingHost(value(generator));
    for (int i : {int(HostParameters::cabMicX), HostParameters::cabMicX + 1, HostParameters::cab2Model + 1,
                  int(HostParameters::ampModel)})
    {
        processor.getHostParameter(i)->setValueNotifyingHost(value(generator));
        ++changes;
    }
    return changes;
}
}

TEST_F(RealTimeTest, TheBlockAllocatesNothingAndTakesNoLockUnderLoad)
{
    auto processor = AppTest::makeProcessor(2, 2, 48000.0, 256);
    // Programs to switch between.
    auto& bank = processor->getProgramBankAggregator().getCurrentBank();
    for (const char* name : {"Stereo", "Mono/Stereo"})
    {
        Pyrix::Program program(processor->getDefaultProgram());
        program.setName(name);
        program.setMetadata(MetadataKeys::routing, Pyrix::Variant(name));
        program.setValue(HostParameters::ampModel, name[0] == 'S' ? 0.1f : 0.9f);
        bank.putProgram(program, false);
    }
    AppTest::switchEverythingOn(*processor);

    // Warm up (first-use set-up of every road) before counting.
    for (const char* routing : {"Mono", "Mono/Stereo", "Stereo"})
    {
        processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(routing));
        AppTest::run(*processor, {AppTest::noise(4096, 0.3f, 1), AppTest::noise(4096, 0.3f, 2)}, {256});
    }
    allocations = 0;
    lockCalls = 0;
    lockWaits = 0;

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> changes{0};
    std::thread audio(audioThread, std::ref(*processor), std::ref(stop), std::ref(blocks), 3);

    // The other thread, here also the message thread: dense host automation,
    // and between sweeps the cabinets and the program change, as the editor
    // and the host's program selection do.
    std::mt19937 generator(7);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(runMs);
    int round = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        changes += automate(*processor, generator);
        processor->setProgramMetadata(MetadataKeys::internalCabinet, Pyrix::Variant(Pyrix::String(1 + round % 64, "Cab %i")));
        changes += automate(*processor, generator);
        processor->setProgramMetadata(MetadataKeys::internalCabinet2, Pyrix::Variant(Pyrix::String(64 - round % 64, "Cab %i")));
        if (round % 4 == 3)
            processor->selectProgram(round % 3, true);
        PyrixTest::runMessageLoop(sweepPauseMs);
        ++round;
    }
    stop = true;
    audio.join();

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(changes.load(), 500);
    EXPECT_GT(round, 3);
    EXPECT_EQ(allocations.load(), 0);
#if !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(lockCalls.load(), 0);
    EXPECT_EQ(lockWaits.load(), 0);
#endif
}

TEST(RealTimeCounters, CountWhatTheyClaimToCount)
{
    allocations = 0;
    lockCalls = 0;
    std::mutex mutex;
    insideBlock = true;
    auto* p = new int(3);
    { const std::lock_guard<std::mutex> guard(mutex); }
    insideBlock = false;
    delete p;
    EXPECT_EQ(allocations.load(), 1);
#if !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(lockCalls.load(), 1);
#endif
}
