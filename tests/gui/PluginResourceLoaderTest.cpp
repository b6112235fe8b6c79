/*
 * Checks an image loader against zip archives that the tests write themselves. The fixture points
 * PYRIX_RESOURCES_DIR at a new temporary folder and diverts std::cerr into a string, so a test can
 * write an archive, ask for images by archive and entry name, and inspect both the pixels and the
 * reported text. The loader remembers the outcome of its first attempt at an archive, so the file
 * must exist before the first request unless that memory is what is examined.
 */
#include "gui/PluginResourceLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// PNG is lossless, so the tests can compare a decoded pixel with the opaque colour given here for
// equality.
juce::MemoryBlock pngOf(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out(bytes, false);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return bytes;
}

struct ZipEntry
{
    juce::String name;
    juce::MemoryBlock bytes;
    int compression = 9;
};

// Archives in a folder of their own, which PYRIX_RESOURCES_DIR names.
class PluginResourceLoaderTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so the loader already exists when the variable is
    // set; the tests depend on it reading the variable no earlier than the first request.
    void SetUp() override
    {
        folder =
            juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("resources", "", false);
        ASSERT_TRUE(folder.createDirectory());
        setenv("PYRIX_RESOURCES_DIR", folder.getFullPathName().toRawUTF8(), 1);
        previousCerr = std::cerr.rdbuf(errors.rdbuf());
    }
    void TearDown() override
    {
        // std::cerr must get its own buffer back before the errors member is destroyed, or later
        // output would go to a dead buffer.
        std::cerr.rdbuf(previousCerr);
        unsetenv("PYRIX_RESOURCES_DIR");
        folder.deleteRecursively();
    }

    juce::File archiveFile(const juce::String& name) const { return folder.getChildFile(name + ".rsc"); }

    // A failed assertion leaves only this helper: the calling test is marked as failed but carries
    // on.
    void writeArchive(const juce::String& name, const std::vector<ZipEntry>& zipEntries) const
    {
        juce::ZipFile::Builder builder;
        // The builder takes ownership of the stream, and the stream copies the bytes (second
        // argument true), so the archive does not depend on the caller's entries.
        for (const auto& e : zipEntries)
            builder.addEntry(new juce::MemoryInputStream(e.bytes, true), e.compression, e.name, juce::Time());
        const auto file = archiveFile(name);
        // FileOutputStream appends to an existing file, so an older archive of this name has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(builder.writeToStream(out, nullptr));
    }

    juce::Image get(const char* archive, const char* entry) { return loader.getImage(archive, entry); }

    // Declared first, so that JUCE is initialised before the loader is constructed and shut down
    // only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::File folder;
    PluginResourceLoader loader;
    std::ostringstream errors;
    std::streambuf* previousCerr = nullptr;
};
}

TEST_F(PluginResourceLoaderTest, AnArchiveIsReadOnceAndServesAllItsEntries)
{
    writeArchive("Commons", {{"Background.png", pngOf(16, 9, juce::Colours::red)},
                             {"IconNext.png", pngOf(4, 4, juce::Colours::blue), 0}});
    const auto first = get("Commons", "Background.png");
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getWidth(), 16);
    EXPECT_EQ(first.getPixelAt(3, 3), juce::Colours::red);
    // The file is gone, yet the second entry (stored, not deflated) comes
    // from memory.
    ASSERT_TRUE(archiveFile("Commons").deleteFile());
    const auto second = get("Commons", "IconNext.png");
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(second.getPixelAt(1, 1), juce::Colours::blue);
    EXPECT_EQ(loader.getOpenedArchiveCount(), 1);
    EXPECT_TRUE(errors.str().empty()) << errors.str();
}

