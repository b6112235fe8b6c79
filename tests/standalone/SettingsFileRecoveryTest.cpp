// A damaged settings file never stops the program and is never lost: it is
// kept aside, the program starts with defaults, and standard error says so.
#include "standalone/SettingsFileRecovery.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Keeps the program's own options and replaces only the folder, so these tests exercise the real
// format and file name without touching the settings in the user's config folder.
juce::PropertiesFile::Options optionsIn(const std::string& folder)
{
    juce::PropertiesFile::Options options = StandalonePluginWrapper::settingsFileOptions();
    options.folderName = juce::String(PyrixTest::makeTemporaryFolder(folder));
    return options;
}

// FILTERSTATE is a placeholder for the state under test. The other two values are there to show
// that recovery leaves unrelated settings alone.
const char* const soundSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="40"/>
  <VALUE name="filterState" val="FILTERSTATE"/>
</PROPERTIES>
)";

// The text goes into the XML attribute unescaped, so a state passed here must not contain quotes,
// ampersands or angle brackets, or the whole file would stop parsing and a different recovery path
// would be tested.
juce::String settingsWithState(const juce::String& filterState)
{
    return juce::String(soundSettings).replace("FILTERSTATE", filterState);
}
}

TEST(SettingsFileRecovery, TheFileLivesInTheUsersConfigFolderNamedAfterTheProgram)
{
    // Only the path is computed here; nothing is created or written, so it can look at the real
    // location.
    const juce::File file = StandalonePluginWrapper::settingsFileOptions().getDefaultFile();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(file.getFullPathName(), juce::String(config) + "/VDK Sonavel - Corvane/VDK Sonavel - Corvane.settings");
    const auto options = StandalonePluginWrapper::settingsFileOptions();
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ(options.millisecondsBeforeSaving, 3000);
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
}

TEST(SettingsFileRecovery, AFileThatIsNoSettingsFileIsMovedAsideAndTheProgramStartsWithDefaults)
{
    struct Case
    {
        const char* name;
        const char* content;
    };
    // The three contents fail at different depths: the first is not XML at all, the second parses
    // but has the wrong root element, and the third breaks off inside an attribute.
    for (const Case& c : {Case{"not XML", "this is not a settings file\n"},
                          Case{"another root element",
                               "<?xml version=\"1.0\"?>\n<SETTINGS><VALUE name=\"windowX\" val=\"3\"/></SETTINGS>\n"},
                          Case{"cut off", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"windowX\" va"}})
    {
        SCOPED_TRACE(c.name);
        const auto options = optionsIn("not_xml");
        const juce::File file = options.getDefaultFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(c.content, false, false, "\n"));

        // The constructor reads the file, so the damaged content has to be on disk before this
        // line.
        juce::PropertiesFile settings(options);
        const juce::String report = SettingsFileRecovery::recoverIfDamaged(settings);
        EXPECT_TRUE(report.contains(file.getFullPathName())) << report;
        const juce::File aside = file.getSiblingFile(file.getFileName() + ".damaged");
        EXPECT_TRUE(report.contains(aside.getFullPathName())) << report;
        EXPECT_EQ(aside.loadFileAsString(), juce::String(c.content));
        // An unreadable file is moved, not copied: the original name must be free afterwards, and
        // the object in memory must be empty yet valid so that it can still be saved.
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(settings.getAllProperties().getAllKeys().isEmpty());
        EXPECT_TRUE(settings.isValidFile());

        // The next save writes a sound file in its place, the damaged one
        // stays aside.
        settings.setValue("windowX", 12);
        ASSERT_TRUE(settings.save());
        // A fresh object reads from disk, which proves that the value was written and not just
        // held in memory.
        EXPECT_EQ(juce::PropertiesFile(options).getIntValue("windowX"), 12);
        EXPECT_EQ(aside.loadFileAsString(), juce::String(c.content));
    }
}

