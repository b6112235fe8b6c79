#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Pyrix::online
{
// One prepared statement of a SqliteConnection. Every value goes in through
// a bind call, never into the statement text. The statement is finalised when
// the object goes, also while an exception passes.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* connection, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1.
    SqliteStatement& bind(int index, int32_t value);
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, const std::string& value);

    // One step: true with a result row, false when the statement is done.
    // Any other outcome throws SqliteError.
    bool step();
    // Steps to the end; a row is an error here.
    void execute();

    // Columns count from 0.
    int32_t columnInt(int column) const;
    int64_t columnInt64(int column) const;
    std::string columnText(int column) const;
    bool columnIsNull(int column) const;

private:
    [[noreturn]] void fail(int resultCode) const;

    sqlite3* connection;
    sqlite3_stmt* statement = nullptr;
};
}
