/*
 * Drives the cabinet simulator from outside, through parameters, metadata and audio blocks, and
 * checks the sound and the state that result. The Sim helper sets up one simulator and feeds it
 * long signals in blocks. Cabinet changes are rendered on a worker, so tests complete the pending
 * renders before they play, or fades would start at an unpredictable block. Test noise comes from
 * fixed seeds, so two simulators given the same settings can be compared sample by sample.
 */
#include "simulators/cabinet/CabSimulator.h"

#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "support/CabinetPackFixture.h"
#include "support/CabinetSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Pyrix::String;
using Pyrix::Variant;

// A linear congruential generator that relies on unsigned wrap-around, so a given seed yields the
// same signal each time. The shift leaves 24 bits, which a float holds exactly: 0 maps to -1,
// 8388608 to 0 and 16777215 to just below 1.
std::vector<float> noise(int n, unsigned seed = 1)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

// The process id in the folder name keeps test processes running side by side from overwriting
// each other's files. The results of mkdir are not looked at, because a folder that already exists
// will do.
std::string tempPath(const std::string& name)
{
    const char* base = std::getenv("PYRIX_TEST_TMP");
    std::string folder = base != nullptr ? base : "/tmp";
    ::mkdir(folder.c_str(), 0700);
    folder += "/cabsim-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + name;
}

std::string writeWav(const std::string& name, const std::vector<float>& samples)
{
    const std::string path = tempPath(name);
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before its path is returned.
    std::ofstream(path, std::ios::binary) << CabinetPackFixture::wav24(samples);
    return path;
}

struct Sim
{
    // The simulator is made at 44100 Hz and then moved to the requested rate, as a host would do.
    // Waiting for the renders here means that the first block of each test meets the same state.
    explicit Sim(float rate = 44100.0f, int block = 256) : sim(44100.0f), blockSize(block)
    {
        sim.setSampleRate(rate);
        sim.setBlockSize(block);
        sim.completePendingRenders();
    }

    // Feeds the signal in consecutive blocks, the last one possibly shorter: 300 samples in blocks
    // of 256 give 256 and 44. A block of 0 means the size given to the constructor. The simulator
    // keeps its state between calls, so a second call continues the same stream.
    std::vector<float> mono(const std::vector<float>& in, int block = 0)
    {
        const int b = block > 0 ? block : blockSize;
        std::vector<float> out(in.size());
        for (size_t at = 0; at < in.size(); at += static_cast<size_t>(b))
        {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(b), in.size() - at));
            sim.processMono(in.data() + at, out.data() + at, n);
        }
        return out;
    }

    /** Lets the start-up fade finish and the renders settle. */
    void settle()
    {
        // 10240 samples outlast the 200 ms fade at both rates used here: 8820 samples at 44100 Hz
        // and 9600 at 48000 Hz. The final reset clears what this run left behind, so a test can
        // start with an impulse.
        mono(std::vector<float>(10240, 0.0f));
        sim.completePendingRenders();
        mono(std::vector<float>(static_cast<size_t>(blockSize), 0.0f));
        sim.reset();
    }

    CabSimulator sim;
    int blockSize;
};

// The second vector must be at least as long as the first. A NaN difference does not raise the
// result, because std::max keeps its first argument when the comparison is false, so finiteness
// needs a check of its own.
double maxAbsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    return worst;
}

