#include "online/reports/ReportHandler.h"

#include <iostream>
#include <random>
#include <vector>

#include <juce_core/juce_core.h>

#include "online/reports/FileLock.h"
#include "online/reports/ReportQueries.h"
#include "online/reports/ReportTable.h"
#include "online/service/AutoLoginManager.h"
#include "online/service/UsageReportItem.h"

namespace Pyrix::online
{
namespace
{
void logException(const char* where, const std::exception& e)
{
    std::cout << "Exception in " << where << ": " << e.what() << std::endl;
}

void logUnknownException(const char* where)
{
    std::cout << "Exception in " << where << ": unknown exception" << std::endl;
}

// Runs step in the database's turn. SQLite's file locks are POSIX record
// locks, which belong to the process: they keep other processes out, but
// not a second copy of SQLite in the same process. Each binary of the
// product carries its own (a host may load the VST3 and the LV2 at once),
// and without turns the two copies' writes would overlap, one would take the
// other's journal for a crashed one and roll it back, and closing one's
// connection would drop the other's locks. The turn is an flock of the
// openings' lock file, which belongs to the open file and so keeps out a
// handler of the same process as well as of another one; a step also waits
// for an opening. After the openings' bounded wait the step goes on without
// its turn, as an opening does.
template <typename Step>
void inDatabaseTurn(const std::string& databasePath, Step&& step)
{
    FileLock turn(ReportDatabase::openingLockPath(databasePath));
    turn.lockWithin(ReportDatabase::openingLockTimeoutMs);
    step();
}

// Runs body inside an exclusive transaction in the database's turn, whose
// begin is retried as the upload worker's database steps are; the
// transaction does not stay open whatever body throws (what it did until
// then is committed).
template <typename Body>
void runInExclusiveTransaction(ReportDatabase& database, const char* beginName, Body&& body)
{
    inDatabaseTurn(database.path(), [&] {
        runWithRetriesAndExceptionHandling([&] { database.beginExclusiveTransaction(); },
                                           ReportHandler::uploadRetryAttempts, ReportHandler::retryPauseMs, beginName);
        struct TransactionCloser
        {
            ReportDatabase& database;
            ~TransactionCloser() { database.closeTransactionIfOpen(); }
        } closer{database};
        body();
        database.commit();
    });
}
}

struct ReportHandler::MakeSharedEnabler : ReportHandler
{
    MakeSharedEnabler(std::shared_ptr<AutoLoginManager> manager, SteadyClock clock)
        : ReportHandler(std::move(manager), std::move(clock))
    {}
};

int64_t ReportHandler::steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<ReportHandler> ReportHandler::getInstance(std::shared_ptr<AutoLoginManager> autoLoginManager)
{
    static std::mutex accessorMutex;
    static std::weak_ptr<ReportHandler> instance;
    const std::lock_guard<std::mutex> lock(accessorMutex);
    if (auto living = instance.lock())
        return living;
    auto handler = create(std::move(autoLoginManager));
    instance = handler;
    return handler;
}

std::shared_ptr<ReportHandler> ReportHandler::create(std::shared_ptr<AutoLoginManager> autoLoginManager,
                                                     SteadyClock clock)
{
    return std::make_shared<MakeSharedEnabler>(std::move(autoLoginManager), std::move(clock));
}

ReportHandler::ReportHandler(std::shared_ptr<AutoLoginManager> autoLoginManager, SteadyClock clock)
    : mAutoLoginManager(std::move(autoLoginManager)), mClock(std::move(clock)),
      mDbPath(mAutoLoginManager->getApiClient().reportDatabaseFile.getFullPathName().toStdString())
{
    openStorage();
    mLastPeriodicUpdate = mClock();
    mLastUploadTime = mClock();
    mLastUploadAttempt = mClock();

    std::mt19937 generator{std::random_device{}()};
    mNextPluginInstanceId.store(std::uniform_int_distribution<uint32_t>(100, 999999)(generator));

    mInsertThread = std::thread([this] { threadFuncInsertLocal(); });
    try
    {
        mUploadThread = std::thread([this] { threadFuncUpload(); });
    }
    catch (...)
    {
        mStopThreads.store(true);
        mStopSignal.notify_all();
        mInsertThread.join();
        throw;
    }
}

ReportHandler::~ReportHandler()
{
    {
        const std::lock_guard<std::mutex> lock(mStopMutex);
        mStopThreads.store(true);
    }
    mStopSignal.notify_all();
    if (mInsertThread.joinable())
        mInsertThread.join();
    if (mUploadThread.joinable())
        mUploadThread.join();
    // Closing the connection drops the process's SQLite locks on the file.
    if (mStorage != nullptr)
        inDatabaseTurn(mDbPath, [this] { mStorage.reset(); });
}

void ReportHandler::openStorage()
{
    mLastOpenAttempt = mClock();
    try
    {
        mStorage = std::make_unique<ReportDatabase>(mDbPath);
    }
    catch (const std::exception& e)
    {
        std::cerr << "The report database " << mDbPath << " cannot be opened now: " << e.what() << std::endl;
        mStorage.reset();
    }
}

bool ReportHandler::postReport(const PluginProcReport& report) noexcept
{
    return mReportQueue.tryPush(report);
}

uint32_t ReportHandler::nextPluginInstanceId() noexcept
{
    return mNextPluginInstanceId.fetch_add(1);
}

uint64_t ReportHandler::getNumDroppedReports() const noexcept
{
    return mReportQueue.getNumDropped() + mDroppedWithoutStorage.load();
}

bool ReportHandler::hasStorage()
{
    const std::lock_guard<std::mutex> lock(mDbMutex);
    return mStorage != nullptr;
}

void ReportHandler::pause()
{
    std::unique_lock<std::mutex> lock(mStopMutex);
    mStopSignal.wait_for(lock, idlePause, [this] { return mStopThreads.load(); });
}

void ReportHandler::writeEntry(ReportEntry& entry, const char* name)
{
    runWithRetriesAndExceptionHandling(
        [&] {
            inDatabaseTurn(mDbPath, [&] {
                if (entry.mPrimaryId < 0)
                    entry.mPrimaryId = ReportTable::insert(mStorage->connection(), entry);
                else
                    ReportTable::update(mStorage->connection(), entry);
            });
        },
        insertRetryAttempts, retryPauseMs, name);
}

bool ReportHandler::tryProcessSingleEntry(int64_t now)
{
    PluginProcReport report;
    if (!mReportQueue.tryPop(report))
        return false;

    const std::lock_guard<std::mutex> lock(mDbMutex);
    if (mStorage == nullptr)
    {
        mDroppedWithoutStorage.fetch_add(1);
        return true;
    }

    // An entry whose write failed keeps its totals in the map (and, without
    // an id, is inserted by its next write), so a failure loses nothing that
    // a later write cannot carry.
    auto found = mOpenEntries.find(report.mPluginInstanceId);
    if (found == mOpenEntries.end())
    {
        ReportEntry entry(report);
        entry.mEntryState = ReportEntry::entryStateOpen;
        found = mOpenEntries.emplace(report.mPluginInstanceId, entry).first;
        writeEntry(found->second, "tryProcessSingleEntry-insert2");
    }
    else if (found->second.isContinuedBy(report))
    {
        found->second.add(report);
        if (now - mLastPeriodicUpdate >= periodicUpdateInterval.count())
        {
            writeEntry(found->second, "tryProcessSingleEntry-update1");
            mLastPeriodicUpdate = mClock();
        }
    }
    else
    {
        ReportEntry old = found->second;
        mOpenEntries.erase(found);
        old.mEntryState = ReportEntry::entryStateClosed;
        ReportEntry entry(report);
        entry.mEntryState = ReportEntry::entryStateOpen;
        found = mOpenEntries.emplace(report.mPluginInstanceId, entry).first;
        writeEntry(old, "tryProcessSingleEntry-update2");
        writeEntry(found->second, "tryProcessSingleEntry-insert1");
    }

    if (found->second.mTotalUsec > entryCloseThresholdUsec)
    {
        ReportEntry closing = found->second;
        mOpenEntries.erase(found);
        closing.mEntryState = ReportEntry::entryStateClosed;
        writeEntry(closing, "tryProcessSingleEntry-update3");
    }
    return true;
}

void ReportHandler::threadFuncInsertLocal()
{
    while (!mStopThreads.load())
    {
        try
        {
            {
                const std::lock_guard<std::mutex> lock(mDbMutex);
                if (mStorage == nullptr && mClock() - mLastOpenAttempt >= reopenInterval.count())
                    openStorage();
            }
            if (!tryProcessSingleEntry(mClock()))
                pause();
        }
        catch (const std::exception& e)
        {
            logException("threadFuncInsertLocal", e);
        }
        catch (...)
        {
            logUnknownException("threadFuncInsertLocal");
        }
    }

    // Drain: every report that reached the queue before it ran empty.
    for (;;)
    {
        try
        {
            if (!tryProcessSingleEntry(mClock()))
                break;
        }
        catch (const std::exception& e)
        {
            logException("threadFuncInsertLocal", e);
        }
        catch (...)
        {
            logUnknownException("threadFuncInsertLocal");
        }
    }

    // Close-out of every open row.
    for (auto& [id, entry] : mOpenEntries)
    {
        try
        {
            const std::lock_guard<std::mutex> lock(mDbMutex);
            if (mStorage != nullptr && entry.mEntryState == ReportEntry::entryStateOpen)
            {
                entry.mEntryState = ReportEntry::entryStateClosed;
                writeEntry(entry, "threadFuncInsertLocal-update");
            }
        }
        catch (const std::exception& e)
        {
            logException("threadFuncInsertLocal", e);
        }
    }
}

void ReportHandler::threadFuncUpload()
{
    while (!mStopThreads.load())
    {
        bool reachedDatabase = false;
        try
        {
            reachedDatabase = runUploadCycle();
        }
        catch (const std::exception& e)
        {
            logException("threadFuncUpload", e);
        }
        catch (...)
        {
            logUnknownException("threadFuncUpload");
        }
        if (!reachedDatabase)
            pause();
    }
}

bool ReportHandler::runUploadCycle()
{
    const std::string email = AutoLoginManager::getLoginEmail();
    const int64_t now = mClock();
    if (now - mLastUploadTime < uploadInterval.count() || now - mLastUploadAttempt < uploadCheckInterval.count() ||
        email.empty() || !mAutoLoginManager->getApiClient().hasServiceAddress())
        return false;

    mLastUploadAttempt = now;
    const std::lock_guard<std::mutex> lock(mDbMutex);
    if (mStorage == nullptr)
        return false;
    SqliteConnection& connection = mStorage->connection();

    int count = 0;
    runWithRetriesAndExceptionHandling(
        [&] { inDatabaseTurn(mDbPath, [&] { count = ReportQueries::countClosed(connection, email); }); },
        uploadRetryAttempts, retryPauseMs, "threadFuncUpload-count");
    if (count < uploadMinClosedRows)
        return false;

    // Processes that share the database upload one at a time: the holder of
    // this lock owns the closed rows it selects until it has deleted them, so
    // no row is sent twice. SQLite's lock is held only for the short database
    // steps, never across the login refresh and the request, which may take
    // seconds: other processes go on opening and writing the database
    // meanwhile. A process that finds another one uploading tries again at
    // its next check.
    FileLock uploadLock(ReportDatabase::uploadLockPath(mDbPath));
    if (!uploadLock.tryLock())
        return false;

    std::vector<ReportEntry> rows;
    runInExclusiveTransaction(*mStorage, "threadFuncUpload-begin_exclusive_transaction", [&] {
        if (ReportQueries::countClosed(connection, email) >= uploadMinClosedRows)
            rows = ReportQueries::selectClosedBatch(connection, email);
    });
    if (rows.empty())
        return true;

    mAutoLoginManager->ensureLogin(false);
    juce::Array<UsageReportItem> items;
    for (const auto& row : rows)
        items.add({static_cast<int32_t>(row.mTotalUsec), row.mInitialTstamp, row.mLastCallTstamp});
    mLastUploadTime = mClock();
    int statusCode = 0;
    if (mAutoLoginManager->getApiClient().uploadUsageReports(items, &statusCode).failed())
        return true;
    runInExclusiveTransaction(*mStorage, "threadFuncUpload-begin_exclusive_transaction-remove", [&] {
        for (const auto& row : rows)
            ReportQueries::removeEntry(connection, row.mPrimaryId);
    });
    return true;
}
}
