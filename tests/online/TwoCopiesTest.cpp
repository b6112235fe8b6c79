#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <thread>

#include "online/reports/ReportDatabase.h"
#include "online/reports/SqliteConnection.h"
#include "online/service/PrivateFile.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

// Two copies of the report code and of SQLite in one process (a host that
// loads the VST3 and the LV2 at once: each binary carries its own) share one
// database. SQLite's POSIX locks do not keep the copies apart; the handlers'
// turns do: every report of both ends in its row and the file stays sound.
TEST(TwoCopies, InOneProcessSharingOneDatabaseLoseNothingAndKeepTheFileSound)
{
    const std::string folder = PyrixTest::makeTemporaryFolder("two-copies");
    using Post = int (*)(const char*, int64_t, int);
    std::vector<void*> modules;
    std::vector<Post> posts;
    for (const char* name : {"copy-1.so", "copy-2.so"})
    {
        // Two files, so that the loader keeps two copies.
        const std::string path = folder + "/" + name;
        fs::copy_file(PYRIX_REPORT_COPY_MODULE, path);
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        modules.push_back(module);
        posts.push_back(reinterpret_cast<Post>(::dlsym(module, "pyrixReportCopyPost")));
        ASSERT_NE(posts.back(), nullptr);
    }
    ASSERT_NE(posts[0], posts[1]);

    const std::string service = folder + "/service";
    constexpr int reports = 300;
    int dropped[2] = {0, 0};
    testing::internal::CaptureStdout();
    std::thread first([&] { dropped[0] = posts[0](service.c_str(), 1000000, reports); });
    dropped[1] = posts[1](service.c_str(), 2000000, reports);
    first.join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dropped[0], 0);
    EXPECT_EQ(dropped[1], 0);
    EXPECT_EQ(out.find("Exception"), std::string::npos) << out.substr(0, 2000);

    const std::string database = service + "/.dbte";
    {
        std::string error;
        const auto key = Pyrix::online::SecretKeyFile::readOrCreate(
            Pyrix::online::ReportDatabase::keyFilePath(database), false, error);
        ASSERT_TRUE(key) << error;
        Pyrix::online::SqliteConnection connection;
        connection.open(database, *key, 5000);
        auto check = connection.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
    }
    std::set<int64_t> stored;
    for (const auto& row : PyrixTest::readAllRows(database))
    {
        EXPECT_EQ(row.mEntryState, 2);
        EXPECT_EQ(row.mTotalNumSamples, 512u);
        EXPECT_TRUE(stored.insert(row.mInitialTstamp).second) << "twice: " << row.mInitialTstamp;
    }
    std::set<int64_t> expected;
    for (int64_t base : {1000000, 2000000})
        for (int i = 0; i < reports; ++i)
            expected.insert(base + i);
    EXPECT_EQ(stored, expected);
    // The modules stay loaded: their handlers' threads are joined, but JUCE
    // keeps objects of its own until the process ends.
}
