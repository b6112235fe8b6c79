/*
 * Checks the generated artwork archives against the artwork table and against the sources that
 * load images from them. The fixture reads the .rsc files from the build directory, which must
 * hold them beforehand, and decodes their entries once into static maps that its tests share.
 * Those tests compare names, sizes, strip frames, knob angles and total memory, while the
 * placement test needs the table alone. The last test stands outside the fixture: it renders fresh
 * archives with one and with three threads and compares their bytes.
 */
#include "ArtworkGenerator.h"
#include "ArtworkTable.h"
#include "FrameTag.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace
{
using Artwork::Entry;
using Artwork::Kind;

juce::File archiveFile(const std::string& archive)
{
    return juce::File(PYRIX_RESOURCES_BUILD_DIR).getChildFile(juce::String(archive) + ".rsc");
}

// Every archive decoded once for all tests of this file.
class GeneratedArchivesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Created first and deleted last in TearDownTestSuite, so the images in the map live and
        // die while JUCE is initialised.
        initialiser = new juce::ScopedJuceInitialiser_GUI();
        images = new std::map<std::pair<std::string, std::string>, juce::Image>();
        names = new std::map<std::string, std::vector<std::string>>();
        for (const auto& archive : Artwork::archiveNames())
        {
            juce::ZipFile zip(archiveFile(archive));
            for (int i = 0; i < zip.getNumEntries(); ++i)
            {
                // The name is listed before the stream is opened, so an entry that cannot be read
                // still counts as present and shows up later as an invalid image.
                const auto name = zip.getEntry(i)->filename.toStdString();
                (*names)[archive].push_back(name);
                std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(i));
                if (stream != nullptr)
                    (*images)[{archive, name}] = juce::ImageFileFormat::loadFrom(*stream);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete images;
        delete names;
        delete initialiser;
    }

    // For a pair that was never decoded, operator[] inserts a null image instead of throwing, so
    // callers must check isValid() before they rely on the pixels.
    static const juce::Image& imageOf(const Entry& e) { return (*images)[{e.archive, e.name}]; }

    // Held by pointer so that no JUCE object is constructed before main() or destroyed after it.
    static juce::ScopedJuceInitialiser_GUI* initialiser;
    static std::map<std::pair<std::string, std::string>, juce::Image>* images;
    static std::map<std::string, std::vector<std::string>>* names;
};

juce::ScopedJuceInitialiser_GUI* GeneratedArchivesTest::initialiser = nullptr;
std::map<std::pair<std::string, std::string>, juce::Image>* GeneratedArchivesTest::images = nullptr;
std::map<std::string, std::vector<std::string>>* GeneratedArchivesTest::names = nullptr;

// Counts pixel data without row padding; a 100 x 200 ARGB image gives 80000. The width is widened
// first so the whole product is computed in 64 bits, and a null image gives 0.
int64_t decodedBytes(const juce::Image& image)
{
    const int bytesPerPixel =
        image.getFormat() == juce::Image::RGB ? 3 : (image.getFormat() == juce::Image::ARGB ? 4 : 1);
    return static_cast<int64_t>(image.getWidth()) * image.getHeight() * bytesPerPixel;
}
}

TEST_F(GeneratedArchivesTest, EachArchiveHoldsExactlyTheEntriesOfTheTable)
{
    // Adding or removing an archive means changing this number too.
    ASSERT_EQ(Artwork::archiveNames().size(), 10u);
    for (const auto& archive : Artwork::archiveNames())
    {
        ASSERT_TRUE(archiveFile(archive).existsAsFile()) << archive;
        // A multiset ignores the order of entries but not their number, so a name stored twice in
        // the zip fails unless the table lists it twice as well.
        std::multiset<std::string> expected;
        for (const auto& e : Artwork::entries())
            if (e.archive == archive)
                expected.insert(e.name);
        const auto& listed = (*names)[archive];
        EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()), expected) << archive;
    }
}

