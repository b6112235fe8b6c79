// Properties of the generated cabinet data carried in the program: the
// microphone-position pack and the built-in cabinet responses.

#include "core/JSON.h"
#include "core/NamedVariant.h"
#include "core/Variant.h"
#include "core/ZipFile.h"
#include "dsp/convolution/AudioFile.h"
#include "simulators/cabinet/CabinetResources.h"
#include "support/CabinetPackFixture.h"
#include "support/CabinetSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using CabinetPackFixture::Member;

namespace
{
// Builds an archive member name, such as P_Z00_XL02_W00.wav for (0, 'L', 2, 0). The same string is
// the key into the response map, so the format has to match the names in the pack exactly.
std::string responseName(int z, char side, int x, int w)
{
    char name[32];
    std::snprintf(name, sizeof(name), "P_Z%02d_X%c%02d_W%02d.wav", z, side, x, w);
    return name;
}

// Decodes the pack once for the whole suite. The tests share both containers and must not modify
// them, since the next test sees the same objects. The vector keeps archive order, which the tests
// use to find the config at index 0; the map finds a decoded response by name.
class CabinetData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        members = new std::vector<Member>(CabinetPackFixture::builtInMembers());
        responses = new std::map<std::string, std::vector<float>>();
        for (const auto& [name, bytes] : *members)
            if (name != "Config.json")
                (*responses)[name] = CabinetPackFixture::decodeResponse(bytes);
    }

    static void TearDownTestSuite()
    {
        delete members;
        delete responses;
    }

    /** The first 2048 samples of a response (the part the grid uses). */
    static std::vector<float> used(int z, char side, int x, int w)
    {
        // at() throws for a name outside the grid, so the centre has to be requested as side 'C'
        // with x 0. The cut below needs at least 2048 samples in the response.
        const auto& r = responses->at(responseName(z, side, x, w));
        return std::vector<float>(r.begin(), r.begin() + 2048);
    }

    static inline std::vector<Member>* members = nullptr;
    static inline std::map<std::string, std::vector<float>>* responses = nullptr;
};

const char sides[] = {'L', 'R'};
} // namespace

TEST_F(CabinetData, PackHoldsTheConfigFirstAndTheResponsesOfTheGrid)
{
    // One config plus 3 z steps times 3 w steps times 13 places (the centre and six on either
    // side) makes 118. Stopping here on a mismatch also keeps front() from running on an empty
    // vector.
    ASSERT_EQ(members->size(), 118u);
    EXPECT_EQ(members->front().first, "Config.json");
    std::set<std::string> expected;
    for (int z = 0; z < 3; ++z)
        for (int w = 0; w < 3; ++w)
        {
            expected.insert(responseName(z, 'C', 0, w));
            for (int x = 1; x <= 6; ++x)
                for (char side : sides)
                    expected.insert(responseName(z, side, x, w));
        }
    std::set<std::string> names;
    for (size_t i = 1; i < members->size(); ++i)
        names.insert((*members)[i].first);
    // Together with the count above this rules out duplicates: 117 members can only yield 117
    // different names if none repeats.
    EXPECT_EQ(names, expected);

    Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    for (int i = 0; i < zip.entryCount(); ++i)
    {
        // Method 8 is deflate in the ZIP format.
        EXPECT_EQ(zip.entryAt(i).method, 8) << zip.entryAt(i).name.cString();
        EXPECT_EQ(zip.entryAt(i).flags, 0) << zip.entryAt(i).name.cString();
    }
}

