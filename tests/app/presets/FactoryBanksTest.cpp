/*
 * Runs the factory bank installation against real folders and compares the resulting bytes with
 * the built-in texts. Each test gets its own fresh folder, puts it in some starting state
 * (missing, partly filled, blocked by a file, hit by several threads), installs, then looks at the
 * file names and contents. The rule under test is that an existing file is left alone and a
 * missing one is written. The last test goes through the lock object, which must try again on each
 * call.
 */
#include "app/presets/FactoryBankTexts.h"
#include "app/presets/FactoryBanks.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

using PresetTest::readFile;
using PresetTest::writeFile;
using Pyrix::File;
using Pyrix::String;

namespace
{
// Returns the sorted entry names, because readdir promises no order. A folder that can't be opened
// gives an empty list, and hidden or temporary files are listed too, so a leftover shows up in a
// comparison.
std::vector<std::string> entriesOf(const File& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.getPath().toStdString().c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Kept in sorted order, since it is compared directly with the result of entriesOf.
const std::vector<std::string> installedNames = {"Corvane.bank", "Derrowin.bank", "Vardeck.bank"};

void expectInstalledTexts(const File& folder)
{
    EXPECT_EQ(kArtistBankJson, readFile(folder.resolveChild("Corvane.bank")));
    EXPECT_EQ(kMakerBankJson, readFile(folder.resolveChild("Vardeck.bank")));
    EXPECT_EQ(kGuestBankOneJson, readFile(folder.resolveChild("Derrowin.bank")));
}
}

TEST(FactoryBanks, InstallIntoAnEmptyDocumentsFolderCreatesTheFoldersAndTheThreeFiles)
{
    const File documents = PresetTest::freshFolder("install-fresh");
    // None of the four folder levels exists yet, so the installation has to create the parents as
    // well.
    const File banks = documents.resolveChild("VDK/Sonavel/Corvane/Banks");
    ASSERT_TRUE(FactoryBanks::installInto(banks));
    EXPECT_EQ(installedNames, entriesOf(banks)); // no second guest bank, no temporary file
    expectInstalledTexts(banks);
}

TEST(FactoryBanks, NeverRewritesAFileThatExistsAndRewritesOneThatIsMissing)
{
    const File banks = PresetTest::freshFolder("install-existing");
    writeFile(banks.resolveChild("Corvane.bank"), "my own edits");
    ASSERT_TRUE(FactoryBanks::installInto(banks));
    EXPECT_EQ("my own edits", readFile(banks.resolveChild("Corvane.bank")));
    EXPECT_EQ(kMakerBankJson, readFile(banks.resolveChild("Vardeck.bank")));

    ASSERT_TRUE(banks.resolveChild("Vardeck.bank").remove().ok);
    // An empty file still counts as existing. readFile also gives "" for a missing file, so it is
    // the name list at the end of the test that proves the file is still there.
    writeFile(banks.resolveChild("Derrowin.bank"), "");
    ASSERT_TRUE(FactoryBanks::installInto(banks));
    EXPECT_EQ(kMakerBankJson, readFile(banks.resolveChild("Vardeck.bank")));
    EXPECT_EQ("", readFile(banks.resolveChild("Derrowin.bank")));
    EXPECT_EQ("my own edits", readFile(banks.resolveChild("Corvane.bank")));
    EXPECT_EQ(installedNames, entriesOf(banks));
}

TEST(FactoryBanks, WriteFileIfMissingLeavesAnExistingFileByteForByte)
{
    const File folder = PresetTest::freshFolder("write-if-missing");
    const File file = folder.resolveChild("x.bank");
    // The length 9 (3 + 1 + 5) is given because the plain literal would end at the zero byte and
    // store just "old".
    writeFile(file, std::string("old\0bytes", 9));
    // The result is true although nothing is written: success means that the file is there
    // afterwards.
    EXPECT_TRUE(FactoryBanks::writeFileIfMissing(file, String("new")));
    EXPECT_EQ(std::string("old\0bytes", 9), readFile(file));
    const File fresh = folder.resolveChild("y.bank");
    EXPECT_TRUE(FactoryBanks::writeFileIfMissing(fresh, String("new")));
    EXPECT_EQ("new", readFile(fresh));
}

TEST(FactoryBanks, AFolderThatCannotBeCreatedGetsNoFile)
{
    const File root = PresetTest::freshFolder("install-blocked");
    // A plain file occupies the first component of the path, so no folder can be made below it.
    writeFile(root.resolveChild("VDK"), "a file where a folder should be");
    const File banks = root.resolveChild("VDK/Sonavel/Corvane/Banks");
    EXPECT_FALSE(FactoryBanks::installInto(banks));
    EXPECT_FALSE(banks.exists());
    EXPECT_FALSE(FactoryBanks::writeFileIfMissing(banks.resolveChild("Corvane.bank"), String("x")));
    EXPECT_EQ(std::vector<std::string>{"VDK"}, entriesOf(root));
}

TEST(FactoryBanks, ConcurrentInstallationsWriteEachFileWholeAndOnce)
{
    // The Banks folder is missing, so the threads compete to create the folder as well as the
    // files.
    const File banks = PresetTest::freshFolder("install-concurrent").resolveChild("Banks");
    std::vector<std::thread> threads;
    // One char per thread, sized before the threads start. Elements of a vector<bool> share bytes,
    // so writing them from several threads would be a data race.
    std::vector<char> results(8, 0);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = FactoryBanks::installInto(banks) ? 1 : 0; });
    // The joins must come before the results and the folder are read.
    for (auto& thread : threads)
        thread.join();
    for (char result : results)
        EXPECT_EQ(1, result);
    EXPECT_EQ(installedNames, entriesOf(banks));
    expectInstalledTexts(banks);
}

TEST(FactoryBanks, TheLockInstallsOnEveryCallAndRetriesAfterAFailure)
{
    const File root = PresetTest::freshFolder("install-lock");
    writeFile(root.resolveChild("Blocked"), "file");
    // The same lock object is used throughout, so a remembered failure or a remembered success
    // would make one of the later calls fail its check.
    FactoryBankInstallLock lock(root.resolveChild("Blocked/Banks"));
    EXPECT_FALSE(lock.installFactoryBanks());

    ASSERT_TRUE(root.resolveChild("Blocked").remove().ok);
    EXPECT_TRUE(lock.installFactoryBanks());
    expectInstalledTexts(lock.getFolder());

    // A later processor of the same process writes a deleted file again.
    ASSERT_TRUE(lock.getFolder().resolveChild("Vardeck.bank").remove().ok);
    EXPECT_TRUE(lock.installFactoryBanks());
    expectInstalledTexts(lock.getFolder());
}
