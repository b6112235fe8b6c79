/*
 * Checks a convolver that takes its impulse response from a WAV file and plays it through a live
 * chain or, once consolidated, from a rendered response. The tests that load a response write
 * small float files into a temporary folder, hand over the path and read the result back by
 * playing a unit impulse. setMetadata returns a result to assert on, while metadataChanged applies
 * a path directly, which lets unusable files reach the loader. SetUp fixes rate, block size,
 * filters and output level first, because the numeric checks need the output to be the convolution
 * alone.
 */
#include "dsp/convolution/Zenit.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
using Convolver = Pyrix::Zenit<float, 1, 1>;
using Pyrix::String;
using Pyrix::Variant;

// A canonical WAV file of 32-bit float samples (interleaved channels).
void writeFloatWave(const std::string& path, int rate, int channels, const std::vector<float>& interleaved)
{
    // The whole file is built in memory first, so the sizes in the headers can be computed before
    // anything reaches the disk.
    std::vector<uint8_t> b;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(t[i]));
    };
    // Shifting the bytes out one by one gives little-endian order on any host, which is the order
    // a RIFF file needs.
    auto le16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xff));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    };
    auto le32 = [&](uint32_t v) {
        le16(v & 0xffff);
        le16(v >> 16);
    };
    // Four bytes for each sample of each channel: three mono samples give 12, and the RIFF size
    // written below is then 48.
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 4);
    tag("RIFF");
    // The 36 bytes besides the samples are the WAVE tag (4), the format chunk with its header (8 +
    // 16) and the data chunk's header (8).
    le32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    le32(16);
    le16(3); // IEEE float
    le16(static_cast<uint32_t>(channels));
    le32(static_cast<uint32_t>(rate));
    // Bytes per second: 44100 Hz mono gives 176400, stereo twice that. It must agree with the
    // rate, the channel count and the frame size written next.
    le32(static_cast<uint32_t>(rate * channels * 4));
    le16(static_cast<uint32_t>(channels * 4));
    le16(32);
    tag("data");
    le32(dataBytes);
    for (float v : interleaved)
    {
        uint32_t u;
        // Copying the bits keeps NaN and infinity exactly as given, which the tests of non-finite
        // samples depend on.
        std::memcpy(&u, &v, 4);
        le32(u);
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct ZenitFixture : ::testing::Test
{
    std::string folder = PyrixTest::makeTemporaryFolder("zenit");
    // googletest builds a new fixture for each test, so a response or level set in one test never
    // reaches another.
    Convolver convolver{String("Convolver1L"), 44100.0f};

    std::string file(const char* name) const { return folder + "/" + name; }

    void SetUp() override
    {
        convolver.setSampleRate(44100.0f);
        // response() and the tests play blocks of at most this size, so the two have to change
        // together.
        convolver.setBlockSize(256);
        // Band-limiting filters off: the output is the convolution alone.
        convolver.setParameter(Convolver::highPassParameter, 0.0f);
        convolver.setParameter(Convolver::lowPassParameter, 1.0f);
        // The declared default of this parameter is 0.5; setting 1 explicitly makes the parameter
        // and the chain's gain agree at unity.
        convolver.setParameter(Convolver::outputLevelParameter, 1.0f);
    }

    // The response the convolver plays: a unit impulse through the mono form.
    std::vector<float> response(int n = 4096)
    {
        std::vector<float> in(static_cast<size_t>(n), 0.0f), out(static_cast<size_t>(n));
        // This write needs n to be at least 1. The impulse is then played in blocks of 256 with a
        // shorter last one if n is not a multiple.
        in[0] = 1.0f;
        for (int pos = 0; pos < n; pos += 256)
            convolver.processMono(in.data() + pos, out.data() + pos, std::min(256, n - pos));
        // Clears the tail of the impulse, so that the next call or signal starts from silence.
        convolver.reset();
        return out;
    }

    static double absoluteSum(const std::vector<float>& v)
    {
        // Summed in double, so that adding thousands of floats does not use up the small
        // tolerances of the callers.
        double s = 0.0;
        for (float x : v)
            s += std::fabs(x);
        return s;
    }

    static bool isUnitImpulse(const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i] - (i == 0 ? 1.0f : 0.0f)) > 1e-6f)
                return false;
        return true;
    }
};