TEST(CabSimulatorTest, StartsOnCabinet1sRenderersFadingToTheDefaultMicrophonePosition)
{
    ASSERT_TRUE(CabSimulator::CabinetHandler::getInstance().getStatus().ok);
    Sim s;
    ASSERT_TRUE(s.sim.hasRenderers());
    EXPECT_EQ(s.sim.getLeftMerger().getInnerProcessor(0), s.sim.getRenderer(CabSimulator::cabinet1Left));
    EXPECT_EQ(s.sim.getRightMerger().getInnerProcessor(1), s.sim.getRenderer(CabSimulator::cabinet2Right));
    // Slot 0 of a merger is cabinet 1 and slot 1 is cabinet 2. Weights of 1 and 0 mean that only
    // cabinet 1 is heard until the balance is moved.
    EXPECT_EQ(s.sim.getLeftMerger().getWeight(0), 1.0f);
    EXPECT_EQ(s.sim.getLeftMerger().getWeight(1), 0.0f);
    EXPECT_EQ(s.sim.getMetadata("InternalCabinet").getString().toStdString(), "Cab 1");

    // The renderers' cores start at the centre; the default X (0.3) is the
    // first fade, from the first block on, over 200 ms.
    Pyrix::Azimut4& renderer = *s.sim.getRenderer(CabSimulator::cabinet1Left);
    EXPECT_FLOAT_EQ(renderer.getActiveCore().getPosition(0), 0.5f);
    s.mono(noise(256));
    EXPECT_TRUE(renderer.getCrossfader().isFading());
    EXPECT_EQ(renderer.getCrossfader().getFadeLength(), 8820);
    // The fade is counted in samples, not blocks: 256 + 8564 = 8820 ends it exactly, although the
    // last block here holds only 116 samples.
    s.mono(noise(8820 - 256));
    EXPECT_FALSE(renderer.getCrossfader().isFading());
    EXPECT_FLOAT_EQ(renderer.getActiveCore().getPosition(0), 0.3f);
    // In mono the right renderers never ran: their fade still waits.
    EXPECT_FALSE(s.sim.getRenderer(CabSimulator::cabinet1Right)->getCrossfader().isFading());
}

TEST(CabSimulatorTest, AnyBlockSplitGivesIdenticalOutputAndLatencyIsZero)
{
    const std::vector<float> x = noise(30000, 11);
    Sim reference(48000.0f, 512);
    const std::vector<float> whole = reference.mono(x);
    // The sizes 100 and 333 do not divide the configured 512, and 333 leaves a last block of 30
    // samples. The signal starts during the start-up fade, so the fade must not depend on the
    // block boundaries either.
    for (int block : {64, 100, 333})
    {
        Sim other(48000.0f, 512);
        EXPECT_LT(maxAbsDifference(other.mono(x, block), whole), 2e-6) << block;
    }
    for (int mode = 0; mode <= 4; ++mode)
    {
        reference.sim.setChannelMode(mode);
        EXPECT_EQ(reference.sim.getLatency(), 0.0f) << mode;
    }
}

TEST(CabSimulatorTest, MonoToStereoCopiesAndStereoRunsEachChannelOnItsOwn)
{
    const std::vector<float> left = noise(4096, 2), right = noise(4096, 3);
    Sim stereo, monoLeft, monoRight;
    // With the balance in the middle both cabinets contribute, so the comparison covers the
    // renderers of both.
    stereo.sim.setParameter(CabSimulator::balanceParameter, 0.5f);
    monoLeft.sim.setParameter(CabSimulator::balanceParameter, 0.5f);
    monoRight.sim.setParameter(CabSimulator::balanceParameter, 0.5f);
    std::vector<float> outL(4096), outR(4096);
    for (int at = 0; at < 4096; at += 256)
        stereo.sim.processStereo(left.data() + at, right.data() + at, outL.data() + at, outR.data() + at, 256);
    EXPECT_LT(maxAbsDifference(outL, monoLeft.mono(left)), 1e-7);
    // The mono run plays the right signal through the left renderers. Equality shows that the
    // right side behaves the same and that nothing leaks across from the left signal.
    EXPECT_LT(maxAbsDifference(outR, monoRight.mono(right)), 1e-7);

    Sim m2s, plain;
    std::vector<float> a(4096), b(4096);
    m2s.sim.setChannelMode(Pyrix::ChannelMode::MonoToStereo);
    for (int at = 0; at < 4096; at += 256)
        m2s.sim.processMonoToStereo(left.data() + at, a.data() + at, b.data() + at, 256);
    // Compared for exact equality, since the second output is meant to be a copy of the first.
    EXPECT_EQ(a, b);
    EXPECT_LT(maxAbsDifference(a, plain.mono(left)), 1e-7);
}

