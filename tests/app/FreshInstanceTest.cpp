// A fresh instance is ready when its first block starts: it starts without a
// fade or a glide, as an instance that has played for a while does after a
// reset, and what it plays depends on its input and parameters alone, not on
// how fast the threads that build its responses were, in real time and
// offline.

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "simulators/cabinet/CabinetRenderWorker.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using AppTest::Processor;
using Signal = std::vector<std::vector<float>>;

namespace
{
class FreshInstanceTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

constexpr double rate = 48000.0;

// Laid out stereo and prepared, as a host does.
std::unique_ptr<Processor> prepared(std::unique_ptr<Processor> processor, int block, bool offline)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);
    processor->setNonRealtime(offline);
    processor->setRateAndBufferSizeDetails(rate, block);
    processor->prepareToPlay(rate, block);
    return processor;
}

// A fresh processor on the product's defaults (the pedal on).
std::unique_ptr<Processor> freshProcessor(int block, bool offline)
{
    return prepared(std::make_unique<Processor>(), block, offline);
}

// A fresh processor whose host restores settings before it prepares it:
// another cabinet and microphone position than the defaults, which the
// render worker renders meanwhile; beforeRestore runs first.
std::unique_ptr<Processor> restoredProcessor(
    int block, bool offline, const std::function<void()>& beforeRestore = [] {})
{
    auto processor = std::make_unique<Processor>();
    beforeRestore();
    processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Pyrix::Variant(false));
    processor->setProgramMetadata(MetadataKeys::internalCabinet, Pyrix::Variant("Cab 27"));
    AppTest::setParameter(*processor, HostParameters::cabMicX, 0.8f);
    return prepared(std::move(processor), block, offline);
}

Signal input(int n, unsigned seed)
{
    return {AppTest::noise(n, 0.3f, seed), AppTest::noise(n, 0.3f, seed + 1)};
}

// The energy of a - b over that of b over both channels, in dB (-400 for
// equal signals).
double relativeDifferenceDb(const Signal& a, const Signal& b)
{
    double difference = 0.0, energy = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
        {
            const double d = static_cast<double>(a[c][i]) - b[c][i];
            difference += d * d;
            energy += static_cast<double>(b[c][i]) * b[c][i];
        }
    return difference == 0.0 ? -400.0 : 10.0 * std::log10(difference / energy);
}