TEST_F(ZenitFixture, ParametersAndMetadataAreNamedForSlotZero)
{
    const char* names[] = {"Status0",  "Input Level0",  "Resonance0", "HPF Frequency0", "LPF Frequency0", "Delay0",
                           "Panning0", "Output Level0", "Phase0",     "Solo0",          "Consolidate"};
    // A new instance is needed here, since SetUp has already moved parameters of the fixture's
    // convolver away from their defaults.
    Convolver fresh(String("Convolver1R"), 44100.0f);
    ASSERT_EQ(fresh.getNumParameters(), 11);
    // These are normalised values, not units: the input level's 0.5 is the middle of -18 to +18 dB
    // and so means 0 dB.
    const float defaults[] = {1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(fresh.getParameter(i).name.toStdString(), names[i]);
        EXPECT_EQ(fresh.getValue(i), defaults[i]) << i;
        // The delay at index 5 is the one parameter with a curved range; its skew is checked
        // below.
        EXPECT_EQ(fresh.getParameterRange(i).curveType, i == 5 ? 1 : 0) << i;
    }
    EXPECT_EQ(fresh.getParameterRange(5).skew, 9.0f);
    EXPECT_EQ(fresh.getParameterRange(1).start, -18.0f);
    EXPECT_EQ(fresh.getParameterRange(4).end, 22000.0f);
    EXPECT_TRUE(fresh.getMetadata(String("IRPath0")).isString());

    // Defaults are declared, not applied: "Output Level0" reads 0.5 while
    // the chain's output gain stays 1.
    EXPECT_EQ(fresh.getLiveChain().getProcessor(0).getOutputGain(), 1.0f);
    EXPECT_EQ(fresh.getLiveChain().getProcessor(0).getHighPassFilter().mix, 1.0f);
    EXPECT_EQ(fresh.getLiveChain().getBalance(), 0.0f);
    EXPECT_EQ(fresh.getLiveChain().getProcessingState(), 10);
    EXPECT_FALSE(fresh.isConsolidated());
}

TEST_F(ZenitFixture, ValidationNamesEachProblem)
{
    writeFloatWave(file("ok.wav"), 44100, 1, {0.0f, 1.0f, 0.5f});
    writeFloatWave(file("empty.wav"), 44100, 1, {});
    // 200 interleaved zeros on two channels are 100 frames, so this file is silent but not empty,
    // and the two cases must give different messages.
    writeFloatWave(file("silent.wav"), 44100, 2, std::vector<float>(200, 0.0f));
    writeFloatWave(file("nan.wav"), 44100, 1, {0.5f, NAN, 0.1f});
    std::ofstream(file("text.wav")) << "this is not audio\n";
    // A directory passes the existence check although its name ends in .wav, so it has to be
    // refused at the audio format step instead.
    mkdir(file("folder.wav").c_str(), 0700);

    // For refused files the expected message is "File: ", the path and the suffix. Accepted ones
    // are compared with a plain "OK", without the path.
    struct Case
    {
        const char* key;
        std::string path;
        bool ok;
        std::string suffix;
    };
    const Case cases[] = {
        {"IRPath0", file("ok.wav"), true, "OK"},
        {"IRPath7", file("ok.wav"), true, "OK"},
        {"IRPath0", file("missing.wav"), false, " does not exist"},
        {"IRPath0", file("text.wav"), false, " is not a valid audio format"},
        {"IRPath0", file("folder.wav"), false, " is not a valid audio format"},
        {"IRPath0", file("empty.wav"), false, " is empty"},
        {"IRPath0", file("silent.wav"), false, " holds only silence"},
        {"IRPath0", file("nan.wav"), false, " holds samples that are not finite numbers"},
    };
    for (const auto& c : cases)
    {
        const Pyrix::Result r = convolver.validateMetadata(String(c.key), Variant(String(c.path)));
        EXPECT_EQ(r.ok, c.ok) << c.path;
        const std::string message = r.message.toStdString();
        if (c.ok)
            EXPECT_EQ(message, "OK");
        else
            EXPECT_EQ(message, "File: " + c.path + c.suffix);
    }
    // The key is judged before the value, so an unknown key is named in the message whatever it
    // carries.
    EXPECT_EQ(convolver.validateMetadata(String("Path"), Variant(String(""))).message.toStdString(),
              "Unknown Metadata key: Path");
    EXPECT_TRUE(convolver.validateMetadata(String("IRPath0"), Variant(String(""))).ok);
    EXPECT_TRUE(convolver.validateMetadata(String("IRPath0"), Variant()).ok);
}