TEST_F(CabinetData, ResponsesAreExtensibleMono24BitWavesOf4096Frames)
{
    for (size_t i = 1; i < members->size(); ++i)
    {
        const std::string& bytes = (*members)[i].second;
        SCOPED_TRACE((*members)[i].first);
        // 12 bytes of RIFF header, 48 of fmt, 12 of fact and 8 of data header make 80; 4096 frames
        // of 3 bytes add 12288. Asserted first because the checks below read at fixed offsets.
        ASSERT_EQ(bytes.size(), 12368u);
        // Reads a little-endian pair. The casts to uint8_t keep bytes above 0x7F from being
        // sign-extended: FE FF gives 0xFFFE. For the 32-bit fields at 16 and 68 it sees the lower
        // half only.
        const auto u16 = [&](size_t at) {
            return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        };
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(12, 4), "fmt ");
        EXPECT_EQ(u16(16), 40u);     // fmt chunk size
        EXPECT_EQ(u16(20), 0xFFFEu); // extensible
        EXPECT_EQ(u16(36), 22u);     // extension size
        EXPECT_EQ(u16(38), 24u);     // valid bits
        EXPECT_EQ(bytes.substr(60, 4), "fact");
        EXPECT_EQ(u16(68), 4096u);
        EXPECT_EQ(bytes.substr(72, 4), "data");

        Pyrix::AudioFile file;
        ASSERT_EQ(file.loadFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), 0, 0, false), 0);
        EXPECT_EQ(file.getNumChannels(), 1);
        EXPECT_EQ(file.getSampleRate(), 44100);
        EXPECT_EQ(file.getBitsPerSample(), 24);
        EXPECT_EQ(file.getNumSamples(), 4096);
        EXPECT_EQ(file.getChannelMask(), 0u);
    }
}

TEST_F(CabinetData, ConfigHoldsTheGridAndWritesIntegersAsIntegers)
{
    const std::string& text = members->front().second;
    Pyrix::Variant root;
    ASSERT_TRUE(Pyrix::JSON::parseJsonText(Pyrix::String(text.data(), 0, static_cast<int64_t>(text.size())), root).ok);
    ASSERT_TRUE(root.isObject());
    const auto& irs = root.getObject().getValue("IRs");
    // These agree with what the other tests walk: x from 0 to 6, two sides, three z and three w
    // steps, the 2048 samples that used() keeps and the 44100 Hz of the waves.
    const std::pair<const char*, int> integers[] = {{"nc", 7}, {"na", 2},    {"nd", 3},
                                                    {"nr", 3}, {"ns", 2048}, {"sr", 44100}};
    for (const auto& [name, value] : integers)
    {
        const auto& v = irs.getObject().getValue(name);
        // The type is checked apart from the value, so a number held as floating point fails even
        // if it equals the expected integer.
        EXPECT_TRUE(v.isInt()) << name;
        EXPECT_EQ(v.getInt(), value) << name;
    }
    EXPECT_EQ(root.getObject().getValue("Load").getObject().size(), 11);
    const auto& render = root.getObject().getValue("Render").getObject();
    EXPECT_TRUE(render.getValue("sdd").isBool() && render.getValue("sdd").getBool());
    EXPECT_FLOAT_EQ(render.getValue("zmin").toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(render.getValue("zmax").toFloat(), 0.04f);
    for (const char* law : {"rgl", "zgl", "wgl"})
        EXPECT_FLOAT_EQ(render.getValue(law).toFloat(), 0.0f) << law;
}

TEST_F(CabinetData, ReferenceBlendHasNoZeroBin)
{
    // The weights are those of position x = -0.4: 0.4 of the six radial steps is 2.4, hence 0.6 of
    // step 2 and 0.4 of step 3 on the left. A matching filter divides by the reference's
    // magnitudes, so a zero bin in this blend would make it fail.
    const auto l2 = used(0, 'L', 2, 0), l3 = used(0, 'L', 3, 0);
    std::vector<float> blend(2048);
    for (size_t i = 0; i < blend.size(); ++i)
        blend[i] = 0.6f * l2[i] + 0.4f * l3[i];
    const auto m = CabinetSpectra::magnitudes(blend, 2048);
    const double peak = *std::max_element(m.begin(), m.end());
    const double lowest = *std::min_element(m.begin(), m.end());
    // A ratio of 1e-4 allows the weakest bin to lie up to 80 dB below the strongest.
    EXPECT_GT(lowest / peak, 1e-4);
}

TEST_F(CabinetData, CentreIsBrighterThanTheEdge)
{
    for (int z = 0; z < 3; ++z)
        for (int w = 0; w < 3; ++w)
            for (char side : sides)
            {
                SCOPED_TRACE(responseName(z, side, 6, w));
                // Compares the band from 2 to 8 kHz with the one from 100 Hz to 1 kHz, so overall
                // level cancels out. Both sides are measured against the same centre response, as
                // x = 0 exists only as 'C'.
                const auto brightness = [&](int x) {
                    return CabinetSpectra::bandRatioDb(used(z, x == 0 ? 'C' : side, x, w), 100, 1000, 2000, 8000);
                };
                EXPECT_GT(brightness(0), brightness(3) + 1.0);
                EXPECT_GT(brightness(3), brightness(6) + 1.0);
            }
}

TEST_F(CabinetData, OnAxisIsBrighterThanOffAxis)
{
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x <= 6; ++x)
        {
            const char side = x == 0 ? 'C' : 'L';
            SCOPED_TRACE(responseName(z, side, x, 0));
            const auto brightness = [&](int w) {
                return CabinetSpectra::bandRatioDb(used(z, side, x, w), 100, 1000, 2000, 8000);
            };
            // The margin applies to each step of w, so the order 0, 1, 2 has to be strict and not
            // just true of the two ends.
            EXPECT_GT(brightness(0), brightness(1) + 0.5);
            EXPECT_GT(brightness(1), brightness(2) + 0.5);
        }
}

