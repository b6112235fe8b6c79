// The audio thread allocates nothing, frees nothing, takes no lock and
// writes to no file or pipe, whatever reaches it: host automation from
// another thread or on the audio thread itself (as JUCE's VST3 and LV2
// wrappers deliver it, just before the block), MIDI through the bindings
// (parameters, commands, tap tempo, program changes), MIDI learn, and the
// cabinet change of a locked "Amp Model". Allocations and frees are counted
// by replacing the global operators new and delete; locks by wrapping
// pthread_mutex_lock, pthread_mutex_trylock and the read-write locks
// (std::mutex and JUCE's critical sections end there); writes by wrapping
// write(). Only calls made by the audio thread while it is marked count.
// The one lock allowed is the host parameter's own listener lock while a
// wrapper delivers host automation (JUCE takes it before any code of the
// product runs); it is counted apart.
//
// ThreadSanitizer intercepts the same functions, so under it only
// allocations and frees are counted.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "core/JSON.h"
#include "framework/MidiBinding.h"
#include "framework/MidiLearnHandler.h"
#include "support/AppTestSupport.h"
#include "support/MessageLoop.h"
#include "support/ReplacedOperatorNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <random>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
thread_local bool insideBlock = false;
std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> lockCalls{0};
std::atomic<long> lockWaits{0};
std::atomic<long> writes{0};
// JUCE 7 takes a parameter's own listener lock for every notified change of
// that parameter (setValueNotifyingHost). A wrapper's host automation goes
// through it before any code of the product runs: while the marked thread
// plays the wrapper (insideWrapperAutomation), locks on a mutex inside one
// of the parameter objects are counted here instead of in lockCalls, and a
// wait on one of them here instead of in lockWaits. Anywhere else (the
// block, with its MIDI) such a lock counts as any other. The objects are
// set before counting starts, read-only meanwhile.
thread_local bool insideWrapperAutomation = false;
std::atomic<long> parameterListenerLocks{0};
std::atomic<long> parameterListenerWaits{0};
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> parameterObjects;

[[maybe_unused]] bool isParameterListenerLock(const void* mutex) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(mutex);
    for (const auto& [begin, end] : parameterObjects)
        if (address >= begin && address < end)
            return true;
    return false;
}

// The wait counter for a lock of the marked thread, or null.
[[maybe_unused]] std::atomic<long>* countLock(const void* mutex) noexcept
{
    if (!insideBlock)
        return nullptr;
    if (insideWrapperAutomation && isParameterListenerLock(mutex))
    {
        parameterListenerLocks.fetch_add(1, std::memory_order_relaxed);
        return &parameterListenerWaits;
    }
    lockCalls.fetch_add(1, std::memory_order_relaxed);
    return &lockWaits;
}

template <typename Function>
Function realFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}

void PyrixTest::noteAllocation(std::size_t)
{
    if (insideBlock)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
void PyrixTest::noteRelease(void*) noexcept
{
    if (insideBlock)
        frees.fetch_add(1, std::memory_order_relaxed);
}

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock realLock = realFunction<Lock>("pthread_mutex_lock");
    static const Lock realTryLock = realFunction<Lock>("pthread_mutex_trylock");
    if (auto* waits = countLock(mutex))
    {
        if (realTryLock(mutex) == 0)
            return 0;
        waits->fetch_add(1, std::memory_order_relaxed);
    }
    return realLock(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock realTryLock = realFunction<Lock>("pthread_mutex_trylock");
    countLock(mutex);
    return realTryLock(mutex);
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    using Lock = int (*)(pthread_rwlock_t*);
    static const Lock realLock = realFunction<Lock>("pthread_rwlock_rdlock");
    countLock(lock);
    return realLock(lock);
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    using Lock = int (*)(pthread_rwlock_t*);
    static const Lock realLock = realFunction<Lock>("pthread_rwlock_wrlock");
    countLock(lock);
    return realLock(lock);
}

extern "C" ssize_t write(int descriptor, const void* data, size_t size)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write realWrite = realFunction<Write>("write");
    if (insideBlock)
        writes.fetch_add(1, std::memory_order_relaxed);
    return realWrite(descriptor, data, size);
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

void resetCounters()
{
    allocations = 0;
    frees = 0;
    lockCalls = 0;
    lockWaits = 0;
    writes = 0;
    parameterListenerLocks = 0;
    parameterListenerWaits = 0;
}

void expectNothingCounted()
{
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(frees.load(), 0);
#if !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(lockCalls.load(), 0);
    EXPECT_EQ(lockWaits.load(), 0);
    EXPECT_EQ(writes.load(), 0);
#endif
}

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
    resetCounters();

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
        processor->setProgramMetadata(MetadataKeys::internalCabinet,
                                      Pyrix::Variant(Pyrix::String(1 + round % 64, "Cab %i")));
        changes += automate(*processor, generator);
        processor->setProgramMetadata(MetadataKeys::internalCabinet2,
                                      Pyrix::Variant(Pyrix::String(64 - round % 64, "Cab %i")));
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
    expectNothingCounted();
}

