#pragma once

#include <chrono>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "online/reports/SqliteConnection.h"
#include "online/reports/SqliteError.h"

namespace Pyrix::online
{
// The encrypted report database: one SQLCipher file holding the table
// "report", reached through one persistent connection. The pass phrase is a
// random per-user secret kept in a private file beside the database (created
// on first use). Opening creates the folder (0700), synchronises the schema
// and checks the file's integrity. A file that is not a database under this
// key, or that fails the integrity check, is set aside (renamed, never
// deleted) and a new one is created; a transient error (busy, locked, I/O)
// leaves the file alone. A database that another process keeps locked is
// waited for, a few busy time-outs at most; only then does the transient
// error leave the constructor as an exception.
//
// Not thread-safe: the report handler uses it under its database lock.
class ReportDatabase
{
public:
    // Every connection waits this long for a lock held by another process
    // before an attempt fails with "database is locked".
    static constexpr int busyTimeoutMs = 1000;
    // Attempts of the first schema step of an opening (where the key is
    // first used), each waiting up to the busy time-out; consistency cycles
    // at most, and attempts to begin each one's transaction: opening gives
    // up after seconds, not days.
    static constexpr int openBusyAttempts = 5;
    static constexpr int maxConsistencyCycles = 3;
    static constexpr int consistencyBeginAttempts = 5;
    static constexpr int retryPauseMs = 5;
    // How long an opening waits for another process's opening to end.
    static constexpr int openingLockTimeoutMs = 30000;

    // Opens the database at path (UTF-8). Throws SqliteError or
    // std::runtime_error when it cannot be opened and made consistent.
    explicit ReportDatabase(std::string path);
    ReportDatabase(const ReportDatabase&) = delete;
    ReportDatabase& operator=(const ReportDatabase&) = delete;

    SqliteConnection& connection() noexcept { return mConnection; }
    const std::string& path() const noexcept { return mPath; }
    // Where the pass phrase is kept: beside the database, ".key" appended.
    static std::string keyFilePath(const std::string& databasePath);
    // The lock files beside the database that processes take turns with:
    // ".lock" for openings and for each database step of the report
    // handlers, ".upload.lock" for uploads.
    static std::string openingLockPath(const std::string& databasePath);
    static std::string uploadLockPath(const std::string& databasePath);

    void beginExclusiveTransaction();
    void commit();

    // Cycles of: exclusive transaction, schema synchronisation, integrity
    // check, commit. A failed check sets the file aside and starts again;
    // a transient failure ends the cycles and leaves the file as it is.
    void tryToMakeConsistent();
    // SQLite's integrity check: true for the single row "ok"; otherwise the
    // rows are written to standard output.
    bool runIntegrityCheck();
    // Sets the damaged file aside (renamed with its journal, a line on
    // standard error) and opens a new, empty one in its place.
    void resetDatabase();
    // Commits a transaction left open on the connection; never throws.
    void closeTransactionIfOpen() noexcept;

private:
    void openAndSynchronise();

    std::string mPath;
    std::string mPassPhrase;
    SqliteConnection mConnection;
};

// Calls operation until it returns, at most maxAttempts times (-1: without
// limit). Each failure derived from std::exception is written to standard
// output as "Exception in runWithRetriesAndExceptionHandling (<name>): <text>"
// and followed by a pause of pauseMs. After the last failed attempt throws
// std::runtime_error "runWithRetriesAndExceptionHandling (<name>) failed".
// Exceptions not derived from std::exception pass through at once.
template <typename Operation>
void runWithRetriesAndExceptionHandling(Operation&& operation, int maxAttempts, int pauseMs, const std::string& name)
{
    int failures = 0;
    while (maxAttempts == -1 || failures < maxAttempts)
    {
        try
        {
            operation();
            return;
        }
        catch (const std::exception& e)
        {
            std::cout << "Exception in runWithRetriesAndExceptionHandling (" << name << "): " << e.what() << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        ++failures;
    }
    throw std::runtime_error("runWithRetriesAndExceptionHandling (" + name + ") failed");
}

// Calls operation until it returns, at most maxAttempts times (at least
// once), trying again only after an SqliteError that means busy; each of
// those is written to standard output as "Exception in runWhileBusy (<name>):
// <text>" and followed by a pause of pauseMs. Every other exception, and the
// busy error of the last attempt, passes through as it is, so that callers
// can still tell a damaged file from a locked one.
template <typename Operation>
void runWhileBusy(Operation&& operation, int maxAttempts, int pauseMs, const std::string& name)
{
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            operation();
            return;
        }
        catch (const SqliteError& e)
        {
            if (!e.meansBusy() || attempt >= maxAttempts)
                throw;
            std::cout << "Exception in runWhileBusy (" << name << "): " << e.what() << std::endl;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}
}