// The failure is kept: the archive written after the first request is valid, yet the same loader
// still answers with a null image.
TEST_F(PluginResourceLoaderTest, AMissingArchiveStaysMissingAndIsReportedOnce)
{
    EXPECT_FALSE(get("Amp 7", "AmpSkin7.png").isValid());
    writeArchive("Amp 7", {{"AmpSkin7.png", pngOf(8, 8, juce::Colours::green)}});
    EXPECT_FALSE(get("Amp 7", "AmpSkin7.png").isValid());
    // A failed attempt counts as an opened archive, and the second request does not raise the
    // count.
    EXPECT_EQ(loader.getOpenedArchiveCount(), 1);
    const auto text = errors.str();
    EXPECT_NE(text.find("\"Amp 7\""), std::string::npos) << text;
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// The two "Twice.png" pictures are 3 and 5 pixels wide, so the width reveals which of them was
// served.
TEST_F(PluginResourceLoaderTest, EntryNamesAreMatchedExactly)
{
    writeArchive("Amp 1", {{"Background.png", pngOf(4, 4, juce::Colours::red)},
                           {"skins/AmpSkin1.png", pngOf(4, 4, juce::Colours::green)},
                           {"Empty.png", {}},
                           {"Twice.png", pngOf(3, 3, juce::Colours::red)},
                           {"Twice.png", pngOf(5, 5, juce::Colours::blue)},
                           {"NotAnImage.png", juce::MemoryBlock("just some text", 14)}});
    struct Case
    {
        const char* entry;
        bool valid;
        int width;
    };
    const Case cases[] = {
        {"Background.png", true, 4},  {"background.png", false, 0},    // case matters
        {"BACKGROUND.PNG", false, 0}, {"skins/AmpSkin1.png", true, 4}, // found under its folder part only
        {"AmpSkin1.png", false, 0},   {"Twice.png", true, 5},          // the later of two entries of one name
        {"Empty.png", false, 0},                                       // zero bytes decode to nothing
        {"NotAnImage.png", false, 0}, {"Missing.png", false, 0},
    };
    for (const auto& c : cases)
    {
        const auto image = get("Amp 1", c.entry);
        EXPECT_EQ(image.isValid(), c.valid) << c.entry;
        if (c.valid)
            EXPECT_EQ(image.getWidth(), c.width) << c.entry;
    }
    EXPECT_EQ(loader.getOpenedArchiveCount(), 1);
}

// Each case uses an archive name of its own, because the loader would answer a repeated name from
// memory. It asks twice and expects a single line.
TEST_F(PluginResourceLoaderTest, DamagedArchivesGiveNullImagesAndOneLineNamingThem)
{
    struct Case
    {
        const char* archive;
        juce::MemoryBlock contents;
        const char* reason;
    };
    // A real archive cut short: its directory (at the end) is lost.
    juce::MemoryBlock truncated;
    {
        writeArchive("Whole", {{"A.png", pngOf(32, 32, juce::Colours::red)}});
        archiveFile("Whole").loadFileAsData(truncated);
        truncated.setSize(truncated.getSize() / 2);
    }
    const Case cases[] = {
        {"Random", juce::MemoryBlock("PK\x03\x04 not really a zip file at all", 36), "no zip directory"},
        {"Empty", {}, "empty"},
        {"Truncated", truncated, "no zip directory"},
    };
    for (const auto& c : cases)
    {
        // Drops the text of the previous case; without this the third case would see three line
        // ends instead of one.
        errors.str({});
        const auto file = archiveFile(c.archive);
        // JUCE's replaceWithData deletes the file when given zero bytes, which would test a
        // missing archive instead of an empty one.
        if (c.contents.isEmpty())
            ASSERT_TRUE(file.create().wasOk());
        else
            ASSERT_TRUE(file.replaceWithData(c.contents.getData(), c.contents.getSize()));
        EXPECT_FALSE(get(c.archive, "A.png").isValid()) << c.archive;
        EXPECT_FALSE(get(c.archive, "A.png").isValid()) << c.archive;
        const auto text = errors.str();
        EXPECT_NE(text.find(std::string("\"") + c.archive + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

TEST_F(PluginResourceLoaderTest, EntriesAbove64MegabytesAreNotRead)
{
    // Zeros deflate to almost nothing, so the archive itself stays small.
    juce::MemoryBlock huge(static_cast<size_t>(PluginResourceLoader::maximumEntrySize) + 1, true);
    // The large entry is one byte above the limit. The small one beside it shows that refusing an
    // entry does not spoil the rest of the archive.
    writeArchive("Big", {{"Huge.png", huge, 1}, {"Small.png", pngOf(2, 2, juce::Colours::white)}});
    EXPECT_FALSE(get("Big", "Huge.png").isValid());
    EXPECT_TRUE(get("Big", "Small.png").isValid());
    const auto text = errors.str();
    EXPECT_NE(text.find("\"Big\""), std::string::npos) << text;
    EXPECT_NE(text.find("larger than 64 MB"), std::string::npos) << text;
}

// Eight threads compete for an archive that this loader has not met. They only count successes;
// the assertions run on the main thread after the join.
TEST_F(PluginResourceLoaderTest, TwoThreadsAskingFirstOpenTheArchiveOnce)
{
    writeArchive("Delay", {{"PedalDelay.png", pngOf(64, 64, juce::Colours::orange)}});
    constexpr int threads = 8;
    std::atomic<int> ready{0};
    std::atomic<int> valid{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            ++ready;
            // Holds the threads back until all eight have started, as otherwise the first could
            // finish before the last is created.
            while (ready.load() < threads)
                std::this_thread::yield();
            if (get("Delay", "PedalDelay.png").isValid())
                ++valid;
        });
    for (auto& t : pool)
        t.join();
    EXPECT_EQ(valid.load(), threads);
    EXPECT_EQ(loader.getOpenedArchiveCount(), 1);
}

// Colours alternate red, blue, red, blue over the four rounds, so a picture left over from the
// round before shows up as a wrong corner pixel.
TEST_F(PluginResourceLoaderTest, ALaterLoaderNeverServesTheImagesOfAnEarlierOne)
{
    // Large blocks (above the allocator's mapping threshold) freed by one
    // loader come back at the same address for the next; JUCE's image cache
    // must not hand out the earlier picture for them.
    auto noisyPng = [](juce::Colour corner) {
        juce::Image image(juce::Image::RGB, 400, 400, true);
        // The fixed seed repeats the same noise, so only the corner pixel differs between rounds.
        // Noise hardly compresses, which keeps the PNG near 400 x 400 x 3 = 480,000 bytes.
        juce::Random random(7);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(random.nextInt()) | 0xff000000u));
        image.setPixelAt(0, 0, corner);
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out(bytes, false);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return bytes;
    };
    for (int round = 0; round < 4; ++round)
    {
        const auto colour = round % 2 == 0 ? juce::Colours::red : juce::Colours::blue;
        writeArchive("Cycle", {{"Skin.png", noisyPng(colour), 0}});
        // Local to the round, so its memory is released before the next loader is constructed. The
        // fixture's loader would keep its first picture throughout.
        PluginResourceLoader own;
        const auto image = own.getImage("Cycle", "Skin.png");
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getPixelAt(0, 0), colour) << "round " << round;
    }
}

// For a program at /prefix/bin/tests the last folder must be /prefix followed by
// installedResourcesPath, because the sibling is taken beside /prefix/bin.
TEST_F(PluginResourceLoaderTest, TheEnvironmentFolderIsSearchedFirstAndTheInstalledFolderLast)
{
    const auto folders = PluginResourceLoader::getResourceFolders();
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.getFirst(), folder);
    // The installed folder is the one beside the program's own (the test
    // program's here), wherever the program's prefix is.
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(folders.getLast(),
              program.getParentDirectory().getSiblingFile(PluginResourceLoader::installedResourcesPath));
    EXPECT_EQ(PluginResourceLoader::findArchiveFile("Commons").getParentDirectory(), folders.getLast())
        << "an archive found nowhere is looked for in the installed folder";
    writeArchive("Reverb", {{"PedalReverb.png", pngOf(4, 4, juce::Colours::purple)}});
    EXPECT_EQ(PluginResourceLoader::findArchiveFile("Reverb"), archiveFile("Reverb"));
    // A relative folder in the variable is ignored.
    setenv("PYRIX_RESOURCES_DIR", "relative/folder", 1);
    EXPECT_NE(PluginResourceLoader::getResourceFolders().getFirst().getFileName(), "folder");
}

