#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "online/reports/SqliteStatement.h"

struct sqlite3;

namespace Pyrix::online
{
// One persistent, keyed connection to an SQLCipher database file. The key is
// applied once when the connection opens (deriving the cipher key from it is
// costly, so the connection is kept for the database object's lifetime).
// Failures throw SqliteError ("<errmsg>: <errstr>"). Every prepare and
// execute waits up to the busy time-out for a lock held by another
// connection or process, looking again every few milliseconds: SQLite's own
// wait looks only every 100 ms after the first few, and so rarely finds the
// file free between the short transactions of a busy writer.
class SqliteConnection
{
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the file read-write, keys it with the
    // pass phrase and sets the busy time-out (before keying, so that keying
    // waits for locks too). Closes a connection held before.
    void open(const std::string& path, const std::string& passPhrase, int busyTimeoutMs);
    void close() noexcept;
    // How long each call waits for a lock held by another connection.
    void setBusyTimeout(int busyTimeoutMs) noexcept;
    bool isOpen() const noexcept { return db != nullptr; }
    sqlite3* handle() const noexcept { return db; }

    // Runs SQL text without parameters (schema and transaction statements).
    void execute(const std::string& sql);
    SqliteStatement prepare(const std::string& sql);

    int64_t lastInsertRowId() const noexcept;
    // False while a transaction is open on the connection.
    bool isAutocommit() const noexcept;

    // The longest pause between two looks at a locked file.
    static constexpr int maxBusyPollMs = 5;

private:
    // Gives the next call a busy time-out of its own (see execute).
    void rearmBusyTimeout() noexcept;
    // SQLite's busy handler: count is 0 at the first call of a wait.
    static int waitForLock(void* connection, int count) noexcept;

    sqlite3* db = nullptr;
    int busyTimeout = 0;
    std::chrono::steady_clock::time_point busySince;
};
}