TEST_F(CabinetData, NearCarriesMoreLowEndThanFarAndArrivesEarlier)
{
    for (int x = 0; x <= 6; ++x)
        for (int w = 0; w < 3; ++w)
        {
            const char side = x == 0 ? 'C' : 'R';
            SCOPED_TRACE(responseName(0, side, x, w));
            // The lower band comes last in this call, so a larger result means more bass relative
            // to the middle range.
            const auto lowEnd = [&](int z) {
                return CabinetSpectra::bandRatioDb(used(z, side, x, w), 500, 2000, 40, 200);
            };
            EXPECT_GT(lowEnd(0), lowEnd(1) + 1.0);
            EXPECT_GT(lowEnd(1), lowEnd(2) + 1.0);

            // The far response is the near one a few samples later: the lag
            // of the largest cross-correlation.
            const auto near = used(0, side, x, w), far = used(2, side, x, w);
            int bestLag = 0;
            double best = -1.0;
            // The search runs wider than the accepted 2 to 8 samples on both sides, so a far
            // response that came too early or too late shows up as a wrong lag instead of being
            // clipped to a valid one.
            for (int lag = -8; lag <= 16; ++lag)
            {
                double c = 0.0;
                // A positive lag means that far trails near: a peak at 5 in near and at 9 in far
                // line up at lag 4. Samples shifted past either end count as zero.
                for (int i = 0; i < 2048; ++i)
                    if (i - lag >= 0 && i - lag < 2048)
                        c += static_cast<double>(far[static_cast<size_t>(i)]) * near[static_cast<size_t>(i - lag)];
                if (c > best)
                    best = c, bestLag = lag;
            }
            EXPECT_GE(bestLag, 2);
            EXPECT_LE(bestLag, 8);
        }
}

TEST_F(CabinetData, LeftAndRightDifferButStayClose)
{
    for (int z = 0; z < 3; ++z)
        for (int w = 0; w < 3; ++w)
            for (int x = 1; x <= 6; ++x)
            {
                SCOPED_TRACE(responseName(z, 'L', x, w));
                const auto left = CabinetSpectra::magnitudes(used(z, 'L', x, w), 2048);
                const auto right = CabinetSpectra::magnitudes(used(z, 'R', x, w), 2048);
                double sum = 0.0;
                int bins = 0;
                // Bins are 44100 / 2048, about 21.5 Hz, apart.
                for (size_t k = 10; k < 372; ++k) // about 200 Hz to 8 kHz
                {
                    const double d = 20.0 * std::log10(left[k] / right[k]);
                    sum += d * d;
                    ++bins;
                }
                const double rmsDb = std::sqrt(sum / bins);
                // The lower bound catches a side that is a mere copy of the other. No mean is
                // removed, so a plain level difference between the sides counts towards the upper
                // bound too.
                EXPECT_GT(rmsDb, 0.01);
                EXPECT_LT(rmsDb, 2.0);
            }
}

