/*
 * Runs the upload worker of a handler against a fake service inside the test process. Rows are
 * stored before the handler starts, the test then moves the handler's clock, and the worker sends
 * closed rows of the logged-in user and deletes them once the service has accepted them. Requests
 * are counted on the server and rows in the database, since a request can arrive without any row
 * being deleted. The tests cover the interval and size of batches, the cases without upload,
 * rejected and stalled requests, a full report queue and a second uploader holding the file lock.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "online/reports/FileLock.h"
#include "online/reports/ReportDatabase.h"
#include "online/reports/ReportQueries.h"
#include "online/reports/ReportTable.h"
#include "online/service/PrivateFile.h"
#include "support/FakeServiceServer.h"
#include "support/HandlerFixture.h"

using namespace Pyrix::online;
using PyrixTest::FakeServiceServer;

namespace
{
// A fake service: logins succeed; uploads answer uploadStatus and their
// items are collected by "initial_tstamp".
struct Service
{
    // Atomic because the test changes the values while the server may be answering a request.
    std::atomic<int> uploadStatus{201};
    // A value above 0 delays uploads but not logins. Such uploads are not collected either, as the
    // worker is meant to give up on them.
    std::atomic<int> stallMs{0};
    // Guards uploaded and batchSizes, which are filled while requests are answered and read by the
    // test.
    std::mutex mutex;
    // A multiset keeps repeated stamps, so a row sent twice can be noticed.
    std::multiset<int64_t> uploaded;
    std::vector<int> batchSizes;
    // Declared last, so it starts after the fields its callback uses and is destroyed before them.
    FakeServiceServer server{[this](const FakeServiceServer::Request& r) { return answer(r); }};

    FakeServiceServer::Response answer(const FakeServiceServer::Request& request)
    {
        FakeServiceServer::Response response;
        // Logins are answered before the upload settings are looked at, so a test can set a
        // failing or stalled upload and still have a user logged in.
        if (request.path == "/v1/login_v2")
        {
            response.status = 201;
            response.headers = {{"authorization", "Bearer " + PyrixTest::makeJwt("user-1", 3600)}};
            response.body = "{\"username\":\"Me\"}";
            return response;
        }
        response.stallMs = stallMs.load();
        response.status = uploadStatus.load();
        const juce::var body = juce::JSON::parse(juce::String(request.body));
        if (response.status == 201 && response.stallMs == 0 && body.isArray())
        {
            const std::lock_guard<std::mutex> lock(mutex);
            batchSizes.push_back(body.size());
            for (const auto& item : *body.getArray())
                uploaded.insert(static_cast<juce::int64>(item["initial_tstamp"]));
        }
        return response;
    }
    // Counts requests that arrived, including rejected and stalled ones.
    int uploads() { return server.numRequests("/v1/usage_reports"); }
};

// Opens the database for itself and closes it on return. The stamps count up from firstStamp, so
// the tests can recognise each row by its stamp.
void storeRows(const std::string& path, const std::string& user, int32_t state, int count, int64_t firstStamp)
{
    ReportDatabase database(path);
    for (int i = 0; i < count; ++i)
    {
        ReportEntry entry(PyrixTest::makeReport(user, 48000, 480, 9, firstStamp + i));
        entry.mEntryState = state;
        ReportTable::insert(database.connection(), entry);
    }
}

int closedRows(const std::string& path, const std::string& user)
{
    int n = 0;
    for (const auto& row : PyrixTest::readAllRows(path))
        n += row.mUserEmail == user && row.mEntryState == 2 ? 1 : 0;
    return n;
}

// Real time for the worker to react to the clock just set. It is used where nothing further should
// happen, which cannot be awaited.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}
}

TEST(ReportUploadWorker, SendsBatchesOf50AtMostEvery360SecondsAndDeletesExactlyTheSentRows)
{
    Service service;
    PyrixTest::HandlerFixture f("upload-batches", service.server.baseAddress());
    storeRows(f.databasePath(), "me@x.y", 2, 100, 1000);
    storeRows(f.databasePath(), "other@x.y", 2, 20, 5000);
    storeRows(f.databasePath(), "me@x.y", 1, 15, 6000);
    f.start();
    ASSERT_EQ(AutoLoginManager::getLoginEmail(), "me@x.y");

    f.setSeconds(359);
    settle();
    EXPECT_EQ(service.uploads(), 0);

    f.setSeconds(360);
    // The request is counted before its rows are deleted, so both are awaited; the count alone
    // would let the checks below run too early.
    ASSERT_TRUE(PyrixTest::waitFor(
        [&] { return service.uploads() == 1 && closedRows(f.databasePath(), "me@x.y") == 50; }, 5000));
    {
        const std::lock_guard<std::mutex> lock(service.mutex);
        EXPECT_EQ(service.batchSizes, std::vector<int>{50});
        std::set<int64_t> left;
        for (const auto& row : PyrixTest::readAllRows(f.databasePath()))
            if (row.mUserEmail == "me@x.y" && row.mEntryState == 2)
                left.insert(row.mInitialTstamp);
        for (int64_t stamp : service.uploaded)
            EXPECT_EQ(left.count(stamp), 0u);
        // 50 rows left and 50 sent make 100. With no sent stamp among those left, exactly the sent
        // rows were deleted.
        EXPECT_EQ(left.size() + service.uploaded.size(), 100u);
    }

    // Only 340 s after the first upload, so the other 50 rows have to wait. At 721 s the 360 s
    // have passed.
    f.setSeconds(700);
    settle();
    EXPECT_EQ(service.uploads(), 1);
    f.setSeconds(721);
    ASSERT_TRUE(PyrixTest::waitFor(
        [&] { return service.uploads() == 2 && closedRows(f.databasePath(), "me@x.y") == 0; }, 5000));
    // Long past the next interval, but no closed row of the user is left, so no empty request may
    // be sent.
    f.setSeconds(2000);
    settle();
    EXPECT_EQ(service.uploads(), 2);
    f.stop();

    EXPECT_EQ(service.uploaded.size(), 100u);
    // The multiset and the set made from it both hold 100 stamps, so no row was sent twice.
    EXPECT_EQ(std::set<int64_t>(service.uploaded.begin(), service.uploaded.end()).size(), 100u);
    EXPECT_EQ(closedRows(f.databasePath(), "other@x.y"), 20);
    EXPECT_EQ(PyrixTest::readAllRows(f.databasePath()).size(), 35u);
}

TEST(ReportUploadWorker, ARejectedUploadKeepsTheRowsAndWaitsAnother360Seconds)
{
    Service service;
    service.uploadStatus = 500;
    PyrixTest::HandlerFixture f("upload-rejected", service.server.baseAddress());
    storeRows(f.databasePath(), "me@x.y", 2, 12, 1);
    f.start();
    f.setSeconds(360);
    ASSERT_TRUE(PyrixTest::waitFor([&] { return service.uploads() == 1; }, 5000));
    settle();
    EXPECT_EQ(closedRows(f.databasePath(), "me@x.y"), 12);
    // 359 s after the rejected attempt. A failure counts for the interval like a success and is
    // not repeated at once.
    f.setSeconds(719);
    settle();
    EXPECT_EQ(service.uploads(), 1);
    service.uploadStatus = 201;
    f.setSeconds(721);
    ASSERT_TRUE(PyrixTest::waitFor([&] { return closedRows(f.databasePath(), "me@x.y") == 0; }, 5000));
    EXPECT_EQ(service.uploads(), 2);
}

TEST(ReportUploadWorker, NineRowsOrNobodyLoggedInOrNoServiceUploadNothing)
{
    {
        Service service;
        PyrixTest::HandlerFixture f("upload-nine", service.server.baseAddress());
        storeRows(f.databasePath(), "me@x.y", 2, 9, 1);
        f.start();
        // Several steps past the 360 s give the worker more than one chance to upload. Nine rows
        // stay below the smallest batch, while the test with a full queue below uploads with ten.
        for (int s = 360; s < 500; s += 20)
        {
            f.setSeconds(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        }
        EXPECT_EQ(service.uploads(), 0);
    }
    {
        Service service;
        PyrixTest::HandlerFixture f("upload-nobody", service.server.baseAddress());
        // Clears the account before the start, so the handler cannot log in. The check below
        // counts all requests and so rules out a login attempt too.
        f.plugin.account.set("", "");
        storeRows(f.databasePath(), "me@x.y", 2, 20, 1);
        f.start();
        EXPECT_EQ(AutoLoginManager::getLoginEmail(), "");
        f.setSeconds(1000);
        settle();
        EXPECT_EQ(service.server.requests().size(), 0u);
    }
    {
        PyrixTest::HandlerFixture f("upload-noservice");
        storeRows(f.databasePath(), "me@x.y", 2, 20, 1);
        f.start();
        // Without a service no login can succeed, so the record is filled by hand. The missing
        // service is then the only reason for not uploading.
        SharvoLoginRecord::getInstance().setFromToken(juce::String(PyrixTest::makeJwt("s", 3600)), "me@x.y", "Me");
        f.setSeconds(1000);
        settle();
        EXPECT_EQ(closedRows(f.databasePath(), "me@x.y"), 20);
    }
}

TEST(ReportUploadWorker, AFullQueueWhileAnUploadIsInFlightDropsAndCountsReports)
{
    Service service;
    // Long enough for the posting loop below to run while the worker waits for the answer and does
    // not empty the queue.
    service.stallMs = 1500;
    PyrixTest::HandlerFixture f("upload-full", service.server.baseAddress());
    storeRows(f.databasePath(), "me@x.y", 2, 10, 1);
    f.start();
    f.setSeconds(360);
    ASSERT_TRUE(PyrixTest::waitFor([&] { return service.uploads() == 1; }, 5000));
    int accepted = 0;
    for (int i = 0; i < 9000; ++i)
        accepted += f.handler->postReport(PyrixTest::makeReport("me@x.y", 48000, 1, 4, i)) ? 1 : 0;
    // One report more than the queue holds may be accepted, as the worker can already have taken
    // one out.
    EXPECT_LE(accepted, ReportHandler::reportQueueCapacity + 1);
    EXPECT_EQ(f.handler->getNumDroppedReports(), static_cast<uint64_t>(9000 - accepted));
    f.stop();
    // Every accepted report reached the one open row of its instance.
    uint32_t samples = 0;
    // The rows stored beforehand belong to instance 9, so instance 4 picks out the posted reports.
    // Each has one sample, which makes the sum of samples the number of reports.
    for (const auto& row : PyrixTest::readAllRows(f.databasePath()))
        if (row.mPluginInstanceId == 4)
            samples += row.mTotalNumSamples;
    EXPECT_EQ(samples, static_cast<uint32_t>(accepted));
    // The 10 stored rows and the one closed by the stop; the stalled upload has deleted none.
    EXPECT_EQ(closedRows(f.databasePath(), "me@x.y"), 11);
}

TEST(ReportUploadWorker, WhileARequestIsInFlightOtherProcessesWriteTheDatabase)
{
    Service service;
    service.stallMs = 2500;
    PyrixTest::HandlerFixture f("upload-in-flight", service.server.baseAddress());
    storeRows(f.databasePath(), "me@x.y", 2, 12, 1);
    f.start();
    f.setSeconds(360);
    ASSERT_TRUE(PyrixTest::waitFor([&] { return service.uploads() == 1; }, 5000));

    // What another process does meanwhile, well before the request ends:
    // write to the database in an exclusive transaction, each step within a
    // busy time-out far shorter than the request.
    {
        std::string error;
        const auto key = SecretKeyFile::readOrCreate(ReportDatabase::keyFilePath(f.databasePath()), false, error);
        ASSERT_TRUE(key);
        SqliteConnection other;
        // The busy time-out of 300 ms is much shorter than the stall of 2500 ms. A lock kept by
        // the uploader during its request would make the steps below throw.
        other.open(f.databasePath(), *key, 300);
        EXPECT_NO_THROW(other.execute("BEGIN EXCLUSIVE TRANSACTION"));
        ReportEntry entry(PyrixTest::makeReport("me@x.y", 48000, 480, 9, 100));
        entry.mEntryState = 2;
        EXPECT_NO_THROW(ReportTable::insert(other, entry));
        EXPECT_NO_THROW(other.execute("COMMIT"));
    }
    EXPECT_EQ(service.uploads(), 1);
    // The 12 rows stored at the start and the one written during the request make the 13 expected
    // below.
    f.stop();
    // The stalled request failed: nothing was deleted.
    EXPECT_EQ(closedRows(f.databasePath(), "me@x.y"), 13);
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_TRUE(service.uploaded.empty());
}

TEST(ReportUploadWorker, WhileAnotherProcessUploadsThisOneWaitsForItsNextCheck)
{
    Service service;
    PyrixTest::HandlerFixture f("upload-turns", service.server.baseAddress());
    storeRows(f.databasePath(), "me@x.y", 2, 12, 1);
    // Stands for another process in the middle of its upload. The lock is taken before the start,
    // so the handler never finds it free, and held by pointer so that it can be released midway.
    auto otherUploader = std::make_unique<FileLock>(ReportDatabase::uploadLockPath(f.databasePath()));
    ASSERT_TRUE(otherUploader->tryLock());
    f.start();
    f.setSeconds(360);
    settle();
    EXPECT_EQ(service.uploads(), 0);
    EXPECT_EQ(closedRows(f.databasePath(), "me@x.y"), 12);

    otherUploader.reset();
    // A turn missed because of the lock is tried again 15 s after the check at 360 s, not after
    // the full interval: 374 s is still too early and 376 s is late enough.
    f.setSeconds(374);
    settle();
    EXPECT_EQ(service.uploads(), 0);
    f.setSeconds(376);
    ASSERT_TRUE(PyrixTest::waitFor([&] { return closedRows(f.databasePath(), "me@x.y") == 0; }, 5000));
    EXPECT_EQ(service.uploads(), 1);
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.uploaded.size(), 12u);
}
