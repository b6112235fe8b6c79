/*
 * Checks the cabinet handler against its real built-in data: the ordered list of 64 impulse
 * responses, their categories, the scaling to a set peak and the matching filters. Most tests only
 * read the one shared instance, so they can run in any order. The damaged-pack test builds
 * handlers of its own from bytes in memory and leaves the shared one alone. Filters are judged by
 * their spectra: filter times grid response must give back the cabinet's own response.
 */
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "simulators/cabinet/CabinetResources.h"
#include "simulators/cabinet/RadialIR4DGridBlend.h"
#include "support/CabinetPackFixture.h"
#include "support/CabinetSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Handler = CabSimulator::CabinetHandler;

// Keys count from 1 while entries count from 0, so entry i pairs with key(i + 1). There is no zero
// padding: key(7) is "Cab 7".
std::string key(int number)
{
    return "Cab " + std::to_string(number);
}

// The peak is taken over absolute values, so a negative extreme counts too. An empty response
// gives 0.
float peakOf(const CabSimulator::BuiltInIR& ir)
{
    float peak = 0.0f;
    for (int i = 0; i < ir.length; ++i)
        peak = std::max(peak, std::fabs(ir.samples[i]));
    return peak;
}
} // namespace

TEST(CabinetHandler, HoldsTheSixtyFourCabinetsInOrder)
{
    const Handler& handler = Handler::getInstance();
    ASSERT_TRUE(handler.getStatus().ok) << handler.getStatus().message.cString();
    const auto& irs = handler.getBuiltInIRs();
    ASSERT_EQ(irs.size(), 64);
    ASSERT_EQ(handler.cabinetFilters.size(), 64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(irs.entryAt(i)->key.toStdString(), key(i + 1));
        EXPECT_EQ(handler.cabinetFilters.entryAt(i)->key.toStdString(), key(i + 1));
        EXPECT_EQ(irs.entryAt(i)->value->sampleRate, 44100.0f);
        EXPECT_EQ(irs.entryAt(i)->value->length, Pyrix::CabinetResources::builtInCabinetLengths[i]);
    }
    EXPECT_EQ(irs.findEntry("Cab 1")->value->name.toStdString(), "Matching Amp 1");
    EXPECT_EQ(irs.findEntry("Cab 7")->value->name.toStdString(), "Velvet Hour");
    EXPECT_EQ(irs.findEntry("Cab 30")->value->name.toStdString(), "Clean 2");
    EXPECT_EQ(irs.findEntry("Cab 31")->value->name.toStdString(), "Granite Riff");
    EXPECT_EQ(irs.findEntry("Cab 64")->value->name.toStdString(), "Lantern Dirty");
    // Each near miss breaks one detail: letter case, zero padding, the two ends of the range, the
    // inner space and a trailing space. Lookup has to be exact in both maps.
    for (const char* notAKey : {"cab 1", "Cab 01", "Cab 65", "Cab 0", "Cab1", "Cab 1 "})
    {
        EXPECT_FALSE(irs.containsKey(notAKey)) << notAKey;
        EXPECT_FALSE(handler.cabinetFilters.containsKey(notAKey)) << notAKey;
    }
}

TEST(CabinetHandler, CategoriesAreTheFourTextsInOrderOfAppearance)
{
    const Handler& handler = Handler::getInstance();
    const auto& categories = handler.getCategories();
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories.get(0).toStdString(), "Custom Bass");
    EXPECT_EQ(categories.get(1).toStdString(), "Custom Guitar");
    EXPECT_EQ(categories.get(2).toStdString(), "VKO Guitar");
    EXPECT_EQ(categories.get(3).toStdString(), "VKO Bass");

    const auto& irs = handler.getBuiltInIRs();
    const auto categoryOf = [&](int number) {
        return irs.findEntry(key(number).c_str())->value->category.toStdString();
    };
    // Cabinets 1 to 6 have an empty category, which does not appear in the list. That is why the
    // list starts with the text of Cab 7.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(categoryOf(n), "") << n;
    EXPECT_EQ(categoryOf(7), "Custom Bass");
    EXPECT_EQ(categoryOf(18), "Custom Bass");
    EXPECT_EQ(categoryOf(19), "Custom Guitar");
    EXPECT_EQ(categoryOf(50), "VKO Guitar");
    EXPECT_EQ(categoryOf(51), "VKO Bass");
}

TEST(CabinetHandler, ScalesEachCabinetToItsPeak)
{
    const auto& irs = Handler::getInstance().getBuiltInIRs();
    // Each pair is a cabinet number and the peak it must reach. The peaks lie on both sides of 1,
    // so the values carry a level per cabinet and not a common full scale.
    const std::pair<int, float> peaks[] = {{1, 1.0f}, {8, 6.0f}, {59, 0.32f}, {48, 0.5f}, {63, 1.62f}};
    for (const auto& [number, gain] : peaks)
        EXPECT_FLOAT_EQ(peakOf(*irs.findEntry(key(number).c_str())->value), gain) << number;

    // Shape and polarity are kept: the scaled copy is proportional to the
    // carried samples.
    const CabSimulator::BuiltInIR& cab8 = *irs.findEntry("Cab 8")->value;
    const float* carried = Pyrix::CabinetResources::builtInCabinetSamples[7];
    // Cab 8 is index 7 in the carried table. One factor, taken from the first sample, must explain
    // all the others, and a positive factor means the polarity was not flipped.
    const float ratio = cab8.samples[0] / carried[0];
    EXPECT_GT(ratio, 0.0f);
    for (int i = 0; i < cab8.length; ++i)
        ASSERT_NEAR(cab8.samples[i], carried[i] * ratio, 1e-5f);
}