// ---- Everything on the audio thread --------------------------------------------------

namespace
{
Pyrix::Variant parse(const char* json)
{
    Pyrix::Variant value;
    EXPECT_TRUE(Pyrix::JSON::parseJsonText(Pyrix::String(json), value).ok) << json;
    return value;
}

// The controllers and program changes the audio thread receives, with the
// global bindings they have.
constexpr int ampModelControl = 20;
constexpr int nextControl = 21;
constexpr int tapControl = 22;
constexpr int tunerControl = 23;
constexpr int gainControl = 24;
constexpr int learnedControl = 70;
constexpr int previousProgram = 5;
constexpr int reverbToggleProgram = 7;
// The parameters the learns bind the controller to ("Amp1 Bass", "Amp1 Treble").
constexpr int amp1Bass = 26;
constexpr int amp1Treble = 28;

const char* const bindings = R"({ "CC" : [
    { "20" : "Amp Model", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "21" : "Preset - Next", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "22" : "Tap Tempo", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : true },
    { "23" : "Tuner - Show/Hide", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "24" : "Amp1 Gain", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false } ],
  "PC" : [
    { "5" : "Preset - Previous", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "7" : "Reverb Status", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false } ] })";

// The components' settings are written by the audio thread's dispatch and,
// for a program change or a locked model's cabinets, by the message thread
// too: under ThreadSanitizer as well.
constexpr bool messageThreadWritesComponents = true;

struct Drive
{
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> automated{0};
    std::atomic<long> messages{0};
};

// A host's audio thread: the automation of the block (a few parameters,
// now and then the amp model), then the block with its MIDI. Program changes
// by MIDI come every so often, as a player steps through presets; the
// controller of the learn comes with every block.
void hostAudioThread(Processor& processor, Drive& drive, unsigned seed)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<int> size(16, 256);
    std::uniform_int_distribution<int> parameter(0, HostParameters::count - 1);
    std::uniform_int_distribution<int> controllerValue(0, 127);
    long block = 0;
    while (!drive.stop.load())
    {
        const int n = size(generator);
        buffer.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, sample(generator));
        midi.clear();
        auto add = [&](const juce::MidiMessage& message, int position) {
            midi.addEvent(message, std::min(position, n - 1));
            drive.messages.fetch_add(1);
        };
        add(juce::MidiMessage::controllerEvent(1, learnedControl, controllerValue(generator)), 0);
        if (messageThreadWritesComponents && block % 64 == 8)
            add(juce::MidiMessage::controllerEvent(1, ampModelControl, controllerValue(generator)), 1);
        add(juce::MidiMessage::controllerEvent(1, gainControl, controllerValue(generator)), 2);
        if (block % 8 == 0)
            add(juce::MidiMessage::controllerEvent(1, tapControl, 127), 3);
        if (block % 16 == 4)
            add(juce::MidiMessage::programChange(1, reverbToggleProgram), 4);
        if (block % 64 == 16)
            add(juce::MidiMessage::controllerEvent(1, tunerControl, 127), 5);
        if (messageThreadWritesComponents && block % 128 == 32)
            add(juce::MidiMessage::controllerEvent(1, nextControl, 127), 6);
        if (messageThreadWritesComponents && block % 128 == 96)
            add(juce::MidiMessage::programChange(1, previousProgram), 7);

        insideBlock = true;
        insideWrapperAutomation = true;
        for (int k = 0; k < 3; ++k)
        {
            int index = parameter(generator);
            if (!messageThreadWritesComponents && index == HostParameters::ampModel)
                ++index;
            processor.getHostParameter(index)->setValueNotifyingHost(value(generator));
        }
        // A new amp model renders the cabinets it is locked to: now and then.
        if (messageThreadWritesComponents && block % 64 == 40)
            processor.getHostParameter(HostParameters::ampModel)->setValueNotifyingHost(value(generator));
        insideWrapperAutomation = false;
        insideBlock = false;
        drive.automated.fetch_add(messageThreadWritesComponents && block % 64 == 40 ? 4 : 3);
        {
            const juce::ScopedLock wrapperLock(processor.getCallbackLock());
            if (!processor.isSuspended())
            {
                insideBlock = true;
                processor.processBlock(buffer, midi);
                insideBlock = false;
                drive.blocks.fetch_add(1);
            }
        }
        ++block;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A processor with every module on and two more programs, on other amp