TEST(CabSimulatorTest, BalanceMixesTheTwoCabinetsLinearly)
{
    const std::vector<float> x = noise(12000, 5);
    // Each run uses a fresh simulator, so all three go through the same start-up fade and differ
    // only in the balance.
    auto run = [&](float balance) {
        Sim s;
        s.sim.setMetadata("InternalCabinet2", Variant(String("Cab 19")));
        s.sim.setParameter(CabSimulator::balanceParameter, balance);
        // The cabinet is rendered on the worker: its fade starts with the
        // first block in every run.
        s.sim.completePendingRenders();
        return s.mono(x);
    };
    const std::vector<float> one = run(0.0f), two = run(1.0f), mixed = run(0.25f);
    double worst = 0.0, peak = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // A balance of 0.25 has to give 0.75 of the first cabinet plus 0.25 of the second.
        worst = std::max(worst, std::fabs(mixed[i] - (0.75 * one[i] + 0.25 * two[i])));
        peak = std::max(peak, std::fabs(static_cast<double>(one[i])));
    }
    EXPECT_LT(worst, 1e-5 * peak);
    // Two cabinets that sounded alike would pass the mix check at whatever balance, so they must
    // differ by more than 1 % of the peak.
    EXPECT_GT(maxAbsDifference(one, two), 0.01 * peak);
}

TEST(CabSimulatorTest, StatusBelowHalfPassesTheInputInMonoAndStereo)
{
    Sim s;
    // The switch point is 0.5, so 0.49 is off. The output must equal the input bit for bit, with
    // no gain and no fade.
    s.sim.setParameter(CabSimulator::cabStatusParameter, 0.49f);
    const std::vector<float> x = noise(512, 9), y = noise(512, 10);
    EXPECT_EQ(s.mono(x), x);
    std::vector<float> l(512), r(512);
    s.sim.processStereo(x.data(), y.data(), l.data(), r.data(), 512);
    EXPECT_EQ(l, x);
    EXPECT_EQ(r, y);
}

TEST(CabSimulatorTest, BuiltInCabinetNamesAreCheckedExactly)
{
    Sim s;
    // The result starts out as ok, so a failure seen below can only have been written by the check
    // itself.
    Pyrix::Result out(true, "OK", 0);
    for (const char* bad : {"cab 1", "Cab 01", "Cab 65", ""})
    {
        s.sim.checkMetadata(out, "InternalCabinet", Variant(String(bad)));
        EXPECT_FALSE(out.ok) << bad;
        EXPECT_EQ(out.message.toStdString(), std::string("Cabinet named '") + bad + "' does not exist");
    }
    // A Variant holding no text is refused like an unknown name.
    EXPECT_FALSE(s.sim.checkMetadata(out, "InternalCabinet2", Variant()).ok);
    EXPECT_TRUE(s.sim.checkMetadata(out, "InternalCabinet2", Variant(String("Cab 64"))).ok);
    EXPECT_TRUE(s.sim.setMetadata("AmpLock", Variant(true)).ok);
}