TEST(CabinetHandler, PeakDoesNotDependOnTheScaleOfTheCarriedData)
{
    std::vector<float> samples = {0.001f, -0.004f, 0.002f};
    // The largest absolute sample is 0.004, so the factor is 6 / 0.004 = 1500: -0.004 becomes -6
    // and 0.001 becomes 1.5. The source vector must stay unscaled, so the object has to work on
    // its own copy.
    CabSimulator::BuiltInIR ir("n", "", samples.data(), 3, 44100.0f, 6.0f);
    EXPECT_FLOAT_EQ(ir.samples[1], -6.0f);
    EXPECT_FLOAT_EQ(ir.samples[0], 1.5f);
    EXPECT_FLOAT_EQ(samples[1], -0.004f);
}

TEST(CabinetHandler, FiltersAreFiniteBoundedAndMatchEachCabinet)
{
    const Handler& handler = Handler::getInstance();
    const auto& grid = *handler.packHandler.grid;
    ASSERT_EQ(grid.length, 2048);

    // The grid at the default microphone position (x -0.4, y 0, Z 0, W 0).
    Pyrix::RadialIR4DGridBlend blend;
    blend.setPosition(grid, -0.4f, 0.0f, 0.0f, 0.0f);
    std::vector<float> reference(2048);
    blend.mix(grid, reference.data());
    const auto q = CabinetSpectra::magnitudes(reference, 2048);

    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(key(i + 1));
        const float* filter = handler.cabinetFilters.entryAt(i)->value;
        // The map holds a bare pointer without a length. The 2048 comes from the grid length
        // asserted above.
        std::vector<float> f(filter, filter + 2048);
        for (float v : f)
        {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_LT(std::fabs(v), 100.0f);
        }
        // Only the first 2048 samples of a longer cabinet count.
        const auto& ir = *handler.getBuiltInIRs().entryAt(i)->value;
        std::vector<float> target(ir.samples, ir.samples + std::min(ir.length, 2048));
        const auto r = CabinetSpectra::magnitudes(target, 2048);
        const auto m = CabinetSpectra::magnitudes(f, 2048);
        // The filter has no response at 0 Hz. The loop below therefore starts at bin 1, since the
        // logarithm of a zero ratio would be minus infinity.
        EXPECT_NEAR(m[0], 0.0, 1e-3);
        for (size_t k = 1; k < m.size(); ++k)
            ASSERT_NEAR(20.0 * std::log10(m[k] * q[k] / r[k]), 0.0, 0.1) << k;
    }
}

TEST(CabinetHandler, ConcurrentFirstCallsShareOneHandler)
{
    std::vector<const Handler*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector already has its full size and each thread writes only its own element, so no lock
    // is needed. The index is captured by value because the loop goes on changing it.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &Handler::getInstance(); });
    // Joining comes before reading: it makes the threads' writes visible here.
    for (auto& t : threads)
        t.join();
    for (const Handler* h : seen)
        EXPECT_EQ(h, &Handler::getInstance());
}

TEST(CabinetHandler, DamagedPackGivesAnErrorNoGridAndNoFilters)
{
    // A ZIP archive keeps its directory at the end, so cutting this one short leaves a pack that
    // cannot be read. The silent variant is still a well-formed archive with valid WAV files, and
    // fails only when a filter has to be matched to it.
    const std::string intact = CabinetPackFixture::buildZip(CabinetPackFixture::builtInMembers());
    auto silentReference = CabinetPackFixture::builtInMembers();
    for (auto& [name, data] : silentReference)
        if (name == "P_Z00_XL02_W00.wav" || name == "P_Z00_XL03_W00.wav")
            data = CabinetPackFixture::wav24(std::vector<float>(4096, 0.0f));

    const struct
    {
        const char* what;
        std::string pack;
        std::string message;
    } cases[] = {
        {"truncated", intact.substr(0, 5000), "Error retrieving Cabinet config file, content may be corrupted"},
        {"silent at the reference position", CabinetPackFixture::buildZip(silentReference),
         "Cabinet pack cannot be matched to cabinet Cab 1"},
    };
    for (const auto& c : cases)
    {
        Handler handler(c.pack.data(), c.pack.size());
        EXPECT_FALSE(handler.getStatus().ok) << c.what;
        EXPECT_EQ(handler.getStatus().message.toStdString(), c.message) << c.what;
        // A failed handler keeps no partial result. Even the silent pack, which gets as far as
        // matching, leaves neither a grid nor filters behind.
        EXPECT_EQ(handler.packHandler.grid, nullptr) << c.what;
        EXPECT_EQ(handler.cabinetFilters.size(), 0) << c.what;
        // The list for the menus stays complete.
        EXPECT_EQ(handler.getBuiltInIRs().size(), 64) << c.what;
        EXPECT_EQ(handler.getCategories().size(), 4) << c.what;
    }
}
