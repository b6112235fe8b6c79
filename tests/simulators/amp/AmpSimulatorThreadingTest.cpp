// Parameters, the model choice and the stomp-box switch changed from two
// threads while a third processes: after one more block every model holds
// the last value stored for each of its parameters and the last model chosen
// runs. Built for ThreadSanitizer as well (see the report of the branch).
// The audio thread allocates nothing while it applies changes.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "simulators/amp/AmpSimulator.h"
#include "simulators/amp/AmpSimulatorAmplifierModel.h"
#include "support/AmpSimulatorModels.h"
#include "support/ReplacedOperatorNew.h"

namespace
{
// Counts operator new calls made by the thread that has counting on.
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
} // namespace

void PyrixTest::noteAllocation(std::size_t)
{
    if (countAllocations)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
void PyrixTest::noteRelease(void*) noexcept
{}

namespace
{
float normalisedLikeTheSimulator(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

int modelIndexOf(float value)
{
    const int i = static_cast<int>(value * 6.0f);
    return i < 0 ? 0 : (i > 5 ? 5 : i);
}

TEST(AmpSimulatorThreads, LastValuesWinAfterConcurrentChanges)
{
    AmpSimulator sim(48000.0f);
    std::atomic<bool> writersDone{false};
    std::atomic<long> blocks{0};

    std::thread audio([&] {
        std::vector<double> buffer(128);
        double phase = 0.0;
        while (!writersDone.load(std::memory_order_acquire))
        {
            for (double& x : buffer)
                x = 0.3 * std::sin(phase += 0.05);
            sim.runMono(buffer.data(), buffer.data(), 128);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    constexpr int kRounds = 300;
    std::array<std::array<float, AmpSimulator::kNumParameters>, 2> lastWritten{};
    bool lastSlot = true;
    auto writer = [&](int id) {
        std::mt19937 random(77u + static_cast<unsigned>(id));
        std::uniform_real_distribution<float> draw(-0.1f, 1.1f);
        for (int round = 0; round < kRounds; ++round)
        {
            for (int i = 0; i < AmpSimulator::kNumParameters; ++i)
            {
                float value = draw(random);
                if (round % 37 == id)
                    value = std::numeric_limits<float>::quiet_NaN();
                sim.setParameter(i, value);
                lastWritten[static_cast<size_t>(id)][static_cast<size_t>(i)] = normalisedLikeTheSimulator(value);
            }
            if (id == 0)
            {
                lastSlot = (round % 3) != 0;
                sim.setOverdriveSlotEnabled(lastSlot);
            }
            if (round % 16 == 0)
                std::this_thread::yield();
        }
    };
    // The writers start once the audio thread runs, so that they always race
    // with it (on a loaded machine they could otherwise finish first).
    while (blocks.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    writersDone.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GT(blocks.load(), 0);

    // 0.1 s more, so that the model crossfades under way (and the one that
    // waits for them) have ended; then every stored value has reached its
    // model, the knobs of the models that faded out too.
    std::vector<double> block(64, 0.0);
    for (int i = 0; i < 75; ++i)
        sim.runMono(block.data(), block.data(), 64);

    for (int i = 0; i < AmpSimulator::kNumParameters; ++i)
    {
        const float latest = sim.getValue(i);
        EXPECT_TRUE(latest == lastWritten[0][static_cast<size_t>(i)] ||
                    latest == lastWritten[1][static_cast<size_t>(i)])
            << "parameter " << i << " holds " << latest << ", neither writer's last value";
        // The live program ends on the same value, whichever writer stored last.
        EXPECT_EQ(sim.getLiveProgram().getParameterValue(i), latest) << "parameter " << i;
    }
    for (const PyrixTest::SimulatedModel& m : PyrixTest::simulatedModels())
        for (const auto& [source, target] : m.rows)
        {
            const float latest = sim.getValue(source);
            EXPECT_EQ(sim.getModel(m.index).getValue(target), latest) << m.name << " parameter " << target;
            EXPECT_EQ(sim.getModel(m.index).getCircuit().parameters[target].value, latest) << m.name;
        }
    for (const auto& [source, target] : PyrixTest::kPedalRows)
        EXPECT_EQ(sim.getOverdrive(0).parameters[target].value, sim.getValue(source));

    EXPECT_EQ(sim.getActiveModelIndex(), modelIndexOf(sim.getValue(AmpSimulator::ampModel)));
    const int status = sim.getValue(AmpSimulator::ampStatus) >= 0.5f ? 10 : 11;
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sim.getModel(k).getProcessingState(), status);
    EXPECT_EQ(sim.getOverdrive(0).state, sim.getValue(AmpSimulator::odStatus) >= 0.5f ? 10 : 11);
    EXPECT_EQ(sim.getOverdrive(0).forcedState, lastSlot ? 10 : 11);
}

TEST(AmpSimulatorThreads, ApplyingChangesAllocatesNothing)
{
    AmpSimulator sim(48000.0f);
    sim.setSampleRate(192000.0f);
    std::vector<double> block(512);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3 * std::sin(0.01 * static_cast<double>(i));
    sim.runMono(block.data(), block.data(), 512);

    std::mt19937 random(5u);
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    long counted = 0;
    for (int round = 0; round < 12; ++round)
    {
        for (int i = 0; i < AmpSimulator::kNumParameters; ++i)
            sim.setParameter(i, i == AmpSimulator::ampModel ? (round % 6 + 0.5f) / 6.0f : draw(random));
        sim.setParameter(AmpSimulator::ampStatus, 1.0f);
        sim.setParameter(AmpSimulator::odStatus, round % 2 ? 1.0f : 0.0f);
        sim.setOverdriveSlotEnabled(round % 4 != 3);
        allocations.store(0);
        countAllocations = true;
        sim.runMono(block.data(), block.data(), 512);
        countAllocations = false;
        counted += allocations.load();
    }
    EXPECT_EQ(counted, 0);

    // The probe itself sees an allocation.
    allocations.store(0);
    countAllocations = true;
    int* volatile probe = new int(1);
    countAllocations = false;
    delete probe;
    EXPECT_EQ(allocations.load(), 1);
}
} // namespace