// Holds the render worker up for a while with a client of its own, as a
// loaded machine or a host's other instances do: the responses a processor
// asks for meanwhile come late.
class SlowRenderWorker : private Pyrix::CabinetRenderWorker::Client
{
public:
    explicit SlowRenderWorker(std::chrono::milliseconds delay_) : delay(delay_)
    {
        worker.add(this);
        worker.wake();
        while (!started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SlowRenderWorker() override { worker.remove(this); }

private:
    void serviceRenders() override
    {
        if (started.exchange(true))
            return;
        std::this_thread::sleep_for(delay);
    }

    Pyrix::CabinetRenderWorker& worker = Pyrix::CabinetRenderWorker::getInstance();
    std::chrono::milliseconds delay;
    std::atomic<bool> started{false};
};
}

TEST_F(FreshInstanceTest, TwoFreshRendersAreIdenticalAtAnyBlockSizeWhateverTheWorkersSpeed)
{
    const Signal in = input(static_cast<int>(rate), 21);
    for (const bool offline : {false, true})
        for (const int block : {64, 512, 4096})
        {
            SCOPED_TRACE(::testing::Message() << "block " << block << (offline ? ", offline" : ", real time"));
            EXPECT_EQ(AppTest::run(*freshProcessor(block, offline), in, {block}),
                      AppTest::run(*freshProcessor(block, offline), in, {block}));
            Signal late;
            {
                std::unique_ptr<SlowRenderWorker> slow;
                auto processor = restoredProcessor(block, offline, [&slow] {
                    slow = std::make_unique<SlowRenderWorker>(std::chrono::milliseconds(300));
                });
                late = AppTest::run(*processor, in, {block});
            }
            const Signal prompt = AppTest::run(*restoredProcessor(block, offline), in, {block});
            EXPECT_EQ(late, prompt) << relativeDifferenceDb(late, prompt) << " dB";
        }
}

TEST_F(FreshInstanceTest, AFreshInstanceStartsAsASettledOneDoesAfterAReset)
{
    const Signal in = input(static_cast<int>(rate / 10), 31);
    auto processor = freshProcessor(512, false);
    const Signal fresh = AppTest::run(*processor, in, {512});

    // Settled: it has played for two seconds, and whatever the workers built
    // meanwhile has arrived.
    for (int i = 0; i < 20; ++i)
    {
        AppTest::run(*processor, input(static_cast<int>(rate / 10), 41 + 2 * static_cast<unsigned>(i)), {512});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    processor->resetProcessors();
    const Signal settled = AppTest::run(*processor, in, {512});
    EXPECT_LT(relativeDifferenceDb(fresh, settled), -60.0);
}

// A host that sets parameters or restores a state after preparing and before
// the first block (a VST3 host restoring a session, automation from the
// first sample): the first block takes them as its starting state, with no
// model crossfade, no glide from the defaults and no cabinet fade. Offline
// it completes the cabinets' responses first, so the render equals one whose
// parameters were set before the preparation; in real time, where nothing
// here needs the render worker (the cabinets unlocked from the amp model),
// the same holds.
TEST_F(FreshInstanceTest, ParametersSetBetweenThePreparationAndTheFirstBlockPlayAsIfSetBeforeIt)
{
    const Signal in = input(static_cast<int>(rate / 10), 51);
    using Settings = std::vector<std::pair<int, float>>;
    struct Case
    {
        const char* name;
        Settings settings;
        bool offline;
        bool cabinetsLocked = true;
        bool stereoRoad = false;
    };
    // The SVT and the JCM800 bring their own cabinets (locked).
    const std::vector<Case> cases = {
        {"SVT", {{HostParameters::ampModel, 1.0f}}, true},
        {"JCM800 with drive, delay and level",
         {{HostParameters::ampModel, 0.25f},
          {HostParameters::amp2Gain, 0.9f},
          {HostParameters::od1Drive, 0.8f},
          {HostParameters::delayStatus, 1.0f},
          {HostParameters::outputLevel, 0.3f}},
         true},
        {"gains, delay and level in real time",
         {{HostParameters::amp1Gain, 0.9f},
          {HostParameters::amp1Bass, 0.1f},
          {HostParameters::delayStatus, 1.0f},
          {HostParameters::delayMix, 0.6f},
          {HostParameters::outputLevel, 0.3f}},
         false},
        {"JCM800 with drive and gain in real time",
         {{HostParameters::ampModel, 0.25f},
          {HostParameters::amp2Gain, 0.9f},
          {HostParameters::od1Drive, 0.8f},
          {HostParameters::outputLevel, 0.3f}},
         false,
         false},
        {"JCM800 with drive and gain in real time on the stereo road",
         {{HostParameters::ampModel, 0.25f}, {HostParameters::amp2Gain, 0.9f}, {HostParameters::od1Drive, 0.8f}},
         false,
         false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto setAll = [&c](Processor& processor) {
            for (const auto& [index, value] : c.settings)
                AppTest::setParameter(processor, index, value);
        };
        auto make = [&c] {
            auto processor = std::make_unique<Processor>();
            if (!c.cabinetsLocked)
                processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Pyrix::Variant(false));
            if (c.stereoRoad)
                processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant(MetadataKeys::routingStereo));
            return processor;
        };
        auto before = make();
        setAll(*before);
        juce::MemoryBlock state;
        before->getStateInformation(state);
        before = prepared(std::move(before), 512, c.offline);
        const Signal expected = AppTest::run(*before, in, {512});

        auto after = prepared(make(), 512, c.offline);
        setAll(*after);
        EXPECT_LT(relativeDifferenceDb(AppTest::run(*after, in, {512}), expected), -100.0) << "set";

        // The same settings as a state the host restores there.
        auto restored = prepared(std::make_unique<Processor>(), 512, c.offline);
        restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_LT(relativeDifferenceDb(AppTest::run(*restored, in, {512}), expected), -100.0) << "restored";
    }
}