// models, for the program changes to step through.
std::unique_ptr<Processor> makeProcessorWithTwoPrograms()
{
    auto processor = AppTest::makeProcessor(2, 2, 48000.0, 256);
    auto& bank = processor->getProgramBankAggregator().getCurrentBank();
    for (const char* name : {"Crunch", "Lead"})
    {
        Pyrix::Program program(processor->getDefaultProgram());
        program.setName(name);
        program.setValue(HostParameters::ampModel, name[0] == 'C' ? 0.1f : 0.9f);
        bank.putProgram(program, false);
    }
    AppTest::switchEverythingOn(*processor);
    return processor;
}

// The message thread meanwhile: its loop, and a global learn of the
// controller every few rounds.
int runMessageThread(Processor& processor, int milliseconds, std::atomic<int>& learns)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int round = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (round % 3 == 0)
        {
            processor.startMidiLearn(Pyrix::MidiBinding::globalScope, round % 2 == 0 ? amp1Bass : amp1Treble, 0.0f,
                                     1.0f, Pyrix::Variant(), false, nullptr);
            learns.fetch_add(1);
        }
        PyrixTest::runMessageLoop(sweepPauseMs);
        ++round;
    }
    return round;
}
}

TEST_F(RealTimeTest, HostAutomationMidiAndLearnOnTheAudioThreadAllocateNothingAndTakeNoLock)
{
    // Tap Tempo answers only in the standalone program.
    AppTest::StandaloneScope standalone;
    auto processor = makeProcessorWithTwoPrograms();
    auto* handler = processor->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->readBindings(parse(bindings), false).ok);
    ASSERT_TRUE(processor->getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool());

    parameterObjects.clear();
    for (int i = 0; i < HostParameters::count; ++i)
    {
        const auto* object = static_cast<const juce::AudioProcessorParameter*>(processor->getHostParameter(i));
        const auto begin = reinterpret_cast<std::uintptr_t>(object);
        parameterObjects.emplace_back(begin, begin + sizeof(juce::AudioProcessorParameter));
    }

    // Warm up: what is made on first use (texts, detectors, every road) is
    // made before counting.
    std::atomic<int> learns{0};
    {
        Drive warmUp;
        std::thread audio(hostAudioThread, std::ref(*processor), std::ref(warmUp), 11u);
        runMessageThread(*processor, 300, learns);
        warmUp.stop = true;
        audio.join();
    }
    resetCounters();

    Drive drive;
    std::thread audio(hostAudioThread, std::ref(*processor), std::ref(drive), 5u);
    const int rounds = runMessageThread(*processor, runMs, learns);
    drive.stop = true;
    audio.join();
    PyrixTest::runMessageLoop(100);

    EXPECT_GT(drive.blocks.load(), 100);
    EXPECT_GT(drive.automated.load(), 400);
    EXPECT_GT(drive.messages.load(), 300);
    EXPECT_GT(rounds, 3);
    // The block with its MIDI (bound controllers, toggles, commands) takes no
    // lock at all; only the wrapper's own delivery of automation does.
    expectNothingCounted();
#if !defined(__SANITIZE_THREAD__)
    EXPECT_GT(parameterListenerLocks.load(), 0);
#endif
    // The learns were completed on the message thread.
    EXPECT_TRUE(handler->hasControlChangeBindings(learnedControl));
    EXPECT_GT(learns.load(), 1);
    EXPECT_EQ(processor->getNumDroppedMidiJobs(), 0u);
}

