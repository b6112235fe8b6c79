/*
 * Posts reports to a handler and compares the rows its insert worker leaves in the database.
 * Posting only queues a report; the worker folds it into the open row of its plug-in instance, or
 * closes that row and starts another. Stopping the handler writes and closes what is still open,
 * so most tests read the rows after the stop. Time comes from a clock the tests set by hand, while
 * the worker runs in real time, so results are awaited or given a short pause. The handler tests
 * add instance numbers, allocations while posting, repeated creation and two handlers sharing one
 * file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <thread>

#include "support/HandlerFixture.h"
#include "support/ReplacedOperatorNew.h"

using namespace Pyrix::online;
using PyrixTest::makeReport;
using PyrixTest::readAllRows;

namespace
{
// Kept per thread so that only the posting loop is counted. The insert worker may allocate at the
// same time without spoiling the result.
thread_local bool countingAllocations = false;
std::atomic<int> allocations{0};
}

// Runs inside an allocation, so it must not allocate itself, or it would be entered again without
// end.
void PyrixTest::noteAllocation(std::size_t)
{
    if (countingAllocations)
        allocations.fetch_add(1);
}
void PyrixTest::noteRelease(void*) noexcept
{}

namespace
{
// The expected contents of one stored row. Tests fill it by position, so the order of the fields
// matters: account, rate, samples, microseconds, first and last time stamp, state. Row id and
// instance number are not compared.
struct Row
{
    std::string email;
    uint32_t rate, samples, usec;
    int64_t first, last;
    int32_t state;
};

void expectRows(const std::vector<ReportEntry>& rows, const std::vector<Row>& expected)
{
    // A wrong number of rows ends the comparison here, since the loop would otherwise read past
    // the end of expected.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Adds the row's index to a failure message, which the values alone would not tell.
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].mUserEmail, expected[i].email);
        EXPECT_EQ(rows[i].mSamplerate, expected[i].rate);
        EXPECT_EQ(rows[i].mTotalNumSamples, expected[i].samples);
        EXPECT_EQ(rows[i].mTotalUsec, expected[i].usec);
        EXPECT_EQ(rows[i].mInitialTstamp, expected[i].first);
        EXPECT_EQ(rows[i].mLastCallTstamp, expected[i].last);
        EXPECT_EQ(rows[i].mEntryState, expected[i].state);
    }
}
}

TEST(ReportInsertWorker, OneInstanceOneAccountGivesOneRowClosedAtStop)
{
    PyrixTest::HandlerFixture f("insert-one");
    f.start();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(f.handler->postReport(makeReport("me@x.y", 48000, 480, 500, 1000 + i)));
    f.stop();
    // 100 reports of 480 samples make 48000 samples, one second at this rate. The row runs from
    // the first stamp, 1000, to the last, 1099, and the stop has set it to state 2.
    expectRows(readAllRows(f.databasePath()), {{"me@x.y", 48000, 48000, 1000000, 1000, 1099, 2}});
}

TEST(ReportInsertWorker, RowsCloseOnAccountOrRateChangeAndAbove25MinutesOfAudio)
{
    PyrixTest::HandlerFixture f("insert-fold");
    f.start();
    const std::vector<PluginProcReport> reports = {
        makeReport("a@x", 44100, 441, 7, 1),
        makeReport("a@x", 44100, 441, 7, 2),
        makeReport("b@x", 44100, 441, 7, 3),
        makeReport("b@x", 48000, 480, 7, 4),
        makeReport("b@x", 48000, 72000000 - 480, 7, 5), // exactly 1,500,000,000 us: stays open
        makeReport("b@x", 48000, 480, 7, 6),            // above: closes
        makeReport("b@x", 48000, 480, 7, 7),            // opens a new row
        makeReport("", 0, 512, 8, 8)};                  // rate 0: usec 0
    for (const auto& r : reports)
        ASSERT_TRUE(f.handler->postReport(r));
    f.stop();
    // The first two reports fold into 882 samples, or 20000 us. A new account and then a new rate
    // each close a row. The third row takes stamps 4 to 6: 480 + 71999520 + 480 samples are
    // 72000480, or 1500010000 us. The report that crosses the limit thus still belongs to the row
    // it closes.
    expectRows(readAllRows(f.databasePath()), {{"a@x", 44100, 882, 20000, 1, 2, 2},
                                               {"b@x", 44100, 441, 10000, 3, 3, 2},
                                               {"b@x", 48000, 72000480, 1500010000, 4, 6, 2},
                                               {"b@x", 48000, 480, 10000, 7, 7, 2},
                                               {"", 0, 512, 0, 8, 8, 2}});
}

TEST(ReportInsertWorker, TwoInstancesKeepRowsOfTheirOwn)
{
    PyrixTest::HandlerFixture f("insert-two");
    f.start();
    // The reports of both instances alternate with the same account and rate, so only the instance
    // number can keep them apart. Rows chosen by account alone would mix them.
    for (int i = 0; i < 10; ++i)
    {
        f.handler->postReport(makeReport("me@x.y", 44100, 100, 1, i));
        f.handler->postReport(makeReport("me@x.y", 44100, 200, 2, i));
    }
    f.stop();
    const auto rows = readAllRows(f.databasePath());
    ASSERT_EQ(rows.size(), 2u);
    // The rows may come in either order; two rows whose numbers add up to 3 are those of instances
    // 1 and 2.
    EXPECT_EQ(rows[0].mPluginInstanceId + rows[1].mPluginInstanceId, 3u);
    // Ten reports of 100 samples give instance 1 a total of 1000, and ten of 200 give instance 2 a
    // total of 2000.
    for (const auto& row : rows)
        EXPECT_EQ(row.mTotalNumSamples, row.mPluginInstanceId * 1000u);
}

TEST(ReportInsertWorker, OpenRowsAreWrittenAtMostOncePer300SecondsOfTheHandlersClock)
{
    PyrixTest::HandlerFixture f("insert-periodic");
    f.start();
    // Reads the file itself, so it shows what the worker has written and not what it holds in
    // memory. It gives 0 until the first row exists.
    auto storedSamples = [&] {
        const auto rows = readAllRows(f.databasePath());
        return rows.empty() ? 0u : rows[0].mTotalNumSamples;
    };
    f.handler->postReport(makeReport("me@x.y", 48000, 100, 3, 1));
    // The first report of a new row is stored without any change of the clock; the interval holds
    // back only later updates.
    ASSERT_TRUE(PyrixTest::waitFor([&] { return storedSamples() == 100u; }, 5000));
    f.setSeconds(299);
    f.handler->postReport(makeReport("me@x.y", 48000, 100, 3, 2));
    // That nothing is written cannot be awaited, so the worker gets real time in which a write
    // that came too early would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(storedSamples(), 100u);
    f.setSeconds(300);
    f.handler->postReport(makeReport("me@x.y", 48000, 100, 3, 3));
    // The write at 300 s carries the report held back at 299 s as well: 3 times 100 samples.
    ASSERT_TRUE(PyrixTest::waitFor([&] { return storedSamples() == 300u; }, 5000));
    EXPECT_EQ(readAllRows(f.databasePath())[0].mEntryState, 1);
    f.setSeconds(599); // 299 s after the last write
    f.handler->postReport(makeReport("me@x.y", 48000, 100, 3, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(storedSamples(), 300u);
    f.stop();
    // The stop does not wait for the interval, so the fourth report is stored although only 299 s
    // have passed.
    EXPECT_EQ(storedSamples(), 400u);
}

TEST(ReportHandler, InstanceNumbersAreConsecutiveUniqueAndTheProcessHandlerIsShared)
{
    PyrixTest::HandlerFixture f("handler-ids");
    auto manager = AutoLoginManager::getInstance(f.plugin);
    auto first = ReportHandler::getInstance(manager);
    auto second = ReportHandler::getInstance(manager);
    EXPECT_EQ(first, second);
    const uint32_t a = first->nextPluginInstanceId();
    EXPECT_GE(a, 100u);
    EXPECT_LE(a, 999999u);
    // Both pointers lead to the same handler, so they draw from one counter.
    EXPECT_EQ(second->nextPluginInstanceId(), a + 1);

    std::vector<std::thread> threads;
    std::vector<std::vector<uint32_t>> taken(4);
    // Each thread fills a list of its own, and the outer vector has its full size beforehand, so
    // no lock is needed.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                taken[static_cast<std::size_t>(t)].push_back(first->nextPluginInstanceId());
        });
    for (auto& t : threads)
        t.join();
    std::set<uint32_t> all;
    for (const auto& list : taken)
        all.insert(list.begin(), list.end());
    // 4 threads take 1000 numbers each. A number handed out twice would make the set smaller than
    // 4000.
    EXPECT_EQ(all.size(), 4000u);

    const ReportHandler* old = first.get();
    first.reset();
    second.reset();
    // With both references dropped, a further request must still provide a handler.
    auto renewed = ReportHandler::getInstance(manager);
    EXPECT_NE(renewed.get(), nullptr);
    (void)old;
    renewed.reset();
}

TEST(ReportHandler, PostingAllocatesNothingAndEachThreadsReportsKeepTheirOrder)
{
    PyrixTest::HandlerFixture f("handler-post");
    f.start();
    constexpr int perThread = 150;
    std::vector<std::thread> threads;
    std::atomic<int> allocationsSeen{0};
    for (uint32_t t = 1; t <= 4; ++t)
        threads.emplace_back([&, t] {
            // The address is too long for the storage inside a std::string, so keeping it in an
            // ordinary string while posting would show up as an allocation.
            const PluginProcReport first =
                makeReport("a-rather-long-address-beyond-inline-storage@example.com", 48000, 1, t, 0);
            f.handler->postReport(first); // the thread's first post, counted too
            allocations.store(0);
            countingAllocations = true;
            for (int i = 1; i < perThread; ++i)
            {
                // The copy is made while counting is on, so copying a report must not allocate
                // either.
                PluginProcReport r = first;
                r.mTstamp = i;
                // Each report of this thread alternates the rate, so each closes the previous row.
                r.mSamplerate = i % 2 == 0 ? 48000 : 44100;
                f.handler->postReport(r);
            }
            countingAllocations = false;
            allocationsSeen.fetch_add(allocations.load());
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(allocationsSeen.load(), 0);
    f.stop();
    const auto rows = readAllRows(f.databasePath());
    // With the rate changing each time, no two reports share a row: 4 threads times 150 give 600
    // rows. A dropped report would be missing here, which is why the results of postReport need no
    // check.
    ASSERT_EQ(rows.size(), 4u * perThread);
    std::map<uint32_t, int64_t> lastSeen;
    for (const auto& row : rows)
    {
        // Rows of the four instances can be interleaved, so the order is followed for each
        // instance alone. Once an instance is known, its next row must carry a stamp exactly one
        // higher.
        auto [it, inserted] = lastSeen.emplace(row.mPluginInstanceId, row.mInitialTstamp);
        if (!inserted)
        {
            EXPECT_EQ(row.mInitialTstamp, it->second + 1);
            it->second = row.mInitialTstamp;
        }
    }
    EXPECT_EQ(f.handler, nullptr);
}

TEST(ReportHandler, CreatedAndDestroyedManyTimesWithAndWithoutAServiceStartsAndJoinsCleanly)
{
    for (const bool withService : {false, true})
    {
        PyrixTest::HandlerFixture f(withService ? "lifecycle-service" : "lifecycle-none",
                                    withService ? "http://127.0.0.1:9" : "");
        auto manager = AutoLoginManager::getInstance(f.plugin);
        for (int i = 0; i < 25; ++i)
        {
            // The handler ends with each round, right after its only report was queued. The 25
            // rows at the end show that ending a handler still stores what is waiting.
            auto handler = ReportHandler::getInstance(manager);
            const uint32_t id = handler->nextPluginInstanceId();
            handler->postReport(makeReport("me@x.y", 44100, 64, id, i));
        }
        manager.reset();
        EXPECT_EQ(readAllRows(f.databasePath()).size(), 25u);
    }
}

// Two handlers of one process on one database (as several plug-in instances
// and formats in one host can be), each with its own connection, writing at
// once: every write waits for the other's lock instead of failing, and every
// report ends in its row.
TEST(ReportHandler, TwoHandlersWritingOneDatabaseAtOnceWaitForEachOtherAndLoseNothing)
{
    PyrixTest::HandlerFixture f("insert-two-handlers");
    f.start();
    // Made with create and not getInstance, which would return a shared handler. It takes the
    // fixture's clock, so both handlers see the same time.
    auto second = ReportHandler::create(f.manager, [&f] { return f.now.load(); });
    ASSERT_TRUE(f.handler->hasStorage());
    ASSERT_TRUE(second->hasStorage());

    // Each report changes the rate and so closes the row before it: two
    // writes per report, from both handlers' insert workers at once.
    constexpr int reports = 300;
    testing::internal::CaptureStdout();
    auto post = [](ReportHandler& handler, int64_t base) {
        const uint32_t id = handler.nextPluginInstanceId();
        // A full queue refuses a report, so the same one is offered again until it is taken.
        // Without this a missing row could mean a full queue as well as a failed write.
        for (int i = 0; i < reports; ++i)
            while (!handler.postReport(makeReport("me@x.y", i % 2 == 0 ? 44100 : 48000, 512, id, base + i)))
                std::this_thread::yield();
    };
    std::thread first(post, std::ref(*f.handler), 1000000);
    // Posts on this thread while the first handler is fed by the other. The two ranges of stamps,
    // from 1000000 and from 2000000, do not overlap, so each stored row can be told apart.
    post(*second, 2000000);
    first.join();
    // Both handlers must have ended before the rows are read, as their workers may still have
    // reports to write.
    second.reset();
    f.stop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("database is locked"), std::string::npos) << out.substr(0, 2000);

    std::set<int64_t> stored;
    for (const auto& row : readAllRows(f.databasePath()))
    {
        EXPECT_EQ(row.mEntryState, 2);
        EXPECT_EQ(row.mTotalNumSamples, 512u);
        stored.insert(row.mInitialTstamp);
    }
    std::set<int64_t> expected;
    for (int64_t base : {1000000, 2000000})
        for (int i = 0; i < reports; ++i)
            expected.insert(base + i);
    // Comparing the sets shows both a lost report and a stamp nobody posted; 600 different stamps
    // are expected.
    EXPECT_EQ(stored, expected);
}
