#pragma once

#include <string>
#include <system_error>

namespace Pyrix::online
{
// The error category of SQLite result codes: its message is SQLite's own text
// of the code (sqlite3_errstr), so an error made from a connection's message
// reads "<errmsg>: <errstr>".
const std::error_category& sqliteErrorCategory() noexcept;

// A failed SQLite call: the primary result code and the connection's message.
class SqliteError : public std::system_error
{
public:
    SqliteError(int resultCode, const std::string& message);

    // The primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int resultCode() const noexcept { return code().value() & 0xff; }

    // The file is not a database under this key, or its content is damaged:
    // the only errors after which the file may be set aside. Busy, locked,
    // I/O, full and permission errors are transient and never touch the file.
    bool meansDamagedFile() const noexcept;
    // Another connection or process holds a lock that this call needed
    // (busy or locked): trying again later may succeed.
    bool meansBusy() const noexcept;
};
}
