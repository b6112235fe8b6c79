/*
 * Checks when a processor touches the disk and the online service: construction alone must do
 * neither, beyond installing the banks, while prepared processors share a connection with
 * consecutive instance ids. The account source is one object for the whole process, so the
 * listeners and sign-in state left by one test are seen by the next, and the zero-listener check
 * holds only before another test has prepared a processor. The read-only home case runs in a child
 * process instead.
 */
#include "app/PluginProperties.h"
#include "app/ProductAccountSource.h"
#include "app/SharvoPluginImpl.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "online/service/SharvoServiceUrl.h"
#include "support/AppTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
class OnlineLinkTest : public ::testing::Test
{
protected:
    // Lives from before the test body until after its locals are gone, so processors are built and
    // destroyed while JUCE is initialised.
    juce::ScopedJuceInitialiser_GUI juce;
};

// The entries below root, leaving out the banks folder and the folders
// above it, which every construction fills with the factory banks.
std::set<std::string> treeOf(const std::string& root)
{
    const std::string banks = banksFolderPath().getPath().toStdString();
    std::set<std::string> entries;
    std::error_code error;
    // With the error code overloads a missing root gives an empty set and a failed step ends the
    // walk, where the plain overloads would throw.
    for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error))
    {
        const std::string path = it->path().string();
        // Drops the banks folder and its ancestors by whole path components: for banks at
        // /h/Documents/X, /h/Documents is dropped because a slash follows it, but a sibling /h/Doc
        // is kept because the next character is "u".
        if (banks.rfind(path, 0) != 0 || (banks.size() > path.size() && banks[path.size()] != '/'))
            if (path.rfind(banks + "/", 0) != 0)
                entries.insert(path);
    }
    return entries;
}
}

// First in this process: nothing of the online service exists yet.
TEST_F(OnlineLinkTest, ConstructionTouchesNeitherTheNetworkNorTheDisk)
{
    const auto before = treeOf(PyrixTest::temporaryHome());
    auto& account = ProductAccountSource::getInstance();
    {
        VDKSonavelXQAudioApplication processor;
        // The automatic login (the only road to the network) registers with
        // the account source when it is made: it has not been made.
        EXPECT_EQ(account.getNumListeners(), 0);
        EXPECT_FALSE(processor.getReporter().isAttached());
        EXPECT_FALSE(processor.getServiceManager().isConnected());
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        // Runs without prepareToPlay, so an unprepared instance that is asked for audio must leave
        // the home alone too.
        processor.processBlock(buffer, midi);
        EXPECT_EQ(treeOf(PyrixTest::temporaryHome()), before) << "construction wrote into the home folder";
    }
    // Compared again after the destructor, which catches files written during teardown.
    EXPECT_EQ(treeOf(PyrixTest::temporaryHome()), before);
}

TEST_F(OnlineLinkTest, PreparedProcessorsJoinOneHandlerWithConsecutiveNumbers)
{
    auto first = AppTest::makeProcessor(2, 2);
    // The second processor is made only once the first is connected, which fixes the order in
    // which the ids are handed out.
    ASSERT_TRUE(first->waitForServiceConnection(20000));
    auto second = AppTest::makeProcessor(2, 2);
    ASSERT_TRUE(second->waitForServiceConnection(20000));
    EXPECT_TRUE(first->getReporter().isAttached());
    const auto a = first->getReporter().getInstanceId();
    const auto b = second->getReporter().getInstanceId();
    EXPECT_GE(a, 100u);
    // Only the first id is bounded: with 1000000 the second would be 1000001 and still pass.
    EXPECT_LE(a, 1000000u);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(ProductAccountSource::getInstance().getNumListeners(), 1) << "one automatic login per process";
    EXPECT_EQ(first->getServiceManager().getApiClient().productVersion, "2.0.1");
}

TEST_F(OnlineLinkTest, TheServiceConfigurationOfTheProduct)
{
    VDKSonavelXQAudioApplication processor;
    SharvoPluginImpl plugin(processor);
    const auto client = plugin.createApiClient();
    EXPECT_EQ(client.productKey, "sonavel_corvane");
    EXPECT_EQ(client.productName, "VDK Sonavel - Corvane");
    EXPECT_EQ(client.productVersion, "2.0.1");
    EXPECT_EQ(client.presetApiVersion, "2.0.1");
    const std::string folder = SharvoPluginImpl::getServiceFolder().getFullPathName().toStdString();
    // A search anchored at position 0 returns 0 only when the folder path starts with the
    // temporary home.
    EXPECT_EQ(folder.rfind(PyrixTest::temporaryHome(), 0), 0u);
    EXPECT_EQ(client.tokenCacheFile.getFullPathName().toStdString(), folder + "/.te");
    EXPECT_EQ(client.reportDatabaseFile.getFullPathName().toStdString(), folder + "/.dbte");
    EXPECT_EQ(client.imageCacheFolder.getFullPathName().toStdString(), folder + "/img_cache");
    EXPECT_TRUE(client.systemInformation.contains("||"));
    // No address is built in: without the override file nothing goes out.
    EXPECT_FALSE(client.hasServiceAddress());
    // Creating the client names the cache folder but must not create it.
    EXPECT_FALSE(SharvoPluginImpl::getServiceFolder().getChildFile("img_cache").exists());
}

TEST_F(OnlineLinkTest, TheAccountEmailReachesTheReports)
{
    auto& account = ProductAccountSource::getInstance();
    ProductAccountSource::Email email;
    account.copyEmail(email);
    EXPECT_TRUE(email.empty());
    account.signIn("player@example.org", "token");
    account.copyEmail(email);
    EXPECT_EQ(email.toString(), "player@example.org");
    EXPECT_EQ(account.getAccountEmail(), "player@example.org");
    account.signOut();
    // The same object still holds the address, so this also shows that copying overwrites an old
    // value with an empty one.
    account.copyEmail(email);
    EXPECT_TRUE(email.empty());
    EXPECT_FALSE(account.refreshAccountToken().isEmpty());
}

TEST(ReadOnlyHome, AProcessorIsBuiltWithAHomeThatCannotBeWritten)
{
    // /proc refuses new files even to root.
    const std::string home = "/proc/self/no-home";
    // The variables are set for the child alone, so this process keeps its own home; the quotes
    // keep a program path with spaces in one piece.
    const std::string command = "env HOME=" + home + " XDG_CONFIG_HOME=" + home + "/.config XDG_DATA_HOME=" + home +
                                "/.local/share XDG_DOCUMENTS_DIR=" + home + "/Documents TMPDIR=" + home + " '" +
                                PYRIX_CONSTRUCT_PROCESSOR + "' > /dev/null";
    // A crash or a failure exit of the child gives a nonzero status.
    EXPECT_EQ(std::system(command.c_str()), 0);
}