// These calls go to the shared instance, not to the fixture's loader. It outlives the test and
// remembers archives, so both names must be new to it for these files to be read.
TEST_F(PluginResourceLoaderTest, TheStaticEntryPointsUseTheProcessWideLoader)
{
    writeArchive("Commons", {{"IconClose.png", pngOf(6, 6, juce::Colours::white)}});
    writeArchive("Screamer", {{"PedalScreamerB.png", pngOf(7, 7, juce::Colours::green)}});
    EXPECT_EQ(PluginResourceLoader::loadCommonsImage("IconClose.png").getWidth(), 6);
    EXPECT_EQ(PluginResourceLoader::loadImage("Screamer", "PedalScreamerB.png").getWidth(), 7);
    EXPECT_EQ(&PluginResourceLoader::getInstance(), &PluginResourceLoader::getInstance());
}

TEST_F(PluginResourceLoaderTest, EntriesOfTheSameBytesShareOneDecodedImage)
{
    // The amplifiers' knobs each have a film strip of their own name, and
    // most are the same picture: decoded once, a panel's knobs share it.
    const auto strip = pngOf(32, 32, juce::Colours::orange);
    // "KnobBass.png" is stored while the other strips are deflated, so sharing has to go by the
    // unpacked bytes. "KnobMids.png" has the same size but another colour and must stay separate.
    writeArchive("Amp 9", {{"KnobGain.png", strip},
                           {"KnobBass.png", strip, 0},
                           {"KnobMids.png", pngOf(32, 32, juce::Colours::blue)},
                           {"KnobTreble.png", strip}});
    const auto gain = get("Amp 9", "KnobGain.png");
    const auto bass = get("Amp 9", "KnobBass.png");
    const auto mids = get("Amp 9", "KnobMids.png");
    const auto treble = get("Amp 9", "KnobTreble.png");
    ASSERT_TRUE(gain.isValid() && bass.isValid() && mids.isValid() && treble.isValid());
    EXPECT_EQ(gain.getPixelData(), bass.getPixelData()) << "same bytes, one image";
    EXPECT_EQ(gain.getPixelData(), treble.getPixelData());
    EXPECT_NE(gain.getPixelData(), mids.getPixelData()) << "other bytes, another image";
    EXPECT_EQ(mids.getPixelAt(3, 3), juce::Colours::blue);
    EXPECT_EQ(treble.getPixelAt(3, 3), juce::Colours::orange);
}