TEST_F(ZenitFixture, AFifoNeverBlocksTheLoadingThread)
{
    const std::string fifo = file("pipe.wav");
    // Opening a FIFO for reading normally waits until a writer opens the other end. No writer ever
    // comes here, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const Pyrix::Result r = convolver.validateMetadata(String("IRPath0"), Variant(String(fifo)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "File: " + fifo + " is not a valid audio format");
    convolver.metadataChanged(String("IRPath0"), Variant(String(fifo)));
    // The limit covers the validation and the load together. A steady clock is used so that an
    // adjustment of the system time cannot disturb it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The refused pipe leaves the convolver passing its input unchanged.
    EXPECT_TRUE(isUnitImpulse(response(512)));
}

TEST_F(ZenitFixture, ResponseIsNormalisedAndPolarityCorrected)
{
    // The most negative sample comes first: the response is inverted.
    std::vector<float> h(500, 0.0f);
    // The absolute values add up to 1, and the played response must add up to 4, so the gain is 4.
    // With the sign turned, -0.5 becomes 2 and 0.25 becomes -1.
    h[10] = -0.5f;
    h[20] = 0.25f;
    h[300] = 0.25f;
    writeFloatWave(file("inverted.wav"), 44100, 1, h);
    ASSERT_TRUE(convolver.setMetadata(String("IRPath0"), Variant(String(file("inverted.wav")))).ok);
    auto y = response();
    EXPECT_NEAR(absoluteSum(y), 4.0, 1e-4);
    EXPECT_NEAR(y[10], 2.0f, 1e-5f);
    EXPECT_NEAR(y[20], -1.0f, 1e-5f);
    EXPECT_NEAR(y[300], -1.0f, 1e-5f);
    // The length is the file's own frame count, not rounded up to whole blocks.
    EXPECT_EQ(convolver.getLoadedResponseLength(), 500);

    // The most positive first: kept as it is; only the first channel counts.
    std::vector<float> stereo;
    for (int i = 0; i < 100; ++i)
    {
        stereo.push_back(i == 5 ? 0.1f : (i == 50 ? -0.1f : 0.0f));
        // The second channel holds a large negative sample at frame 0. If it were mixed in, it
        // would show at y[0] and also turn the polarity, as the most negative sample would come
        // first.
        stereo.push_back(i == 0 ? -1.0f : 0.0f);
    }
    writeFloatWave(file("upright.wav"), 44100, 2, stereo);
    ASSERT_TRUE(convolver.setMetadata(String("IRPath0"), Variant(String(file("upright.wav")))).ok);
    y = response();
    // The first channel's absolute sum is 0.2, so the gain is 20 and 0.1 becomes 2.
    EXPECT_NEAR(y[5], 2.0f, 1e-5f);
    EXPECT_NEAR(y[50], -2.0f, 1e-5f);
    EXPECT_NEAR(y[0], 0.0f, 1e-6f);
}

