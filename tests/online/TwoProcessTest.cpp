/*
 * Runs two child processes against one database folder and one fake service, then accounts for
 * each report they made. The server callback collects the timestamps that were uploaded, and the
 * database is read once both children have ended. The two collections together must equal the full
 * set of expected timestamps.
 */
#include <gtest/gtest.h>

#include <set>
#include <spawn.h>
#include <sys/wait.h>

#include "support/FakeServiceServer.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

extern char** environ;

using PyrixTest::FakeServiceServer;

// Two processes with a handler each share one report database and upload to
// one service: every report becomes exactly one row, and every row is either
// uploaded once or still in the database, never lost and never sent twice.
TEST(TwoProcesses, SharingOneDatabaseLoseAndDuplicateNothing)
{
    // Declared before the server because its callback uses both objects, on another thread, for as
    // long as the server lives. A multiset keeps repeated timestamps, so a report sent twice stays
    // visible.
    std::mutex mutex;
    std::multiset<int64_t> uploaded;
    FakeServiceServer server([&](const FakeServiceServer::Request& request) {
        FakeServiceServer::Response response;
        if (request.path == "/v1/login_v2")
        {
            response.status = 201;
            response.headers = {{"authorization", "Bearer " + PyrixTest::makeJwt("user", 3600)}};
            response.body = "{\"username\":\"Me\"}";
            return response;
        }
        response.status = 201;
        const juce::var body = juce::JSON::parse(juce::String(request.body));
        if (body.isArray())
        {
            const std::lock_guard<std::mutex> lock(mutex);
            for (const auto& item : *body.getArray())
                uploaded.insert(static_cast<juce::int64>(item["initial_tstamp"]));
        }
        return response;
    });

    const std::string folder = PyrixTest::makeTemporaryFolder("two-processes") + "/service";
    const int reports = 400;
    std::vector<pid_t> children;
    // Both children are started before either is waited for, so that they can work on the database
    // at the same time.
    for (int index = 1; index <= 2; ++index)
    {
        const std::string indexText = std::to_string(index);
        const std::string reportsText = std::to_string(reports);
        std::vector<std::string> args = {PYRIX_REPORT_PROCESS, folder,  server.baseAddress(), indexText,
                                         reportsText,          "me@x.y"};
        // These pointers lead into the strings of args, so args must be complete by now and
        // outlive the spawn call. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns the error number itself, with 0 for success.
        ASSERT_EQ(::posix_spawn(&pid, PYRIX_REPORT_PROCESS, nullptr, nullptr, argv.data(), environ), 0);
        children.push_back(pid);
    }
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit code is meaningful only after a normal exit, so a child killed by a signal
        // stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const auto rows = PyrixTest::readAllRows(folder + "/.dbte");
    std::multiset<int64_t> stored;
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.mEntryState, 2);
        EXPECT_EQ(row.mTotalNumSamples, 512u);
        stored.insert(row.mInitialTstamp);
    }
    // The server's thread wrote these: read them under its lock.
    std::multiset<int64_t> sent;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        sent = uploaded;
    }
    std::multiset<int64_t> all = sent;
    all.insert(stored.begin(), stored.end());
    // Without at least one upload the remaining checks could pass on stored rows alone.
    EXPECT_GT(sent.size(), 0u);
    // Needed together with the set comparison below: one report lost and another sent twice would
    // still total 800, but leave only 799 distinct timestamps.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(2 * reports));
    std::set<int64_t> expected;
    // Each child has its own range, 1000000000 to 1000000399 and 2000000000 to 2000000399, so
    // their timestamps cannot collide.
    for (int64_t index = 1; index <= 2; ++index)
        for (int i = 0; i < reports; ++i)
            expected.insert(index * 1000000000LL + i);
    EXPECT_EQ(std::set<int64_t>(all.begin(), all.end()), expected);
}