TEST(CabSimulatorTest, UserFilesPlayOnTheirModelAndARefusedFileKeepsTheOldPath)
{
    std::vector<float> ir(300, 0.0f);
    ir[0] = 1.0f;
    ir[40] = -0.5f;
    const std::string good = writeWav("good.wav", ir);
    const std::string fifo = tempPath("pipe.wav");
    ::unlink(fifo.c_str());
    // Opening a pipe for reading normally blocks until someone writes to it, so a loader that
    // simply opened this path would hang the test. The name is unlinked first because mkfifo fails
    // on an existing one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = tempPath("folder.wav");
    ::mkdir(folder.c_str(), 0700);

    Sim s;
    s.settle();
    ASSERT_TRUE(s.sim.setMetadata("IRPath", Variant(String(good.c_str()))).ok);
    // 0.5 is already enough to select the user file: slot 0 of the merger now points to the
    // convolver instead of the renderer.
    s.sim.setParameter(CabSimulator::cabModelParameter, 0.5f);
    EXPECT_EQ(s.sim.getLeftMerger().getInnerProcessor(0), &s.sim.getConvolver(CabSimulator::cabinet1Left));
    // A unit impulse plays out the loaded response itself. The file's absolute sum is 1 + 0.5 =
    // 1.5, so it is scaled by 4 / 1.5: the 1 becomes about 2.667 and the -0.5 about -1.333.
    std::vector<float> impulse(256, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> before = s.mono(impulse);
    // Normalised to an absolute sum of 4, at 0 dB ("Cab Level" 0.5).
    EXPECT_NEAR(before[0], 4.0f / 1.5f, 1e-3f);
    EXPECT_NEAR(before[40], -2.0f / 1.5f, 1e-3f);

    // Four ways to fail: a pipe, a folder, a device that never ends and a path that does not
    // exist. Each message must name the refused path, while the stored path stays the good one.
    for (const std::string& bad : {fifo, folder, std::string("/dev/zero"), tempPath("missing.wav")})
    {
        const Pyrix::Result r = s.sim.setMetadata("IRPath", Variant(String(bad.c_str())));
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_NE(r.message.toStdString().find(bad), std::string::npos) << r.message.toStdString();
        EXPECT_EQ(s.sim.getMetadata("IRPath").getString().toStdString(), good);
    }
    // The response has 300 samples but only 256 were played, so a tail is still waiting. Without
    // the reset it would add to the next impulse and the exact comparison would fail.
    s.sim.reset();
    EXPECT_EQ(s.mono(impulse), before);

    // A value reaching the simulator unchecked (a program applied without
    // validation) and refused by the convolvers leaves their path stored,
    // and the reason is kept.
    s.sim.metadataChanged("IRPath", Variant(String(tempPath("vanished.wav").c_str())));
    EXPECT_EQ(s.sim.getMetadata("IRPath").getString().toStdString(), good);
    EXPECT_FALSE(s.sim.getUserFileStatus(0).ok);
    EXPECT_NE(s.sim.getUserFileStatus(0).message.toStdString().find("does not exist"), std::string::npos);

    // The empty path is the unit impulse.
    ASSERT_TRUE(s.sim.setMetadata("IRPath", Variant(String(""))).ok);
    s.sim.reset();
    const std::vector<float> flat = s.mono(impulse);
    EXPECT_NEAR(flat[0], 1.0f, 1e-3f);
    ::unlink(fifo.c_str());
}

/** Energy of x in octave bands centred on 63 Hz .. 8 kHz, in dB. */
std::vector<double> octaveBands(const std::vector<float>& x)
{
    std::vector<double> bands;
    // Doubling from 62.5 reaches 8000 exactly, which gives eight bands. Neighbouring bands share
    // an edge: 44.2 to 88.4 Hz, then 88.4 to 176.8 Hz. The tiny addend puts a silent band at -300
    // dB instead of minus infinity.
    for (double centre = 62.5; centre <= 8000.0; centre *= 2.0)
        bands.push_back(
            10.0 * std::log10(CabinetSpectra::bandEnergy(x, centre / std::sqrt(2.0), centre * std::sqrt(2.0)) + 1e-30));
    return bands;
}

TEST(CabSimulatorTest, EachBuiltInCabinetFollowsItsOwnMagnitudeResponseInOctaveBands)
{
    // At the default microphone position the matching filter gives the grid
    // the cabinet's magnitude response; the renderers add only their 10 Hz
    // high-pass, the low-pass at 22050 Hz and the level of -18 dB. The
    // filter and the blend are cut to the grid's 2048 samples, which blurs
    // the lowest octave (63 Hz, three bins of 21.5 Hz) of the short bass
    // cabinets: 1.5 dB there, 1 dB from 125 Hz to 8 kHz.
    auto toleranceDb = [](size_t band) { return band == 0 ? 1.5 : 1.0; };
    Sim s;
    // The fade to the default position has to be over first, or the first cabinet would be
    // measured while the microphone is still moving.
    s.settle();
    const auto& irs = CabSimulator::CabinetHandler::getInstance().getBuiltInIRs();
    std::vector<float> impulse(8192, 0.0f);
    impulse[0] = 1.0f;
    double worstSeen = 0.0, worstAbove125 = 0.0;
    for (int i = 0; i < irs.size(); ++i)
    {
        const auto* entry = irs.entryAt(i);
        ASSERT_TRUE(s.sim.setMetadata("InternalCabinet", Variant(entry->key)).ok);
        // The render must be complete before the reset, so that the impulse meets the new cabinet
        // and no remainder of the previous one.
        s.sim.completePendingRenders();
        s.sim.reset();
        std::vector<float> out = s.mono(impulse);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v)) << entry->key.toStdString();
        // Takes back the renderers' level of -18 dB: a factor of 10^(18/20), about 7.94.
        for (float& v : out)
            v *= std::pow(10.0f, 18.0f / 20.0f);
        const int used = std::min(entry->value->length, 2048);
        const std::vector<float> own(entry->value->samples, entry->value->samples + used);
        const std::vector<double> got = octaveBands(out), want = octaveBands(own);
        for (size_t b = 0; b < got.size(); ++b)
        {
            // The two maxima only feed the line printed at the end. Passing or failing is decided
            // band by band below.
            worstSeen = std::max(worstSeen, std::fabs(got[b] - want[b]));
            if (b > 0)
                worstAbove125 = std::max(worstAbove125, std::fabs(got[b] - want[b]));
            EXPECT_NEAR(got[b], want[b], toleranceDb(b)) << entry->key.toStdString() << " band " << b;
        }
    }
    std::printf("largest octave-band deviation over the 64 cabinets: %.3f dB (%.3f dB from 125 Hz)\n", worstSeen,
                worstAbove125);
}
} // namespace