TEST_F(ZenitFixture, FileAtAnotherRateIsResampledWithItsGainKept)
{
    // A 48000 Hz response of 1000 frames: a decaying two-tap shape.
    std::vector<float> h(1000, 0.0f);
    h[100] = 1.0f;
    h[600] = 0.5f;
    writeFloatWave(file("r48.wav"), 48000, 1, h);
    ASSERT_TRUE(convolver.setMetadata(String("IRPath0"), Variant(String(file("r48.wav")))).ok);
    EXPECT_EQ(convolver.getLoadedResponseLength(), 919); // (int)(1000 x 0.91875) + 1

    const auto y = response();
    // The sum of 4 must hold for the response on the new grid, although resampling spreads each
    // tap over several samples.
    EXPECT_NEAR(absoluteSum(y), 4.0, 1e-3);
    // The taps sit at their times on the new grid: 100 and 600 samples of
    // 48000 Hz are 91.875 and 551.25 samples of 44100 Hz.
    size_t peak = 0;
    // The search is split at 400, between the two expected positions, so the larger first tap
    // cannot hide the second.
    for (size_t i = 0; i < 400; ++i)
        if (y[i] > y[peak])
            peak = i;
    EXPECT_EQ(peak, 92u);
    size_t second = 400;
    for (size_t i = 400; i < 919; ++i)
        if (y[i] > y[second])
            second = i;
    EXPECT_EQ(second, 551u);

    // Changing the processing rate reloads the file: at 48000 Hz it is used
    // as it is.
    convolver.setSampleRate(48000.0f);
    EXPECT_EQ(convolver.getLoadedResponseLength(), 1000);
    const auto z = response();
    // No resampling now, so the taps stay on their own samples. Their sum is 1.5, which makes the
    // gain 4 / 1.5, and the second tap gets half of the first.
    EXPECT_NEAR(z[100], 4.0f / 1.5f, 1e-5f);
    EXPECT_NEAR(z[600], 2.0f / 1.5f, 1e-5f);
}

TEST_F(ZenitFixture, UnusableFilesGiveTheUnitImpulse)
{
    std::vector<float> h(64, 0.0f);
    h[3] = 1.0f;
    writeFloatWave(file("good.wav"), 44100, 1, h);
    writeFloatWave(file("silent.wav"), 44100, 1, std::vector<float>(300, 0.0f));
    writeFloatWave(file("nan.wav"), 44100, 1, {0.0f, INFINITY, 0.5f});
    writeFloatWave(file("none.wav"), 44100, 1, {});

    for (const std::string& bad :
         {file("silent.wav"), file("nan.wav"), file("none.wav"), file("missing.wav"), std::string("")})
    {
        // The good file is loaded again before each bad one, so the unit impulse found below must
        // come from the bad path and not from the previous round.
        ASSERT_TRUE(convolver.setMetadata(String("IRPath0"), Variant(String(file("good.wav")))).ok);
        ASSERT_FALSE(isUnitImpulse(response()));
        // Applied without validation (as when a whole program is applied):
        // the unit impulse, never a division by zero.
        convolver.metadataChanged(String("IRPath0"), Variant(String(bad)));
        const auto y = response();
        EXPECT_TRUE(isUnitImpulse(y)) << bad;
        EXPECT_EQ(convolver.getLoadedResponseLength(), 64);
    }
    // Other keys are ignored.
    convolver.metadataChanged(String("IRPath0"), Variant(String(file("good.wav"))));
    // A void value under IRPath0 would drop the response. Neither an invalid slot nor the valid
    // but different slot 1 may do that to slot 0.
    convolver.metadataChanged(String("IRPathX"), Variant());
    convolver.metadataChanged(String("IRPath1"), Variant());
    // good.wav has a single tap of 1 at sample 3, which normalisation raises to 4.
    EXPECT_NEAR(response()[3], 4.0f, 1e-5f);
}