namespace
{
// A listener of one host parameter, as an editor or the host's wrapper is.
class HeardValues : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int, float value) override
    {
        values.push_back(value);
        onMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    void parameterGestureChanged(int, bool) override {}

    std::vector<float> values;
    std::vector<bool> onMessageThread;
};
}

TEST_F(RealTimeTest, AControllerBoundToAParameterTakesNoLockAndTheHostHearsItOnTheMessageThread)
{
    auto processor = AppTest::makeProcessor(2, 2, 48000.0, 256);
    auto* handler = processor->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->readBindings(parse(bindings), false).ok);
    constexpr int amp1Gain = 25; // bound to gainControl
    auto* gain = processor->getHostParameter(amp1Gain);
    ASSERT_NE(gain, nullptr);
    parameterObjects.clear();
    for (int i = 0; i < HostParameters::count; ++i)
    {
        const auto begin = reinterpret_cast<std::uintptr_t>(processor->getHostParameter(i));
        parameterObjects.emplace_back(begin, begin + sizeof(juce::AudioProcessorParameter));
    }

    // One block on the audio thread with the controller at value.
    auto block = [&](int value) {
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::controllerEvent(1, gainControl, value), 0);
            insideBlock = true;
            processor->processBlock(buffer, midi);
            insideBlock = false;
        });
        audio.join();
    };
    block(10); // first use
    PyrixTest::runMessageLoop(50);

    HeardValues heard;
    gain->addListener(&heard);
    resetCounters();
    block(127);
#if !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(lockCalls.load(), 0);
    EXPECT_EQ(parameterListenerLocks.load(), 0);
#endif
    EXPECT_EQ(allocations.load(), 0);
    // Heard by the processing at once, by the other listeners not yet.
    EXPECT_FLOAT_EQ(processor->getStoredParameterValue(amp1Gain), 1.0f);
    EXPECT_TRUE(heard.values.empty());

    PyrixTest::runMessageLoop(50);
    ASSERT_EQ(heard.values.size(), 1u);
    EXPECT_FLOAT_EQ(heard.values[0], 1.0f);
    EXPECT_TRUE(heard.onMessageThread[0]);
    EXPECT_FLOAT_EQ(gain->getValue(), 1.0f);
    // A state saved now holds the value.
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    auto restored = AppTest::makeProcessor(2, 2, 48000.0, 256);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FLOAT_EQ(restored->getHostParameter(amp1Gain)->getValue(), 1.0f);
    gain->removeListener(&heard);
}

TEST(RealTimeCounters, CountWhatTheyClaimToCount)
{
    resetCounters();
    // A lock inside a parameter object is the wrapper's own only while it
    // plays the wrapper.
    struct
    {
        std::mutex lock;
    } parameterLike;
    const auto begin = reinterpret_cast<std::uintptr_t>(&parameterLike);
    parameterObjects = {{begin, begin + sizeof(parameterLike)}};
    std::mutex mutex;
    std::shared_mutex shared;
    juce::CriticalSection section;
    insideBlock = true;
    auto* p = new int(3);
    delete p;
    {
        const std::lock_guard<std::mutex> guard(mutex);
    }
    {
        const juce::ScopedLock guard(section);
    }
    if (mutex.try_lock())
        mutex.unlock();
    {
        const std::shared_lock<std::shared_mutex> guard(shared);
    }
    {
        const std::unique_lock<std::shared_mutex> guard(shared);
    }
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, "", 0);
    {
        const std::lock_guard<std::mutex> guard(parameterLike.lock);
    }
    insideWrapperAutomation = true;
    {
        const std::lock_guard<std::mutex> guard(parameterLike.lock);
    }
    insideWrapperAutomation = false;
    insideBlock = false;
    parameterObjects.clear();
    delete new int(4); // not on the marked thread
    EXPECT_EQ(allocations.load(), 1);
    EXPECT_EQ(frees.load(), 1);
#if !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(lockCalls.load(), 6);
    EXPECT_EQ(parameterListenerLocks.load(), 1);
    EXPECT_EQ(writes.load(), 1);
#endif
}

// ---- The message thread never waits behind the cabinet renders -------------------

