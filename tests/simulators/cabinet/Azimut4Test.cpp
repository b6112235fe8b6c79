/*
 * Renderers are played block by block while the real render worker runs, to check how changes
 * reach the sound. A new position or cabinet filter is posted, the worker renders it into the core
 * that is not playing, and the next block starts a crossfade to it; afterwards the other core is
 * brought to the same state. All renderers share one grid and one worker, so a test can hold the
 * worker up with a client of its own. Results that depend on the worker are awaited with a time
 * limit, and many checks compare against a second renderer that hears the same noise.
 */
#include "simulators/cabinet/Azimut4.h"

#include "simulators/cabinet/CabSimulatorCabinetHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Pyrix::Azimut4;

// The grid belongs to the handler singleton and is shared by all renderers here, so nobody may
// delete or change it.
Pyrix::RadialIR4DCabinetProcessor::IRHandler* grid()
{
    return CabSimulator::CabinetHandler::getInstance().packHandler.grid;
}

// The sequence depends only on n and the seed, so two renderers given the same call hear identical
// input and their outputs can be compared sample by sample.
std::vector<float> noise(int n, unsigned seed = 1)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
    {
        // Unsigned arithmetic wraps on overflow by definition, and the generator relies on that.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, from 0 to 16777215. Divided by 8388608 and shifted by
        // 1 this gives values from -1 to just below +1, and a float holds 24 bits exactly.
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

/** Waits (bounded) until the worker has rendered what is posted. */
void waitForRender(Azimut4& renderer, const std::function<bool()>& done)
{
    // At most 2000 rounds of at least 1 ms. A timeout is not reported, so callers check the
    // condition again. The condition often plays a block itself, because a finished render is
    // taken up only when a block is processed.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/** Keeps the render worker busy while alive: a client of its own that the
    worker serves until it goes (a stand-in for a long render of another
    renderer). */
class BusyWorker : private Pyrix::CabinetRenderWorker::Client
{
public:
    BusyWorker()
    {
        worker.add(this);
        worker.wake();
        // Being registered is not enough: the worker is held only once it is inside
        // serviceRenders, so the constructor returns no earlier than that.
        while (!serving.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BusyWorker() override
    {
        // The flag has to be set first, since the service loop ends on nothing else. The client
        // must not be gone while the worker is still running in it.
        release.store(true);
        worker.remove(this);
    }

private:
    void serviceRenders() override
    {
        // Runs on the worker's thread and keeps it here, so no other client is served until
        // release is set.
        serving.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Pyrix::CabinetRenderWorker& worker = Pyrix::CabinetRenderWorker::getInstance();
    // Both flags are written on one thread and read on another, hence atomic. They have their
    // initial values before the constructor's body registers the client.
    std::atomic<bool> serving{false};
    std::atomic<bool> release{false};
};

struct Prepared
{
    // The block size is set on the renderer and kept here too, so that run never passes a larger
    // block than the renderer was prepared for.
    explicit Prepared(float rate = 44100.0f, int block = 256) : renderer(grid(), rate), blockSize(block)
    {
        renderer.setBlockSize(block);
    }

    // Splits the input the way a host would, with a shorter last block if needed: 9000 samples at
    // 256 make 35 full blocks and one of 40. Block limits matter because fades start there.
    std::vector<float> run(const std::vector<float>& in)
    {
        std::vector<float> out(in.size());
        for (size_t at = 0; at < in.size(); at += static_cast<size_t>(blockSize))
        {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), in.size() - at));
            renderer.processMono(in.data() + at, out.data() + at, n);
        }
        return out;
    }

    Azimut4 renderer;
    int blockSize;
};

TEST(Azimut4Test, APositionFadesInOver200MsFromTheFirstBlockAfterItsRender)
{
    Prepared p;
    EXPECT_FALSE(p.renderer.getCrossfader().isFading());
    p.renderer.setParameter(Azimut4::xParameter, 0.3f);
    // Waits for the render so that the next block is certain to find it. No fade has started yet,
    // as that takes a processed block.
    p.renderer.completePendingRenders();
    p.run(noise(256));
    EXPECT_TRUE(p.renderer.getCrossfader().isFading());
    // 0.2 s * 44100 = 8820 samples.
    EXPECT_EQ(p.renderer.getCrossfader().getFadeLength(), 8820);
    // Together with the first block this is exactly the fade length, so the fade must be over
    // after the last sample and not one block later.
    p.run(noise(8820 - 256));
    EXPECT_FALSE(p.renderer.getCrossfader().isFading());
    EXPECT_FLOAT_EQ(p.renderer.getActiveCore().getPosition(0), 0.3f);
    // The faded-out core follows on the worker; then nothing is pending.
    waitForRender(p.renderer, [&] {
        p.run(noise(256));
        return !p.renderer.isPositionPending();
    });
    EXPECT_FALSE(p.renderer.isPositionPending());
    EXPECT_FLOAT_EQ(p.renderer.getStandbyCore().getPosition(0), 0.3f);
    EXPECT_FALSE(p.renderer.getCrossfader().isFading());
}

TEST(Azimut4Test, WhileARenderIsPendingTheOldResponsePlaysAndTheNewestPositionWins)
{
    Prepared p;
    // This renderer is never changed. Exact equality with it shows that the posted positions have
    // no effect at all on the sound while the render is outstanding.
    Prepared reference;
    const std::vector<float> x = noise(2048, 7);
    {
        // The worker cannot render while it serves the busy client.
        const BusyWorker busy;
        // The first x value is overwritten before the worker can look at it, so 0.2 must not
        // appear anywhere afterwards.
        p.renderer.setParameter(Azimut4::xParameter, 0.2f);
        p.renderer.setParameter(Azimut4::xParameter, 0.9f);
        p.renderer.setParameter(Azimut4::yParameter, 0.1f);
        EXPECT_EQ(p.run(x), reference.run(x));
        EXPECT_FALSE(p.renderer.getCrossfader().isFading());
        EXPECT_TRUE(p.renderer.isPositionPending());
    }
    // Short blocks of 64 against a fade of 8820 samples make sure that the loop sees the fade
    // while it is still running.
    waitForRender(p.renderer, [&] {
        p.run(noise(64));
        return p.renderer.getCrossfader().isFading();
    });
    ASSERT_TRUE(p.renderer.getCrossfader().isFading());
    // During a fade the incoming position sits in the standby core; it becomes the active one when
    // the fade ends.
    EXPECT_FLOAT_EQ(p.renderer.getStandbyCore().getPosition(0), 0.9f);
    EXPECT_FLOAT_EQ(p.renderer.getStandbyCore().getPosition(1), 0.1f);
}

TEST(Azimut4Test, PositionsPostedDuringAFadeGiveOneFurtherFadeToTheLast)
{
    Prepared p;
    p.renderer.setParameter(Azimut4::xParameter, 0.3f);
    p.renderer.completePendingRenders();
    p.run(noise(512));
    ASSERT_TRUE(p.renderer.getCrossfader().isFading());
    // Only 512 of the 8820 samples have passed, so the standby core is still sounding and cannot
    // be rendered anew. The three values have to wait, and only the last one counts.
    for (float v : {0.6f, 0.7f, 0.8f})
        p.renderer.setParameter(Azimut4::xParameter, v);
    // 8308 samples of the first fade remain, so 9000 are enough to finish it.
    p.run(noise(9000));
    waitForRender(p.renderer, [&] {
        p.run(noise(256));
        return p.renderer.getCrossfader().isFading();
    });
    ASSERT_TRUE(p.renderer.getCrossfader().isFading());
    p.run(noise(9000));
    waitForRender(p.renderer, [&] {
        p.run(noise(256));
        return !p.renderer.isPositionPending();
    });
    // The value is 0.8 after a single further fade; 0.6 and 0.7 were never played.
    EXPECT_FLOAT_EQ(p.renderer.getActiveCore().getPosition(0), 0.8f);
    EXPECT_FALSE(p.renderer.getCrossfader().isFading());
}

TEST(Azimut4Test, ANewCabinetFilterFadesInFromTheNextBlockAndTheSameOneAgainChangesNothing)
{
    const auto& handler = CabSimulator::CabinetHandler::getInstance();
    ASSERT_TRUE(handler.getStatus().ok);
    const float* filter = handler.cabinetFilters.entryAt(20)->value;
    const int32_t length = handler.packHandler.grid->length;

    // Three renderers hear the same noise: one keeps no filter, one has the
    // filter from the start, one is given it while playing.
    Prepared before, after, changed;
    // This renderer gets the filter before any sound. The reset after the render puts it in place
    // without a fade, which the assertion confirms, so it can serve as the target.
    after.renderer.setCabinetFilter(filter, length);
    after.renderer.completePendingRenders();
    after.renderer.reset();
    ASSERT_FALSE(after.renderer.getCrossfader().isFading());
    // All three hear the same 4096 samples first, so their convolution histories match and later
    // differences come from the filter alone.
    const std::vector<float> warm = noise(4096, 11);
    before.run(warm);
    after.run(warm);
    changed.run(warm);

    changed.renderer.setCabinetFilter(filter, length);
    changed.renderer.completePendingRenders();
    EXPECT_FALSE(changed.renderer.getCrossfader().isFading()) << "nothing changes before a block starts";
    const std::vector<float> x = noise(256, 12);
    const std::vector<float> old = before.run(x), target = after.run(x), start = changed.run(x);
    ASSERT_TRUE(changed.renderer.getCrossfader().isFading());
    double fromOld = 0.0, oldToNew = 0.0;
    // 32 samples are about 0.4 % of the fade, so the output may have moved only slightly towards
    // the new response. The limit is 2 % of the largest gap between old and new in that stretch.
    for (size_t i = 0; i < 32; ++i)
    {
        fromOld = std::max(fromOld, std::fabs(static_cast<double>(start[i]) - old[i]));
        oldToNew = std::max(oldToNew, std::fabs(static_cast<double>(target[i]) - old[i]));
    }
    // Without a real gap between the two responses the comparison below would say nothing.
    ASSERT_GT(oldToNew, 1e-3) << "the filter changes the sound";
    EXPECT_LT(fromOld, 0.02 * oldToNew) << "the fade starts from the playing response";

    // After the 200 ms fade the new response plays.
    const std::vector<float> rest = noise(8820, 13);
    before.run(rest);
    after.run(rest);
    changed.run(rest);
    EXPECT_FALSE(changed.renderer.getCrossfader().isFading());
    const std::vector<float> y = noise(1024, 14);
    const std::vector<float> want = after.run(y), got = changed.run(y);
    double worst = 0.0, peak = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        worst = std::max(worst, std::fabs(static_cast<double>(got[i]) - want[i]));
        peak = std::max(peak, std::fabs(static_cast<double>(want[i])));
    }
    EXPECT_LT(worst, 1e-4 * peak);

    // Both cores end on the filter; the same filter again starts no fade.
    waitForRender(changed.renderer, [&] {
        changed.run(noise(256));
        return !changed.renderer.isPositionPending();
    });
    // At this point nothing is pending and both cores hold the filter, so handing it over again
    // must lead neither to a render nor to a fade.
    changed.renderer.setCabinetFilter(filter, length);
    changed.run(noise(256));
    EXPECT_FALSE(changed.renderer.getCrossfader().isFading());
    EXPECT_FALSE(changed.renderer.isPositionPending());
}

TEST(Azimut4Test, ACabinetFilterIsHandedOverWithoutWaitingForABusyWorker)
{
    const auto& handler = CabSimulator::CabinetHandler::getInstance();
    ASSERT_TRUE(handler.getStatus().ok);
    const int32_t length = handler.packHandler.grid->length;
    Prepared p;
    std::atomic<bool> returned{false};
    // Declared outside the inner block so that it is joined after the busy client has gone. If the
    // calls did wait for the worker, they could then still finish, and the test would fail instead
    // of hanging.
    std::thread caller;
    {
        const BusyWorker busy;
        caller = std::thread([&] {
            for (int k = 0; k < 4; ++k)
                p.renderer.setCabinetFilter(handler.cabinetFilters.entryAt(k)->value, length);
            returned.store(true);
        });
        for (int i = 0; i < 2000 && !returned.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(returned.load()) << "the caller waited for the worker";
        // The calls have returned although the worker could not render, so the work must still be
        // outstanding.
        EXPECT_TRUE(p.renderer.isPositionPending());
    }
    caller.join();
    // The worker renders the last one once it is free.
    p.renderer.completePendingRenders();
    p.run(noise(256));
    EXPECT_TRUE(p.renderer.getCrossfader().isFading());
    p.run(noise(9000));
    // The version is 4 after four calls, so the last filter handed over is the one that plays. The
    // 9000 samples before this exceed the 8820 of the fade.
    EXPECT_EQ(p.renderer.getActiveCore().getCabinetFilterVersion(), 4u);
}

TEST(Azimut4Test, TheSamePositionAgainStartsNoFade)
{
    Prepared p;
    // 0.5 is the position a new renderer already has, so there is nothing to fade to.
    p.renderer.setParameter(Azimut4::xParameter, 0.5f);
    p.renderer.completePendingRenders();
    p.run(noise(512));
    EXPECT_FALSE(p.renderer.getCrossfader().isFading());
}

TEST(Azimut4Test, PhaseFlipsRacingWithFadesAndRendersReachBothCores)
{
    Prepared p(44100.0f, 64);
    // One parameter thread moves the microphone and flips the polarity;
    // the worker renders and the audio thread fades meanwhile.
    std::thread parameters([&] {
        // The count is odd so that the last round, i = 2000, is even and leaves the phase at 1.0,
        // which the checks below rely on.
        for (int i = 0; i < 2001; ++i)
        {
            // The position alternates between 0.9 and 0.1 every 50 flips, so that renders and
            // fades keep going while the polarity changes.
            if (i % 50 == 0)
                p.renderer.setParameter(Azimut4::xParameter, (i % 100) != 0 ? 0.1f : 0.9f);
            p.renderer.setParameter(Azimut4::phaseParameter, (i % 2) != 0 ? 0.0f : 1.0f);
            if (i % 10 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    const std::vector<float> x = noise(64);
    std::vector<float> y(64);
    for (int block = 0; block < 3000; ++block)
        p.renderer.processMono(x.data(), y.data(), 64);
    // Both the parameter thread and the worker have to be finished before the cores are read from
    // this thread.
    parameters.join();
    p.renderer.completePendingRenders();
    // The last flip set phase 1.0: both cores are inverted, and the sign
    // of each input gain says so.
    for (Azimut4::Core* core : {&p.renderer.getActiveCore(), &p.renderer.getStandbyCore()})
    {
        const auto& cabinet = core->getRadialProcessor().getCabinetProcessor();
        EXPECT_TRUE(cabinet.isPhaseInverted());
        // The flag and the sign of the gain are checked separately, because a race could leave
        // them disagreeing within one core.
        EXPECT_LT(cabinet.getInputGain(), 0.0f);
    }
}

TEST(Azimut4Test, SettingsOtherThanThePositionReachBothCoresAtOnce)
{
    Prepared p;
    p.renderer.setParameter(Azimut4::levelParameter, 0.0f);
    p.renderer.setParameter(Azimut4::panningParameter, 0.25f);
    // No block is played and no render awaited in between: these settings go straight to both
    // cores, so a later fade does not jump in level or pan.
    for (Azimut4::Core* core : {&p.renderer.getActiveCore(), &p.renderer.getStandbyCore()})
    {
        // A level of 0.0 gives a gain of 10^-0.9, about 0.126 or -18 dB.
        EXPECT_NEAR(core->getRadialProcessor().getCabinetProcessor().getOutputGain(), std::pow(10.0f, -0.9f), 1e-6f);
        EXPECT_FLOAT_EQ(core->getPan(), 0.25f);
    }
}

TEST(Azimut4Test, MonoToStereoPansAndMonoIgnoresPanning)
{
    Prepared p;
    const std::vector<float> x = noise(256, 3);
    std::vector<float> mono(256), left(256), right(256);
    p.renderer.setParameter(Azimut4::panningParameter, 0.0f);
    // The reset before each pass clears what the previous one left behind, so the same noise has
    // to give the same output twice.
    p.renderer.reset();
    p.renderer.processMono(x.data(), mono.data(), 256);
    p.renderer.reset();
    p.renderer.processMonoToStereo(x.data(), left.data(), right.data(), 256);
    // Panned fully to one side, the left channel equals the mono output without loss and the right
    // one is exactly zero.
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_FLOAT_EQ(left[i], mono[i]) << i;
        ASSERT_EQ(right[i], 0.0f) << i;
    }
}

TEST(Azimut4Test, PeakStageRunsOnlyWithAGainOtherThan0Db)
{
    Prepared p;
    const std::vector<float> x = noise(256, 5);
    p.run(x);
    EXPECT_FALSE(p.renderer.getActiveCore().isPeakStageActive());
    p.renderer.setParameter(Azimut4::peak2GainParameter, 0.75f); // +9 dB
    p.run(x);
    EXPECT_TRUE(p.renderer.getActiveCore().isPeakStageActive());
    // +9 dB is a factor of 10^(9/20), about 2.82. The filters count from 0, so the second peak is
    // number 1.
    EXPECT_NEAR(p.renderer.getActiveCore().getPeakFilter(1).gain, std::pow(10.0f, 9.0f / 20.0f), 1e-4f);
    // Returning to 0.5, which is 0 dB, must switch the stage off again and not leave it running
    // with a gain of one.
    p.renderer.setParameter(Azimut4::peak2GainParameter, 0.5f);
    p.run(x);
    EXPECT_FALSE(p.renderer.getActiveCore().isPeakStageActive());
}
} // namespace

// Computing a cabinet filter is a calculation on the side: both cores keep
// their response and cabinet filter, so the output is sample for sample the
// output of a renderer that was never asked.
TEST(Azimut4Test, ComputingACabinetFilterLeavesWhatPlaysUnchanged)
{
    CabSimulator::CabinetHandler& handler = CabSimulator::CabinetHandler::getInstance();
    const int ns = grid()->length;
    const float* cabinetFilter = handler.cabinetFilters.entryAt(3)->value;
    const auto& cabinet = *handler.getBuiltInIRs().entryAt(18)->value;

    Prepared asked(48000.0f), untouched(48000.0f);
    for (Prepared* p : {&asked, &untouched})
    {
        p->renderer.setCabinetFilter(cabinetFilter, ns);
        p->renderer.setParameter(Azimut4::xParameter, 0.7f);
        p->renderer.completePendingRenders();
        // At 48000 Hz the 200 ms fade takes 9600 samples, so 12000 cover it.
        p->run(noise(12000)); // the fade to the position, then the idle core follows
        waitForRender(p->renderer, [&] {
            p->run(noise(256));
            return !p->renderer.isPositionPending();
        });
        ASSERT_FALSE(p->renderer.isPositionPending());
        // Both renderers start the comparison with cleared histories, so any difference has to
        // come from the computation that follows.
        p->renderer.reset();
    }

    std::vector<float> filter(static_cast<size_t>(ns));
    asked.renderer.computeCabinetFilter(filter.data(), cabinet.samples, cabinet.length, 0.3f, 0.5f, 0.0f, 0.0f);
    EXPECT_FALSE(asked.renderer.isPositionPending());
    EXPECT_FALSE(asked.renderer.getCrossfader().isFading());

    const std::vector<float> x = noise(9000, 4);
    const std::vector<float> a = asked.run(x), b = untouched.run(x);
    double worst = 0.0, peak = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
        peak = std::max(peak, std::fabs(static_cast<double>(b[i])));
    }
    // Two silent outputs would also be equal, so the signal must be clearly present before the
    // exact match means anything.
    EXPECT_GT(peak, 0.01);
    EXPECT_EQ(worst, 0.0);

    // The filter is the grid processor's own computation at that position.
    Pyrix::RadialIR4DCabinetProcessor reference(grid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    std::vector<float> expected(static_cast<size_t>(ns));
    // The renderer takes positions from 0 to 1 and the processor from -1 to 1: 0.3 becomes 2 * 0.3
    // - 1 = -0.4 and 0.5 becomes 0. The reference runs at 44100 and the renderer at 48000, so the
    // filter must not depend on the playing rate.
    reference.computeCabinetFilter(expected.data(), cabinet.samples, cabinet.length, -0.4f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < ns; ++i)
        ASSERT_NEAR(filter[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-6f) << i;
}