// Values from outside the 0..1 range (or NaN) are limited at the simulator's
// own door: they play exactly as the limited value does and never reach the
// response grid or the mix as they are.
TEST(CabSimulatorTest, ParameterValuesOutsideTheRangeAreLimitedBeforeUse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int index;
        float value;
        float limited; // what is stored and played instead
    };
    // Infinities go to the nearer end of the range like other large values. NaN has no nearer end,
    // so it gets a fixed replacement per parameter: the default position for a microphone axis, 0
    // for the balance and 0.5 for the level.
    const Case cases[] = {
        {CabSimulator::cabMicZParameter, -1.0f, 0.0f},
        {CabSimulator::cabMicZParameter, 1e6f, 1.0f},
        {CabSimulator::cabMicWParameter, 1e6f, 1.0f},
        {CabSimulator::cabMicWParameter, -inf, 0.0f},
        {CabSimulator::cabMicXParameter, nan, CabSimulator::CabinetHandler::defaultMicX},
        {CabSimulator::cabMicZParameter, nan, CabSimulator::CabinetHandler::defaultMicZ},
        {CabSimulator::cabMicWParameter, nan, CabSimulator::CabinetHandler::defaultMicW},
        {CabSimulator::cabMicYParameter, inf, 1.0f},
        {CabSimulator::cabMicZParameter + CabSimulator::cabinet2Offset, -7.0f, 0.0f},
        {CabSimulator::balanceParameter, nan, 0.0f},
        {CabSimulator::balanceParameter, 3.0f, 1.0f},
        {CabSimulator::cabLevelParameter, nan, 0.5f},
    };
    const std::vector<float> x = noise(6000, 11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " value " + std::to_string(c.value));
        Sim hostile, limited;
        // An out-of-range value is accepted and limited, not refused, so the call still returns
        // true. Only a bad index makes it return false.
        EXPECT_TRUE(hostile.sim.setParameter(c.index, c.value));
        EXPECT_EQ(hostile.sim.getValue(c.index), c.limited);
        limited.sim.setParameter(c.index, c.limited);
        // Both simulators finish their renders before playing, so their fades begin on the same
        // block and a difference of exactly 0 can be demanded.
        hostile.sim.completePendingRenders();
        limited.sim.completePendingRenders();
        const std::vector<float> a = hostile.mono(x), b = limited.mono(x);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](float v) { return std::isfinite(v); }));
        EXPECT_EQ(maxAbsDifference(a, b), 0.0);
    }
    Sim s;
    // The first index on either side of the valid range, which runs from 0 to numParameters - 1.
    EXPECT_FALSE(s.sim.setParameter(-1, 0.5f));
    EXPECT_FALSE(s.sim.setParameter(CabSimulator::numParameters, 0.5f));
}

TEST(CabSimulatorTest, AProgramLoadedUncheckedWithNaNValuesPlaysFinite)
{
    Sim s;
    Pyrix::Program program = s.sim.getLiveProgram();
    for (int i = 0; i < CabSimulator::numParameters; ++i)
        program.setValue(i, std::numeric_limits<float>::quiet_NaN());
    // Two values are replaced by finite ones far outside the range, so the same program carries
    // both kinds of bad input.
    program.setValue(CabSimulator::cabMicZParameter, -1.0f);
    program.setValue(CabSimulator::cabMicWParameter, 1e6f);
    // With false the program is taken over without validation, so the limiting has to happen as
    // the simulator takes up the values. One NaN reaching the filters or the mix would show up in
    // the output.
    s.sim.loadProgram(program, false);
    s.sim.completePendingRenders();
    const std::vector<float> out = s.mono(noise(6000, 3));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
}
