/*
 * Checks the product metadata that a plug-in descriptor hands out: version numbers and texts,
 * names, the bundle identifier and the folder for banks. The tests set properties through the
 * setters and read back the values derived from them, converting each String with text() so that
 * failures print readable text. Derived values follow the latest setter call, so the order of set
 * and read matters. The default banks folder differs: it is shared between descriptors and fixed
 * at first use, so the second test class depends on who asks first.
 */
#include "framework/ApplicationDescriptor.h"
#include "framework/AudioApplicationDescriptor.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Pyrix;

namespace
{
std::string text(const String& s)
{
    return s.toStdString();
}
}

TEST(ApplicationDescriptorTest, NewDescriptorDefaults)
{
    for (std::int32_t wide : {0, 1})
    {
        const ApplicationDescriptor d(wide);
        EXPECT_EQ(d.getPluginCode(), 0);
        // 100 reads as 0.1.0 in both formats: as four single digits it is 0-1-0-0, and as three
        // pairs it is 00-01-00.
        EXPECT_EQ(d.getVersionNumber(), 100);
        EXPECT_EQ(d.getParameterCount(), 0);
        EXPECT_EQ(text(d.getVersionString(0)), "0.1.0");
        EXPECT_EQ(text(d.getVersionString(1)), "0.1.0.0");
        EXPECT_EQ(text(d.getBuild()), "0");
        // The version text is stored apart from the version number, so it does not follow the
        // 0.1.0 above.
        EXPECT_EQ(text(d.getVersionText()), "0.0.0");
        EXPECT_EQ(text(d.getFullName()), text(d.getName()) + " v0.1.0");
        EXPECT_EQ(text(d.getDisplayName()), text(d.getName()));
        EXPECT_TRUE(d.getExtraText().isEmpty());
        EXPECT_EQ(d.isWideVersionFormat(), wide != 0);
    }
}

TEST(ApplicationDescriptorTest, VersionFormats)
{
    struct Case
    {
        std::int32_t wide;
        const char* dotted;
        std::int32_t number;
        const char* three;
        const char* four;
    };
    const Case cases[] = {
        {0, "2.0.3", 2030, "2.0.3", "2.0.3.0"},
        {0, "1.2.3.4", 1234, "1.2.3", "1.2.3.4"},
        {0, "1.2.3.4.5", 1234, "1.2.3", "1.2.3.4"},
        {0, "..1..2..", 1200, "1.2.0", "1.2.0.0"},
        {0, "x.2", 200, "0.2.0", "0.2.0.0"},
        {1, "1.2.3", 10203, "1.2.3", "1.2.3.0"},
        {1, "1.2.3.4", 10207, "1.2.7", "1.2.7.0"},
        {1, "12.34.56", 123456, "12.34.56", "12.34.56.0"},
        {1, "", 0, "0.0.0", "0.0.0.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dotted);
        ApplicationDescriptor d(c.wide);
        d.setName(String("Sonavel"));
        d.setVersion(String(c.dotted));
        EXPECT_EQ(d.getVersionNumber(), c.number);
        EXPECT_EQ(text(d.getVersionString(0)), c.three);
        EXPECT_EQ(text(d.getVersionString(1)), c.four);
        EXPECT_EQ(text(d.getFullName()), std::string("Sonavel v") + c.three + " x86_64");
    }
}

TEST(ApplicationDescriptorTest, BundleIdAndNames)
{
    ApplicationDescriptor d(0);
    d.setVendor(String("VDK Tone Works"));
    d.setName(String("Sonavel Corvane XQ"));
    EXPECT_EQ(text(d.getBundleId()), "com.vdktoneworks.sonavelcorvanexq");
    d.setVendor(String("Other Vendor"));
    // The identifier is lower case without spaces, and it follows a later vendor change instead of
    // keeping the first result.
    EXPECT_EQ(text(d.getBundleId()), "com.othervendor.sonavelcorvanexq");

    EXPECT_EQ(text(d.getDisplayName()), "Sonavel Corvane XQ");
    d.setDisplayName(String("Corvane"));
    EXPECT_EQ(text(d.getDisplayName()), "Corvane");

    d.setPluginCode(0x56445851);
    ApplicationDescriptor same(1);
    same.setName(String("Sonavel Corvane XQ"));
    same.setPluginCode(0x56445851);
    // The two descriptors differ in vendor, display name and version format, yet compare equal
    // because name and plug-in code match.
    EXPECT_TRUE(d.equals(same));
    same.setPluginCode(1);
    EXPECT_FALSE(d.equals(same));

    d.setParameterCount(92);
    d.setDescription(String("Amp suite"));
    d.setWebAddress(String("https://example.org"));
    d.setMailAddress(String("a@example.org"));
    d.setExtraText(String("extra"));
    d.setBuild(String("17"));
    d.setVersionText(String("2.0.3 beta"));
    EXPECT_EQ(d.getParameterCount(), 92);
    EXPECT_EQ(text(d.getDescription()), "Amp suite");
    EXPECT_EQ(text(d.getWebAddress()), "https://example.org");
    EXPECT_EQ(text(d.getMailAddress()), "a@example.org");
    EXPECT_EQ(text(d.getExtraText()), "extra");
    EXPECT_EQ(text(d.getBuild()), "17");
    EXPECT_EQ(text(d.getVersionText()), "2.0.3 beta");
}

TEST(AudioApplicationDescriptorTest, SettingsAndBanksFolder)
{
    AudioApplicationDescriptor d(0);
    EXPECT_EQ(d.getSettingA(), 2);
    EXPECT_EQ(d.getSettingB(), 2);
    EXPECT_FALSE(d.getSettingFlag());
    EXPECT_EQ(text(d.getDataFileExtension()), "json");
    d.setSettingA(5);
    d.setSettingB(6);
    d.setSettingFlag(true);
    d.setDataFileExtension(String("bank"));
    EXPECT_EQ(d.getSettingA(), 5);
    EXPECT_EQ(d.getSettingB(), 6);
    EXPECT_TRUE(d.getSettingFlag());
    EXPECT_EQ(text(d.getDataFileExtension()), "bank");

    d.setVendor(String("VDK"));
    d.setName(String("Sonavel"));
    // A folder that does not exist is not used: the default stands in.
    const std::string missing = PyrixTest::makeTemporaryFolder("descriptor") + "/missing";
    d.setBanksFolder(File(String(missing.c_str())));
    const File& fallback = d.getBanksFolder();
    // The default path is built from the vendor and the name below the documents folder.
    const File expected(String("${documents}/VDK/Sonavel/Banks"));
    EXPECT_TRUE(fallback == expected) << text(fallback.getPath());

    // The default is made once, from the first descriptor that needs it.
    AudioApplicationDescriptor other(0);
    other.setVendor(String("Someone"));
    other.setName(String("Else"));
    // The vendor and name set on this descriptor have no effect on its folder. For the same reason
    // the expectation above holds only if nothing earlier in the process has asked for the
    // default.
    EXPECT_TRUE(other.getBanksFolder() == expected);

    const std::string existing = PyrixTest::makeTemporaryFolder("banks");
    // An existing folder takes precedence even after the default has been handed out.
    d.setBanksFolder(File(String(existing.c_str())));
    EXPECT_TRUE(d.getBanksFolder() == File(String(existing.c_str())));
}
