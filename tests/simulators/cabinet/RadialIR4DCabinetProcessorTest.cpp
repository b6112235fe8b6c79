/*
 * Runs the cabinet processor on the real grid held by the cabinet handler and compares its output
 * with blends worked out by hand from the pack's waves. A position leads to a mixed response at
 * the grid's rate, shaped by the cabinet filter, and from there to a rendered response at the
 * processing rate. The tests follow that path in turn: blend weights, resampling, filter
 * computation and filter use. The last one covers the interpolated read of the delay line by
 * itself.
 */
#include "simulators/cabinet/RadialIR4DCabinetProcessor.h"

#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "simulators/cabinet/RadialIR4DGridBlend.h"
#include "support/CabinetPackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using Pyrix::RadialIR4DCabinetProcessor;

// The grid belongs to the handler singleton, so the tests borrow the pointer and must not free it.
RadialIR4DCabinetProcessor::IRHandler* grid()
{
    return CabSimulator::CabinetHandler::getInstance().packHandler.grid;
}

/** The pack's own response of a member name, as decoded from the archive. */
const std::vector<float>& packResponse(const std::string& name)
{
    // Decoded on the first call and kept until the program ends, so the returned references stay
    // valid. The suffix test leaves out members that are no waves.
    static std::map<std::string, std::vector<float>> responses = [] {
        std::map<std::string, std::vector<float>> decoded;
        for (const auto& member : CabinetPackFixture::builtInMembers())
            if (member.first.size() > 4 && member.first.substr(member.first.size() - 4) == ".wav")
                decoded[member.first] = CabinetPackFixture::decodeResponse(member.second);
        return decoded;
    }();
    return responses.at(name);
}

double maxDifference(const float* a, const std::vector<float>& b, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    return worst;
}

// A position and the members expected to sound there, each with its weight; the weights of a case
// add up to 1.
struct WeightCase
{
    float x, y, z, w;
    std::vector<std::pair<float, std::string>> blend;
};