TEST_F(CabinetData, ResponsesStartTogetherAndDecayWithinTheUsedPart)
{
    for (const auto& [name, r] : *responses)
    {
        SCOPED_TRACE(name);
        // The peak is sought by absolute value because the strongest sample may be negative.
        const auto peakAt =
            std::max_element(r.begin(), r.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
            r.begin();
        EXPECT_LT(peakAt, 24);
        double total = 0.0, tail = 0.0;
        for (size_t i = 0; i < r.size(); ++i)
        {
            total += static_cast<double>(r[i]) * r[i];
            // 1843 is nine tenths of 2048. The tail therefore holds the last tenth of the used
            // part and all the samples after it, which used() cuts off.
            if (i >= 1843)
                tail += static_cast<double>(r[i]) * r[i];
        }
        // At -50 dB the tail holds less than 1/100000 of the energy. An all-zero tail gives minus
        // infinity and passes.
        EXPECT_LT(10.0 * std::log10(tail / total), -50.0);
    }
}

TEST(CabinetBuiltInData, ResponsesHaveTheListedLengthsAndAreDistinct)
{
    const int lengths[64] = {2200, 2207, 920,  1058, 1286, 272,  272,  272,  272,  272,  272,  272,  272,
                             272,  272,  272,  272,  272,  2756, 2756, 2756, 2756, 2756, 2756, 2756, 1700,
                             2756, 2756, 2802, 2803, 1838, 1487, 1838, 1838, 1838, 1838, 1838, 1838, 919,
                             1838, 1838, 1838, 1838, 1838, 919,  1838, 1838, 1838, 1838, 1838, 736,  736,
                             736,  736,  736,  736,  736,  736,  736,  736,  736,  736,  736,  736};
    std::vector<std::vector<double>> spectra;
    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i + 1);
        // Has to hold before the samples are copied, because the copy below takes its end from the
        // expected length.
        ASSERT_EQ(Pyrix::CabinetResources::builtInCabinetLengths[i], lengths[i]);
        const float* s = Pyrix::CabinetResources::builtInCabinetSamples[i];
        const std::vector<float> ir(s, s + lengths[i]);
        float peak = 0.0f;
        for (float v : ir)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        // A silent response would have zero magnitudes and make the logarithms of the pair
        // comparison meaningless.
        EXPECT_GT(peak, 0.0f);
        // The longest response has 2803 samples, so 4096 points hold each one whole and give all
        // spectra the same bins, about 10.8 Hz apart.
        spectra.push_back(CabinetSpectra::magnitudes(ir, 4096));
    }
    // Distinct: every pair differs by more than 0.75 dB rms between 100 Hz
    // and 8 kHz once their levels are aligned.
    for (int a = 0; a < 64; ++a)
        for (int b = a + 1; b < 64; ++b)
        {
            std::vector<double> d;
            for (size_t k = 10; k < 744; ++k)
                d.push_back(20.0 * std::log10(spectra[static_cast<size_t>(a)][k] / spectra[static_cast<size_t>(b)][k]));
            // Removing the mean aligns the levels: a copy at half the amplitude differs by about 6
            // dB in every bin, leaves no deviation and so fails as not distinct.
            double mean = 0.0, sum = 0.0;
            for (double v : d)
                mean += v / static_cast<double>(d.size());
            for (double v : d)
                sum += (v - mean) * (v - mean);
            EXPECT_GT(std::sqrt(sum / static_cast<double>(d.size())), 0.75) << "Cab " << a + 1 << " and Cab " << b + 1;
        }
}