namespace
{
// Controllers bound to parameters, among them the microphones (every value a
// render) and the amp model (a locked model's cabinets), and the program
// changes that step through the presets.
const char* const renderingBindings = R"({ "CC" : [
    { "20" : "Amp Model", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "21" : "Preset - Next", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "24" : "Amp1 Gain", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "25" : "Cab Mic X", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false },
    { "26" : "Cab2 Mic Y", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false } ],
  "PC" : [
    { "5" : "Preset - Previous", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false } ] })";
constexpr int micXControl = 25;
constexpr int mic2YControl = 26;

// The host's audio thread of the check: the bound controllers in every
// block, the amp model now and then, a program change every 200 blocks.
void renderingAudioThread(Processor& processor, Drive& drive, unsigned seed)
{
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::uniform_int_distribution<int> controllerValue(0, 127);
    long block = 0;
    while (!drive.stop.load())
    {
        buffer.setSize(2, 256, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(c, i, sample(generator));
        midi.clear();
        // Under ThreadSanitizer the audio thread leaves the cabinet simulator
        // and the programs to the message thread (see
        // messageThreadWritesComponents): no microphones, program changes or
        // amp model from here.
        for (int control : {micXControl, mic2YControl})
            if (messageThreadWritesComponents)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, control, controllerValue(generator)), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, gainControl, controllerValue(generator)), 0);
        if (messageThreadWritesComponents && block % 16 == 8)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, ampModelControl, controllerValue(generator)), 1);
        if (messageThreadWritesComponents && block % 200 == 100)
            midi.addEvent(juce::MidiMessage::programChange(1, previousProgram), 2);
        if (messageThreadWritesComponents && block % 200 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, nextControl, 127), 2);
        {
            const juce::ScopedLock wrapperLock(processor.getCallbackLock());
            if (!processor.isSuspended())
            {
                processor.processBlock(buffer, midi);
                drive.blocks.fetch_add(1);
            }
        }
        ++block;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The message thread's loop with a watchdog: the longest of its callbacks
// (one dispatched message: a timer tick, a posted command) and of the
// editor's cabinet changes it makes itself, in milliseconds.
double runWatchedMessageThread(Processor& processor, int milliseconds)
{
    double longest = 0.0;
    auto timed = [&longest](auto&& work) {
        const double start = juce::Time::getMillisecondCounterHiRes();
        work();
        longest = std::max(longest, juce::Time::getMillisecondCounterHiRes() - start);
    };
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    int round = 0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        bool dispatched = false;
        timed([&] { dispatched = juce::dispatchNextMessageOnSystemQueue(true); });
        if (!dispatched)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (++round % 50 == 0)
            timed([&] {
                processor.setProgramMetadata(MetadataKeys::internalCabinet,
                                             Pyrix::Variant(Pyrix::String(1 + round / 50 % 64, "Cab %i")));
            });
    }
    return longest;
}

// Under ThreadSanitizer everything runs many times slower.
#if defined(__SANITIZE_THREAD__)
constexpr int watchedRuns = 4;
constexpr double longestCallbackMs = 500.0;
constexpr long leastWatchedBlocks = 10;
#else
constexpr int watchedRuns = 20;
constexpr double longestCallbackMs = 50.0;
constexpr long leastWatchedBlocks = 50;
#endif
}

TEST_F(RealTimeTest, TheMessageThreadNeverWaitsBehindTheCabinetRenders)
{
    for (int run = 0; run < watchedRuns; ++run)
    {
        SCOPED_TRACE(run);
        auto processor = makeProcessorWithTwoPrograms();
        ASSERT_TRUE(processor->getMidiLearnHandler()->readBindings(parse(renderingBindings), false).ok);
        // A construction leaves the product's look-and-feel to the message
        // thread's next run, and the first of the process starts JUCE's
        // desktop there: once per process, not the work watched here.
        PyrixTest::runMessageLoop(20);

        Drive drive;
        std::thread audio(renderingAudioThread, std::ref(*processor), std::ref(drive), 100u + run);
        const double longest = runWatchedMessageThread(*processor, 500);
        drive.stop = true;
        audio.join();
        PyrixTest::runMessageLoop(20);

        EXPECT_GT(drive.blocks.load(), leastWatchedBlocks);
        EXPECT_LT(longest, longestCallbackMs);
    }
}