TEST(RadialIR4DCabinetProcessorTest, RendersTheQuadrilinearBlendOfThePacksOwnResponses)
{
    ASSERT_NE(grid(), nullptr);
    const int ns = grid()->length;
    // Radius times 6 picks the x step, z and w times 2 pick theirs. So -0.4 gives 2.4, split 0.6
    // to 0.4 on the left, and z 0.5 with w 1 gives Z01 and W02. In the third case y = 1 is a
    // quarter turn, halfway between right and left, hence equal halves.
    const std::vector<WeightCase> cases = {
        {-0.4f, 0.0f, 0.0f, 0.0f, {{0.6f, "P_Z00_XL02_W00.wav"}, {0.4f, "P_Z00_XL03_W00.wav"}}},
        {0.0f, 0.0f, 0.0f, 0.0f, {{1.0f, "P_Z00_XC00_W00.wav"}}},
        {0.0f, 1.0f, 0.0f, 0.0f, {{0.5f, "P_Z00_XR06_W00.wav"}, {0.5f, "P_Z00_XL06_W00.wav"}}},
        {1.0f, 0.0f, 0.5f, 1.0f, {{1.0f, "P_Z01_XR06_W02.wav"}}},
    };
    // One processor serves all cases, so a blend that kept something of the previous position
    // would show.
    RadialIR4DCabinetProcessor processor(grid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    for (const WeightCase& c : cases)
    {
        processor.setPosition(c.x, c.y, c.z, c.w);
        processor.updatePosition();
        std::vector<float> expected(static_cast<size_t>(ns), 0.0f);
        for (const auto& part : c.blend)
        {
            const std::vector<float>& response = packResponse(part.second);
            // The waves are longer than the grid's responses; only their first ns samples take
            // part in the blend.
            ASSERT_GE(static_cast<int>(response.size()), ns);
            for (int i = 0; i < ns; ++i)
                expected[i] += part.first * response[i];
        }
        // Before the cabinet filter (the unit impulse of a new processor).
        EXPECT_LT(maxDifference(processor.getMixedResponse(), expected, ns), 1e-5)
            << c.x << " " << c.y << " " << c.z << " " << c.w;
        // At the grid's rate the cabinet processor gets that response.
        EXPECT_EQ(processor.getRenderedLength(), ns);
        EXPECT_LT(maxDifference(processor.getRenderedResponse(), expected, ns), 1e-5);
    }
}

TEST(RadialIR4DCabinetProcessorTest, ResamplesToTheProcessingRateKeepingTheGain)
{
    RadialIR4DCabinetProcessor processor(grid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    double energy44 = 0.0;
    for (int i = 0; i < processor.getRenderedLength(); ++i)
        energy44 += processor.getRenderedResponse()[i] * processor.getRenderedResponse()[i];
    // Lengths are rounded up: 2048 * 48000 / 44100 is 2229.1, giving 2230, and at 96000 it is
    // 4458.2, giving 4459.
    for (const auto& [rate, length] : std::vector<std::pair<float, int>>{{48000.0f, 2230}, {96000.0f, 4459}})
    {
        // The new rate has to take effect at once, as no updatePosition() follows before the
        // response is read.
        processor.setSampleRate(rate);
        EXPECT_EQ(processor.getRenderedLength(), length) << rate;
        double energy = 0.0;
        for (int i = 0; i < processor.getRenderedLength(); ++i)
            energy += processor.getRenderedResponse()[i] * processor.getRenderedResponse()[i];
        // Scaled by source / destination rate, the convolution keeps its
        // gain: the energy per sample falls by the rate ratio.
        EXPECT_NEAR(energy * rate / 44100.0, energy44, 0.02 * energy44) << rate;
    }
}

TEST(RadialIR4DCabinetProcessorTest, CabinetFilterComputationRestoresThePositionAndLeavesNoFilter)
{
    RadialIR4DCabinetProcessor processor(grid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    processor.setPosition(0.3f, -0.2f, 0.25f, 0.75f);
    processor.updatePosition();
    const int ns = grid()->length;
    // A copy is needed, because the processor's own buffer may be rewritten while the filter is
    // computed.
    const std::vector<float> before(processor.getMixedResponse(), processor.getMixedResponse() + ns);

    const auto& cabinet = *CabSimulator::CabinetHandler::getInstance().getBuiltInIRs().entryAt(18)->value;
    std::vector<float> filter(static_cast<size_t>(ns));
    // The filter is computed for x = -0.4, away from the position set above, so a processor that
    // stayed there would fail the checks below.
    processor.computeCabinetFilter(filter.data(), cabinet.samples, cabinet.length, -0.4f, 0.0f, 0.0f, 0.0f);

    EXPECT_NEAR(processor.getX(), 0.3f, 1e-6f);
    EXPECT_NEAR(processor.getY(), -0.2f, 1e-6f);
    EXPECT_EQ(processor.zPosition, 0.25f);
    EXPECT_EQ(processor.wPosition, 0.75f);
    // Also shows that the new filter was returned but not applied: it would have changed the mixed
    // response.
    EXPECT_LT(maxDifference(processor.getMixedResponse(), before, ns), 1e-7);

    // The handler's filter for that cabinet is the same computation.
    const float* handlerFilter = CabSimulator::CabinetHandler::getInstance().cabinetFilters.entryAt(18)->value;
    EXPECT_LT(maxDifference(handlerFilter, filter, ns), 1e-4);
}

TEST(RadialIR4DCabinetProcessorTest, ACabinetFilterShapesTheBlend)
{
    RadialIR4DCabinetProcessor processor(grid(), 44100.0f, 400.0f, 0.0f, 0.0f);
    const int ns = grid()->length;
    const std::vector<float> plain(processor.getMixedResponse(), processor.getMixedResponse() + ns);
    // A filter of half the unit impulse halves the response.
    std::vector<float> half(static_cast<size_t>(ns), 0.0f);
    half[0] = 0.5f;
    // Takes effect without a call to updatePosition(): the loop below reads the new mix directly.
    processor.setCabinetFilter(half.data(), ns);
    for (int i = 0; i < ns; ++i)
        ASSERT_NEAR(processor.getMixedResponse()[i], 0.5f * plain[i], 1e-6f) << i;
}

TEST(RadialIR4DCabinetProcessorTest, InterpolatedDelayIsOneSampleShortAndStaysInsideTheLine)
{
    Pyrix::DelayMixer<float> line(8, 44100.0f);
    line.setSampleFunction(&RadialIR4DCabinetProcessor::interpolatedDelaySample);
    // With the mix at 1 only the delayed signal comes out; any dry part would show as a peak at
    // sample 0.
    line.setParameter(Pyrix::DelayMixer<float>::mixParameter, 1.0f);
    line.setParameter(Pyrix::DelayMixer<float>::delaySamplesParameter, 5.0f);
    std::vector<float> out;
    for (int i = 0; i < 12; ++i)
        out.push_back(line.processSample(i == 0 ? 1.0f : 0.0f));
    // The impulse enters at sample 0 and, with a delay of 5, leaves at sample 4.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(out[i], i == 4 ? 1.0f : 0.0f, 1e-6f) << i;

    // A delay beyond what the line holds reads its oldest sample, never
    // outside the buffer.
    line.setParameter(Pyrix::DelayMixer<float>::delaySamplesParameter, 1000.0f);
    // 64 samples run through a line of 8, so the read position wraps round several times.
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(std::isfinite(line.processSample(1.0f)));
}
} // namespace
