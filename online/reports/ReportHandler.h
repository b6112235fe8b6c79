#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/BoundedMpscQueue.h"
#include "online/reports/IPluginProcReportHandler.h"
#include "online/reports/ReportDatabase.h"
#include "online/reports/ReportEntry.h"

namespace Pyrix::online
{
class AutoLoginManager;

// The process's usage-report handler. Processors post one report per audio
// block into a preallocated lock-free queue; the insert worker folds each
// instance's reports into one open row of the encrypted report database and
// closes the row on a change of account or sample rate, above 25 minutes of
// audio, or at stop; the upload worker sends the logged-in account's closed
// rows in batches of at most 50 (at least 10 waiting, at most one request per
// 360 s) and deletes them once the service has accepted them. The uploads of
// processes that share the database take turns under a lock file beside it;
// the database itself is locked only for the select and the deletes, never
// across a request. Every database step of every handler, in any process
// and in any binary of the product within one process (each has its own
// SQLite), takes its turn under the openings' lock file.
//
// Database errors are written to standard output and never leave a worker;
// a database that cannot be opened leaves the handler without storage (the
// insert worker tries again every minute and drops reports meanwhile).
class ReportHandler : public IPluginProcReportHandler
{
public:
    // Reports the queue holds; a full queue drops (and counts) new reports.
    static constexpr int reportQueueCapacity = 8192;

    static constexpr std::chrono::nanoseconds periodicUpdateInterval = std::chrono::seconds(300);
    static constexpr uint32_t entryCloseThresholdUsec = 1500000000u;
    static constexpr std::chrono::milliseconds idlePause{100};
    static constexpr int insertRetryAttempts = 100;

    static constexpr std::chrono::nanoseconds uploadInterval = std::chrono::seconds(360);
    static constexpr std::chrono::nanoseconds uploadCheckInterval = std::chrono::seconds(15);
    static constexpr int uploadMinClosedRows = 10;
    // Each attempt may wait the database's busy time-out: about a minute.
    static constexpr int uploadRetryAttempts = 60;
    static constexpr int retryPauseMs = 5;
    static constexpr std::chrono::nanoseconds reopenInterval = std::chrono::seconds(60);

    // The monotonic clock the workers measure their intervals with, in
    // nanoseconds. Tests hand in their own to skip the waits.
    using SteadyClock = std::function<int64_t()>;
    static int64_t steadyNowNs();

    // The living handler of the process, or a new one made with this
    // auto-login manager (the argument is then kept for the handler's life).
    static std::shared_ptr<ReportHandler> getInstance(std::shared_ptr<AutoLoginManager> autoLoginManager);
    // A handler of its own, not the process's (tests: another clock).
    static std::shared_ptr<ReportHandler> create(std::shared_ptr<AutoLoginManager> autoLoginManager,
                                                 SteadyClock clock = steadyNowNs);

    ~ReportHandler() override;
    ReportHandler(const ReportHandler&) = delete;
    ReportHandler& operator=(const ReportHandler&) = delete;

    bool postReport(const PluginProcReport& report) noexcept override;
    uint32_t nextPluginInstanceId() noexcept override;

    // Reports dropped because the queue was full or no database was open.
    uint64_t getNumDroppedReports() const noexcept;
    bool hasStorage();
    const std::string& getDatabasePath() const noexcept { return mDbPath; }

    // Takes one report from the queue and folds it in; false when the queue
    // was empty. now: the monotonic clock's nanoseconds.
    bool tryProcessSingleEntry(int64_t now);

private:
    struct MakeSharedEnabler;
    ReportHandler(std::shared_ptr<AutoLoginManager> autoLoginManager, SteadyClock clock);

    void threadFuncInsertLocal();
    void threadFuncUpload();
    // One upload cycle; true when it reached the database.
    bool runUploadCycle();
    void openStorage();
    // Writes the entry: insert while it has no id, else update.
    void writeEntry(ReportEntry& entry, const char* name);
    void pause();

    std::shared_ptr<AutoLoginManager> mAutoLoginManager;
    SteadyClock mClock;
    std::string mDbPath;
    std::atomic<uint32_t> mNextPluginInstanceId{0};
    BoundedMpscQueue<PluginProcReport> mReportQueue{reportQueueCapacity};
    std::atomic<uint64_t> mDroppedWithoutStorage{0};
    std::atomic<bool> mStopThreads{false};
    std::mutex mStopMutex;
    std::condition_variable mStopSignal;
    std::mutex mDbMutex;
    std::unique_ptr<ReportDatabase> mStorage;
    std::unordered_map<uint32_t, ReportEntry> mOpenEntries;
    int64_t mLastPeriodicUpdate = 0;
    int64_t mLastUploadTime = 0;
    int64_t mLastUploadAttempt = 0;
    int64_t mLastOpenAttempt = 0;
    std::thread mInsertThread;
    std::thread mUploadThread;
};
}