TEST_F(ZenitFixture, StatusSoloAndLevelsReachBothChains)
{
    const std::vector<float> x(256, 0.5f);
    std::vector<float> y(256);

    convolver.setParameter(Convolver::statusParameter, 0.0f);
    // The state is 12 while the convolver is silenced and 10 while it plays; both chains have to
    // switch together.
    EXPECT_EQ(convolver.getLiveChain().getProcessingState(), 12);
    EXPECT_EQ(convolver.getRenderChain().getProcessingState(), 12);
    convolver.processMono(x.data(), y.data(), 256);
    EXPECT_EQ(y[100], 0.0f);

    convolver.setParameter(Convolver::soloParameter, 1.0f); // solo keeps it audible
    EXPECT_EQ(convolver.getLiveChain().getProcessingState(), 10);
    convolver.setParameter(Convolver::soloParameter, 0.0f);
    EXPECT_EQ(convolver.getLiveChain().getProcessingState(), 12);
    // Status has to be on again before the level checks, since solo is off and the output would be
    // silent.
    convolver.setParameter(Convolver::statusParameter, 1.0f);

    // +6 dB input, output level 0.5, phase inverted.
    convolver.setParameter(Convolver::inputLevelParameter, (6.0f + 18.0f) / 36.0f);
    convolver.setParameter(Convolver::outputLevelParameter, 0.5f);
    convolver.setParameter(Convolver::phaseParameter, 1.0f);
    convolver.processMono(x.data(), y.data(), 256);
    // No response is loaded, so the output is the input times the gains: 0.5 x 0.5 x 1.995, about
    // 0.499, negative through the phase switch.
    const float expected = -0.5f * 0.5f * static_cast<float>(std::pow(10.0, 6.0 / 20.0));
    EXPECT_NEAR(y[100], expected, 1e-5f);
    for (auto* chain : {&convolver.getLiveChain(), &convolver.getRenderChain()})
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE(chain->getProcessor(c).isPhaseInverted());
            // The polarity is carried as the sign of the input gain, so code that sets the level
            // must keep that sign.
            EXPECT_LT(chain->getProcessor(c).getInputGain(), 0.0f);
            EXPECT_EQ(chain->getProcessor(c).getOutputGain(), 0.5f);
        }
    // A later level change keeps the polarity.
    convolver.setParameter(Convolver::inputLevelParameter, 0.5f);
    // 0.5 is 0 dB, a gain of 1, which stays negative because the phase is still inverted.
    EXPECT_EQ(convolver.getLiveChain().getProcessor(1).getInputGain(), -1.0f);

    convolver.setParameter(Convolver::panningParameter, 0.25f);
    EXPECT_EQ(convolver.getLiveChain().getBalance(), 0.25f);
    EXPECT_EQ(convolver.getRenderChain().getBalance(), 0.25f);
}

TEST_F(ZenitFixture, ConsolidatedRenderingSoundsLikeTheLiveChain)
{
    std::vector<float> h(2000);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<float>(std::exp(-0.005 * i) * std::sin(0.05 * i + 0.3));
    writeFloatWave(file("decay.wav"), 44100, 1, h);
    ASSERT_TRUE(convolver.setMetadata(String("IRPath0"), Variant(String(file("decay.wav")))).ok);
    // Resonance and both filters are moved off their neutral settings, so the rendered response
    // has to contain them and not just the file.
    convolver.setParameter(Convolver::resonanceParameter, 0.4f);
    convolver.setParameter(Convolver::highPassParameter, 0.2f);
    convolver.setParameter(Convolver::lowPassParameter, 0.5f);

    std::vector<float> x(8192);
    uint32_t s = 99;
    for (auto& v : x)
    {
        // A fixed seed and unsigned wrap-around give the same noise on each run. The upper 24 bits
        // are scaled to the range from -0.5 up to, but not including, 0.5.
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>((s >> 8) * (1.0 / 16777216.0) - 0.5);
    }
    std::vector<float> live(x.size()), merged(x.size());
    // 8192 is 32 whole blocks, so no short block is needed at the end.
    for (size_t pos = 0; pos < x.size(); pos += 256)
        convolver.processMono(x.data() + pos, live.data() + pos, 256);
    // Without this the tail of the live pass would still sound at the start of the consolidated
    // one and the two could not be compared.
    convolver.reset();

    // Consolidation is switched on after the response and the filters are set, so both passes play
    // the same settings.
    convolver.setParameter(Convolver::consolidateParameter, 1.0f);
    EXPECT_TRUE(convolver.isConsolidated());
    for (size_t pos = 0; pos < x.size(); pos += 256)
        convolver.processMono(x.data() + pos, merged.data() + pos, 256);
    // The rendered response is 20000 samples of a chain whose filters ring
    // for longer than the test signal: equal up to float rounding.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(merged[i], live[i], 2e-4) << i;

    convolver.setParameter(Convolver::consolidateParameter, 0.0f);
    EXPECT_FALSE(convolver.isConsolidated());
}

} // namespace