TEST_F(GeneratedArchivesTest, EveryImageDecodesWithItsStatedSizeAndFrameCount)
{
    for (const auto& e : Artwork::entries())
    {
        const auto& image = imageOf(e);
        ASSERT_TRUE(image.isValid()) << e.archive << " / " << e.name;
        EXPECT_EQ(image.getWidth(), e.frameWidth) << e.name;
        // Frames are stacked vertically: 3 frames of height 40 make an image 120 high.
        EXPECT_EQ(image.getHeight(), e.frameHeight * e.frames) << e.name;
        // Checked in one direction: an entry not marked opaque may come with or without an alpha
        // channel.
        if (e.opaque)
            EXPECT_FALSE(image.hasAlphaChannel()) << e.name << " is drawn over the whole view";
    }
}

TEST_F(GeneratedArchivesTest, EveryFrameOfAStripCarriesItsIndexAndHasTransparentCorners)
{
    for (const auto& e : Artwork::entries())
    {
        if (e.frames < 2)
            continue;
        const auto& strip = imageOf(e);
        ASSERT_TRUE(strip.isValid()) << e.name;
        for (int f = 0; f < e.frames; ++f)
        {
            // The tag read from the picture must equal the frame's position, which catches frames
            // that were drawn or stacked in the wrong order.
            EXPECT_EQ(Artwork::FrameTag::read(strip, f, e.frameHeight), f) << e.name << " frame " << f;
            // Corner rows are inclusive: frame 2 of height 40 covers rows 80 to 119.
            const int top = f * e.frameHeight, bottom = top + e.frameHeight - 1, right = e.frameWidth - 1;
            for (const auto& corner : {juce::Point<int>(0, top), juce::Point<int>(right, top),
                                       juce::Point<int>(0, bottom), juce::Point<int>(right, bottom)})
                EXPECT_EQ(strip.getPixelAt(corner.x, corner.y).getAlpha(), 0)
                    << e.name << " frame " << f << " corner " << corner.toString();
        }
        // Neighbouring frames show different pictures (the knob turns, the
        // switch moves): compare them away from the tagged centre pixel.
        for (int f = 1; f < e.frames; ++f)
        {
            int differing = 0;
            for (int y = 0; y < e.frameHeight; ++y)
                for (int x = 0; x < e.frameWidth; ++x)
                    if (strip.getPixelAt(x, (f - 1) * e.frameHeight + y) != strip.getPixelAt(x, f * e.frameHeight + y))
                        ++differing;
            // The count covers the whole frame, centre included; asking for more than 10 differing
            // pixels keeps a changed tag pixel alone from passing.
            EXPECT_GT(differing, 10) << e.name << " frames " << f - 1 << " and " << f << " look the same";
        }
    }
}

