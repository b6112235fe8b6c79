#include "online/reports/SqliteConnection.h"

#include <algorithm>
#include <thread>

#include <sqlcipher/sqlite3.h>

#include "online/reports/SqliteError.h"

namespace Pyrix::online
{
SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const std::string& path, const std::string& passPhrase, int busyTimeoutMs)
{
    close();
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
    {
        const std::string message = opened != nullptr ? sqlite3_errmsg(opened) : sqlite3_errstr(rc);
        sqlite3_close(opened);
        throw SqliteError(rc, message);
    }
    // Before the key: whatever keying reads of the file waits for a lock
    // held by another process too, instead of failing at once.
    busyTimeout = busyTimeoutMs;
    sqlite3_busy_handler(opened, &SqliteConnection::waitForLock, this);
    // An empty pass phrase opens a plain, unencrypted file.
    const int keyed =
        passPhrase.empty() ? SQLITE_OK : sqlite3_key(opened, passPhrase.data(), static_cast<int>(passPhrase.size()));
    if (keyed != SQLITE_OK)
    {
        const std::string message = sqlite3_errmsg(opened);
        sqlite3_close(opened);
        throw SqliteError(keyed, message);
    }
    db = opened;
}

void SqliteConnection::close() noexcept
{
    if (db != nullptr)
    {
        // Statements are finalised by their owners before this point; a
        // connection that still has one is closed once it is finalised.
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void SqliteConnection::setBusyTimeout(int busyTimeoutMs) noexcept
{
    busyTimeout = busyTimeoutMs;
    rearmBusyTimeout();
}

void SqliteConnection::rearmBusyTimeout() noexcept
{
    // SQLite counts a busy handler's calls per connection and starts the
    // count again only when a statement runs: once a prepare has waited its
    // time-out in vain (loading the schema while another process holds the
    // file), every later prepare on the connection would fail at once,
    // without waiting. Installing the handler again starts a new count.
    if (db != nullptr)
        sqlite3_busy_handler(db, &SqliteConnection::waitForLock, this);
}

int SqliteConnection::waitForLock(void* connection, int count) noexcept
{
    auto& self = *static_cast<SqliteConnection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        self.busySince = now;
    if (now - self.busySince >= std::chrono::milliseconds(self.busyTimeout))
        return 0; // give up: the call fails with "database is locked"
    // 1 ms at first, then longer pauses, at most maxBusyPollMs.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + count / 16, maxBusyPollMs)));
    return 1;
}

void SqliteConnection::execute(const std::string& sql)
{
    if (db == nullptr)
        throw SqliteError(SQLITE_MISUSE, "database is not open");
    rearmBusyTimeout();
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
    {
        const std::string text = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw SqliteError(rc, text);
    }
}

SqliteStatement SqliteConnection::prepare(const std::string& sql)
{
    if (db == nullptr)
        throw SqliteError(SQLITE_MISUSE, "database is not open");
    rearmBusyTimeout();
    return SqliteStatement(db, sql);
}

int64_t SqliteConnection::lastInsertRowId() const noexcept
{
    return db != nullptr ? static_cast<int64_t>(sqlite3_last_insert_rowid(db)) : 0;
}

bool SqliteConnection::isAutocommit() const noexcept
{
    return db == nullptr || sqlite3_get_autocommit(db) != 0;
}
}