TEST(SettingsFileRecovery, ADamagedFilterStateIsRemovedAfterTheFileIsCopiedAsideAndTheOtherSettingsStay)
{
    // Each text fails in its own way: no dot, a negative count, a huge count, too few characters,
    // and bytes that are no state. Five bytes are 40 bits and need seven characters of 6 bits, so
    // "5.hallo" is two short, while "5.AAAAAAA" has the right length and fails only on its
    // content.
    for (const char* state : {"no dot", "-1.", "4000000000.AAAA", "5.hallo", "5.AAAAAAA"})
    {
        SCOPED_TRACE(state);
        const auto options = optionsIn("bad_state");
        const juce::File file = options.getDefaultFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        const juce::String original = settingsWithState(state);
        ASSERT_TRUE(file.replaceWithText(original, false, false, "\n"));

        juce::PropertiesFile settings(options);
        // The XML itself is sound here; the damage sits in one value, so the file must not be
        // thrown away as a whole.
        ASSERT_TRUE(settings.isValidFile());
        const juce::String report = SettingsFileRecovery::recoverIfDamaged(settings);
        EXPECT_TRUE(report.contains("damaged")) << report;
        // The copy must still hold the damaged state, so it has to be made before the key is
        // removed and the file saved.
        EXPECT_EQ(file.getSiblingFile(file.getFileName() + ".damaged").loadFileAsString(), original);
        EXPECT_FALSE(settings.containsKey("filterState"));
        EXPECT_EQ(settings.getValue("shouldMuteInput"), "0");
        EXPECT_EQ(settings.getIntValue("windowX"), 40);
        // And so on disk.
        juce::PropertiesFile reread(options);
        // The test never calls save(), so the removal can only be on disk if the recovery saved
        // it.
        EXPECT_FALSE(reread.containsKey("filterState"));
        EXPECT_EQ(reread.getIntValue("windowX"), 40);
    }
}

TEST(SettingsFileRecovery, ASoundFileIsLeftAsItIsAndAnEarlierDamagedCopyIsNotOverwritten)
{
    // Eight bytes are the seven characters of the JSON text plus its terminating zero. The second
    // state, "0.", stands for no bytes and counts as sound too.
    juce::MemoryBlock state("{\"a\":1}", 8);
    for (const juce::String& filterState : {state.toBase64Encoding(), juce::String("0.")})
    {
        SCOPED_TRACE(filterState);
        const auto options = optionsIn("sound");
        const juce::File file = options.getDefaultFile();
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(settingsWithState(filterState), false, false, "\n"));
        juce::PropertiesFile settings(options);
        // An empty report is the sign that nothing was damaged; the value must be unchanged and no
        // copy may appear.
        EXPECT_TRUE(SettingsFileRecovery::recoverIfDamaged(settings).isEmpty());
        EXPECT_EQ(settings.getValue("filterState"), filterState);
        EXPECT_FALSE(file.getSiblingFile(file.getFileName() + ".damaged").exists());
    }

    const auto options = optionsIn("twice");
    const juce::File file = options.getDefaultFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // Occupies the first name a damaged file would be given, so the recovery below has to choose
    // another one.
    const juce::File first = file.getSiblingFile(file.getFileName() + ".damaged");
    ASSERT_TRUE(first.replaceWithText("first damaged file", false, false, "\n"));
    ASSERT_TRUE(file.replaceWithText("second damaged file", false, false, "\n"));
    juce::PropertiesFile settings(options);
    SettingsFileRecovery::recoverIfDamaged(settings);
    EXPECT_EQ(first.loadFileAsString(), "first damaged file");
    // Asked after the recovery, this only shows that the occupied name is not offered again. Where
    // the second file went is found by its content in the loop below, so the test does not depend
    // on how further names are formed.
    const juce::File second = SettingsFileRecovery::keptAsideFileFor(file);
    EXPECT_NE(second, first);
    bool found = false;
    for (const auto& entry : juce::RangedDirectoryIterator(file.getParentDirectory(), false, "*.damaged*"))
        found = found || entry.getFile().loadFileAsString() == "second damaged file";
    EXPECT_TRUE(found);
}

TEST(SettingsFileRecovery, SavingReplacesTheFileThroughATemporarySiblingAndARename)
{
    // JUCE writes the XML into a temporary sibling, flushes it (fsync) and
    // renames it over the file: the file's inode changes, and an open
    // reader of the old one still sees the complete old content.
    const auto options = optionsIn("rename");
    const juce::File file = options.getDefaultFile();
    juce::PropertiesFile settings(options);
    settings.setValue("windowX", 1);
    ASSERT_TRUE(settings.save());
    const juce::String before = file.loadFileAsString();
    // Opened before the second save on purpose: writing in place would change what this reader
    // sees, whereas a rename leaves it on the old inode.
    juce::FileInputStream reader(file);
    ASSERT_TRUE(reader.openedOk());
    settings.setValue("windowX", 2);
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(reader.readEntireStreamAsString(), before);
    EXPECT_EQ(juce::PropertiesFile(options).getIntValue("windowX"), 2);
    int others = 0;
    // Looks at this folder only, not below it; any entry besides the settings file counts as a
    // leftover.
    for (const auto& entry : juce::RangedDirectoryIterator(file.getParentDirectory(), false))
        others += entry.getFile() != file ? 1 : 0;
    EXPECT_EQ(others, 0) << "a temporary file was left behind";
}