TEST_F(GeneratedArchivesTest, AKnobsPointerTurnsFromMinus135ToPlus135Degrees)
{
    // On a ring around the centre, everything that does not turn looks the
    // same in every frame; the pointer is where a frame departs most from
    // the median of all frames at that angle.
    constexpr int samples = 720;
    for (const auto& e : Artwork::entries())
    {
        if (e.kind != Kind::Knob)
            continue;
        const auto& strip = imageOf(e);
        // The same c serves as the horizontal and vertical centre, so the ring is centred only in
        // square frames.
        const double c = e.frameWidth / 2.0, radius = 0.15 * e.frameWidth;
        std::vector<std::vector<float>> ring(static_cast<size_t>(e.frames), std::vector<float>(samples));
        for (int f = 0; f < e.frames; ++f)
            for (int i = 0; i < samples; ++i)
            {
                // The angle starts at the top and runs clockwise. The 0.5 taken off below turns a
                // position into a pixel index: for width 101 the radius is 15.15, so i = 0 reads
                // pixel (50, 35) and i = 180 reads (65, 50).
                const double a = 2.0 * juce::MathConstants<double>::pi * i / samples;
                const int x = juce::roundToInt(c + radius * std::sin(a) - 0.5);
                const int y = juce::roundToInt(c - radius * std::cos(a) - 0.5);
                ring[static_cast<size_t>(f)][static_cast<size_t>(i)] =
                    strip.getPixelAt(x, f * e.frameHeight + y).getPerceivedBrightness();
            }
        std::vector<float> median(samples);
        for (int i = 0; i < samples; ++i)
        {
            std::vector<float> column;
            for (int f = 0; f < e.frames; ++f)
                column.push_back(ring[static_cast<size_t>(f)][static_cast<size_t>(i)]);
            // Puts the middle value in place without a full sort. With an even number of frames
            // this is the upper of the two middle values.
            std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
            median[static_cast<size_t>(i)] = column[column.size() / 2];
        }
        auto pointerAngle = [&](int f) {
            int best = 0;
            float bestDeviation = -1.0f;
            for (int i = 0; i < samples; ++i)
            {
                const float d =
                    std::abs(ring[static_cast<size_t>(f)][static_cast<size_t>(i)] - median[static_cast<size_t>(i)]);
                // Starting from -1 lets sample 0 be taken even when it does not deviate, and the
                // strict comparison keeps the first of equal samples.
                if (d > bestDeviation)
                {
                    bestDeviation = d;
                    best = i;
                }
            }
            // Samples are half a degree apart. Angles past 180 become negative to match the
            // expected range: sample 450 is 225 degrees and returns -135, sample 270 returns 135.
            const double degrees = 360.0 * best / samples;
            return degrees > 180.0 ? degrees - 360.0 : degrees;
        };
        for (int f = 0; f < e.frames; f += 10)
        {
            // With 101 frames, frame 0 expects -135, frame 50 expects 0 and frame 100 expects 135.
            const double expected = -135.0 + 270.0 * f / (e.frames - 1);
            EXPECT_NEAR(pointerAngle(f), expected, 6.0) << e.name << " frame " << f;
        }
        // Steps of 10 can miss the last frame: with 64 frames the loop ends at 60, so frame 63 is
        // checked here.
        EXPECT_NEAR(pointerAngle(e.frames - 1), 135.0, 6.0) << e.name;
    }
}

TEST_F(GeneratedArchivesTest, ControlsOfOneRowFitBetweenTheirNeighbours)
{
    const auto& placements = Artwork::placements();
    for (size_t i = 0; i < placements.size(); ++i)
        for (size_t j = i + 1; j < placements.size(); ++j)
        {
            const auto& a = placements[i];
            const auto& b = placements[j];
            // Two controls form a row only if panel and y match exactly; a pair at the same x is
            // left out because it has no horizontal gap to measure.
            if (a.panel != b.panel || a.y != b.y || a.x == b.x)
                continue;
            // The control's own archive is tried first, then Commons, so an entry in its own
            // archive wins over a shared one of the same name.
            const auto* ea = Artwork::findEntry(a.archive, a.strip) ? Artwork::findEntry(a.archive, a.strip)
                                                                    : Artwork::findEntry("Commons", a.strip);
            const auto* eb = Artwork::findEntry(b.archive, b.strip) ? Artwork::findEntry(b.archive, b.strip)
                                                                    : Artwork::findEntry("Commons", b.strip);
            ASSERT_NE(ea, nullptr) << a.strip;
            ASSERT_NE(eb, nullptr) << b.strip;
            // Visible half widths: the strips leave a transparent margin, so
            // the frames may touch but no more.
            const double reach = (ea->frameWidth * a.scale + eb->frameWidth * b.scale) / 2.0;
            // Positions count as centres, with one unit of tolerance. Two 60-wide frames at scale
            // 0.5 reach 30: centres 29 apart pass, 28 apart fail.
            EXPECT_LE(reach, std::abs(a.x - b.x) + 1.0) << a.panel << ": " << a.strip << " and " << b.strip;
        }
}

