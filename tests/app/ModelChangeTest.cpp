// Amp model and cabinet changes while a host plays. A host's wrapper skips a
// suspended processor and its outputs keep the input (the dry DI), so a
// change must never suspend processing; the new cabinets fade in without a
// click; a program change on the message thread while a MIDI-bound
// "Amp Model" arrives on the audio thread must not deadlock; and a processor
// freed while cabinet work is under way must not corrupt memory.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "core/JSON.h"
#include "support/AppTestSupport.h"
#include "support/HighBandPeak.h"
#include "support/MessageLoop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using AppTest::Processor;
using Pyrix::Variant;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int ccNumber = 20;
const double pi = std::acos(-1.0);

// One block as JUCE's plug-in wrappers run it: under the callback lock, and
// skipped while the processor is suspended (the buffer then keeps the
// input, which the host outputs). False when skipped.
bool hostBlock(Processor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock(processor.getCallbackLock());
    if (processor.isSuspended())
        return false;
    processor.processBlock(buffer, midi);
    return true;
}

// Binds the controller to "Amp Model" over its whole range.
void bindAmpModel(Processor& processor)
{
    const std::string json = "{ \"CC\" : [ { \"" + std::to_string(ccNumber) +
                             "\" : \"Amp Model\", \"Min\" : 0.0, \"Max\" : 1.0, \"Data\" : null, \"Tap\" : false } ] }";
    Variant bindings;
    ASSERT_TRUE(Pyrix::JSON::parseJsonText(Pyrix::String(json.c_str()), bindings).ok);
    ASSERT_NE(processor.getMidiLearnHandler(), nullptr);
    ASSERT_TRUE(processor.getMidiLearnHandler()->readBindings(bindings, false).ok);
}

enum class Change
{
    ampModelOnTheMessageThread,
    ampModelByMidiOnTheAudioThread,
    cabinetOnTheMessageThread
};

struct PacedRender
{
    int blocks = 0;
    int skippedBlocks = 0;
    int changes = 0;
    double highFrequencyPeak = 0.0; // above 6 kHz, after the warm-up
    double rms = 0.0;               // after the warm-up
    bool finite = true;
};

// Renders a 220 Hz sine block by block at the pace of real time on an audio
// thread, while the change is made every 100 ms after a warm-up of 0.5 s;
// the calling (message) thread dispatches messages meanwhile.
PacedRender renderWithChanges(Processor& processor, Change change, double seconds)
{
    const int total = static_cast<int>(seconds * rate);
    const int warmUp = static_cast<int>(0.5 * rate);
    const int blocksPerChange = static_cast<int>(0.1 * rate) / blockSize;
    std::vector<float> input(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        input[static_cast<size_t>(i)] = 0.25f * static_cast<float>(std::sin(2.0 * pi * 220.0 * i / rate));
    std::vector<float> output(static_cast<size_t>(total), 0.0f);

    PacedRender result;
    std::atomic<bool> done{false};
    std::atomic<bool> warmedUp{false};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration<double>(blockSize / rate);
        int step = 0;
        for (int at = 0; at + blockSize <= total; at += blockSize, ++result.blocks)
        {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * result.blocks));
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, input.data() + at, blockSize);
            midi.clear();
            if (at >= warmUp)
            {
                warmedUp.store(true);
                if (change == Change::ampModelByMidiOnTheAudioThread && result.blocks % blocksPerChange == 0)
                {
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, ccNumber, (++step * 25) % 128), 0);
                    ++result.changes;
                }
            }
            if (!hostBlock(processor, buffer, midi))
                ++result.skippedBlocks;
            std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize, output.data() + at);
        }
        done.store(true);
    });

    const char* cabinets[] = {"Cab 7", "Cab 19", "Cab 31", "Cab 45", "Cab 60", "Cab 2"};
    int step = 0;
    auto next = std::chrono::steady_clock::now();
    while (!done.load())
    {
        if (change != Change::ampModelByMidiOnTheAudioThread && warmedUp.load() &&
            std::chrono::steady_clock::now() >= next)
        {
            ++step;
            if (change == Change::ampModelOnTheMessageThread)
                AppTest::setParameter(processor, HostParameters::ampModel, static_cast<float>(step % 6) / 5.0f);
            else
                processor.setProgramMetadata(MetadataKeys::internalCabinet, Variant(cabinets[step % 6]));
            ++result.changes;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        }
        PyrixTest::runMessageLoop(2);
    }
    audio.join();

    PyrixTest::HighBandPeak highBand(rate);
    double energy = 0.0;
    int counted = 0;
    for (int i = 0; i < result.blocks * blockSize; ++i)
    {
        const float y = output[static_cast<size_t>(i)];
        result.finite = result.finite && std::isfinite(y);
        highBand.process(y, i >= warmUp);
        if (i < warmUp)
            continue;
        energy += static_cast<double>(y) * y;
        ++counted;
    }
    result.highFrequencyPeak = highBand.getPeak();
    result.rms = counted > 0 ? std::sqrt(energy / counted) : 0.0;
    return result;
}

double dbfs(double value)
{
    return 20.0 * std::log10(std::max(value, 1e-12));
}

class ModelChangeTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    void pumpMessages() { PyrixTest::runMessageLoop(20); }
};

// A change every 100 ms in a render at the pace of real time: no block is
// skipped (so the host never outputs the dry input), and nothing reaches
// above 6 kHz: the cabinets cross-fade. The amplifier is off, so the sine
// reaches the cabinets unchanged and any cut or click stands out.
TEST_F(ModelChangeTest, ChangesInARealTimeRenderNeitherPassTheDryInputNorClick)
{
    struct Case
    {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"Amp Model from the host on the message thread", Change::ampModelOnTheMessageThread},
        {"Amp Model from a MIDI controller on the audio thread", Change::ampModelByMidiOnTheAudioThread},
        {"a cabinet of the program", Change::cabinetOnTheMessageThread},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto processor = AppTest::makeProcessor(2, 2, rate, blockSize);
        ASSERT_TRUE(processor->getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool());
        AppTest::setParameter(*processor, HostParameters::ampStatus, 0.0f);
        AppTest::setParameter(*processor, HostParameters::odStatus, 0.0f);
        bindAmpModel(*processor);
        pumpMessages();

        const PacedRender render = renderWithChanges(*processor, c.change, 2.5);
        std::printf("%s: %d changes, level %.1f dBFS, above 6 kHz at most %.1f dBFS\n", c.name, render.changes,
                    dbfs(render.rms), dbfs(render.highFrequencyPeak));
        EXPECT_GE(render.changes, 5);
        EXPECT_EQ(render.skippedBlocks, 0) << "of " << render.blocks << " blocks";
        EXPECT_TRUE(render.finite);
        EXPECT_GT(dbfs(render.rms), -40.0) << "the cabinets are heard";
        EXPECT_LT(dbfs(render.highFrequencyPeak), -60.0);
        EXPECT_FALSE(processor->isSuspended());
    }
}

// The message thread applies programs, or sets "Amp Model" as a host or an
// editor does (each under the parameter's listener lock), while the audio
// thread, holding the callback lock, receives a controller bound to
// "Amp Model" in every block, with the cabinets locked to the amp. Both
// finish; a deadlock fails the test after a generous wait instead of hanging.
TEST_F(ModelChangeTest, MessageThreadChangesWhileAMidiBoundAmpModelArrivesDoNotDeadlock)
{
    std::mutex watchLock;
    std::condition_variable watchSignal;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(watchLock);
        if (!watchSignal.wait_for(hold, std::chrono::seconds(60), [&] { return finished; }))
        {
            std::fprintf(stderr, "deadlock: the message and audio threads did not finish\n");
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    });

    for (const bool programChanges : {true, false})
    {
        SCOPED_TRACE(programChanges ? "program changes" : "Amp Model set on the message thread");
        auto processor = AppTest::makeProcessor(2, 2, rate, blockSize);
        bindAmpModel(*processor);
        auto& bank = processor->getProgramBankAggregator().getCurrentBank();
        Pyrix::Program other(processor->getDefaultProgram());
        other.setName("Other");
        other.setValue(HostParameters::ampModel, 0.9f);
        bank.putProgram(other, false);
        ASSERT_EQ(bank.getNumPrograms(), 2);
        ASSERT_TRUE(processor->getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool());

        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            for (int i = 0; !stop.load(); ++i)
            {
                buffer.clear();
                midi.clear();
                midi.addEvent(juce::MidiMessage::controllerEvent(1, ccNumber, (i * 37) % 128), 0);
                hostBlock(*processor, buffer, midi);
                blocks.fetch_add(1);
            }
        });

        // At least 1.5 s and 20 changes during which the audio thread runs.
        int changes = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until || changes < 20 || blocks.load() < 20)
        {
            if (programChanges)
                processor->selectProgram(changes % 2, true);
            else
                AppTest::setParameter(*processor, HostParameters::ampModel, static_cast<float>(changes % 6) / 5.0f);
            ++changes;
            PyrixTest::runMessageLoop(1);
        }
        stop.store(true);
        audio.join();

        EXPECT_FALSE(processor->isSuspended());
    }

    {
        const std::lock_guard<std::mutex> hold(watchLock);
        finished = true;
    }
    watchSignal.notify_all();
    watchdog.join();
}

// A host frees processors on its own thread while the message thread runs
// work handed to it (the cabinets of a locked "Amp Model" from automation)
// and the render worker renders their cabinets. Run under the sanitizers,
// a use of a freed processor or a race shows here.
TEST_F(ModelChangeTest, FreeingAProcessorWhileCabinetWorkIsUnderWayIsSafe)
{
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int round = 0; round < 8; ++round)
        {
            auto processor = AppTest::makeProcessor(2, 2, rate, blockSize);
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            for (int i = 0; i < 4; ++i)
            {
                AppTest::setParameter(*processor, HostParameters::ampModel, static_cast<float>((round + i) % 6) / 5.0f);
                buffer.clear();
                hostBlock(*processor, buffer, midi);
                std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
            }
            processor.reset();
        }
        done.store(true);
    });
    while (!done.load())
        PyrixTest::runMessageLoop(1);
    host.join();
    pumpMessages();
    SUCCEED();
}
}