TEST_F(GeneratedArchivesTest, EveryImageTheEditorSourcesAskForIsInItsArchive)
{
    // Scans the editor's sources for literal requests:
    // loadImage("Amp 1", "KnobAmp1Gain.png") and loadCommonsImage("X.png").
    const std::regex archiveAndEntry(R"re(loadImage\s*\(\s*"([^"]+)"\s*,\s*"([^"]+)"\s*\))re");
    const std::regex commonsEntry(R"re(loadCommonsImage\s*\(\s*"([^"]+)"\s*\))re");
    int requests = 0;
    for (const char* folder : {"gui", "standalone", "app"})
    {
        const juce::File root = juce::File(PYRIX_SOURCE_DIR).getChildFile(folder);
        // An absent folder is skipped without failing, so the request count recorded at the end is
        // what shows how much was really checked.
        if (!root.isDirectory())
            continue;
        for (const auto& file : root.findChildFiles(juce::File::findFiles, true, "*.cpp;*.h"))
        {
            const auto text = file.loadFileAsString().toStdString();
            for (std::sregex_iterator it(text.begin(), text.end(), archiveAndEntry), end; it != end; ++it, ++requests)
                EXPECT_NE(Artwork::findEntry((*it)[1], (*it)[2]), nullptr)
                    << file.getFileName() << " asks for " << (*it)[1] << " / " << (*it)[2];
            for (std::sregex_iterator it(text.begin(), text.end(), commonsEntry), end; it != end; ++it, ++requests)
                EXPECT_NE(Artwork::findEntry("Commons", (*it)[1]), nullptr)
                    << file.getFileName() << " asks for Commons / " << (*it)[1];
        }
    }
    RecordProperty("literal_image_requests", requests);
}

TEST_F(GeneratedArchivesTest, AllImagesTogetherDecodeToLessThan400Megabytes)
{
    // The editor builds every view and panel at once, so everything is
    // decoded while it is open.
    int64_t total = 0;
    for (const auto& e : Artwork::entries())
        total += decodedBytes(imageOf(e));
    // The limit is 400 * 2^20 = 419430400 bytes. An image that failed to decode adds 0 here and is
    // reported by the size test instead.
    EXPECT_LT(total, int64_t(400) << 20) << total / (1 << 20) << " MB";
}

TEST(GeneratedArtwork, OneAndThreeThreadsWriteByteIdenticalArchives)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // This only picks an unused name; the test uses it as a parent folder with one subfolder per
    // thread count.
    const auto temporary = juce::File::createTempFile("artwork-threads");
    std::map<int, std::map<std::string, juce::MemoryBlock>> archives;
    for (int threads : {1, 3})
    {
        const auto folder = temporary.getChildFile(juce::String(threads));
        juce::String error;
        ASSERT_TRUE(Artwork::ArtworkGenerator::writeArchives(Artwork::ArtworkGenerator::render(threads), folder, error))
            << error;
        // The bytes are loaded into memory here, so the comparison still works after the folder is
        // deleted.
        for (const auto& archive : Artwork::archiveNames())
            ASSERT_TRUE(folder.getChildFile(juce::String(archive) + ".rsc").loadFileAsData(archives[threads][archive]));
    }
    temporary.deleteRecursively();
    for (const auto& archive : Artwork::archiveNames())
    {
        SCOPED_TRACE(archive);
        const juce::MemoryBlock& one = archives[1][archive];
        const juce::MemoryBlock& three = archives[3][archive];
        if (one == three)
            continue;
        // Name the entries that differ.
        juce::MemoryInputStream oneStream(one, false), threeStream(three, false);
        juce::ZipFile oneZip(oneStream), threeZip(threeStream);
        // Entries are paired by index below, which needs equal counts.
        ASSERT_EQ(oneZip.getNumEntries(), threeZip.getNumEntries());
        for (int i = 0; i < oneZip.getNumEntries(); ++i)
        {
            juce::MemoryBlock a, b;
            std::unique_ptr<juce::InputStream>(oneZip.createStreamForEntry(i))->readIntoMemoryBlock(a);
            std::unique_ptr<juce::InputStream>(threeZip.createStreamForEntry(i))->readIntoMemoryBlock(b);
            EXPECT_TRUE(a == b) << oneZip.getEntry(i)->filename;
        }
        // Fails even when each entry's content matches, since the archives can still differ in
        // names, order or zip headers.
        ADD_FAILURE() << "the archive differs";
    }
}
