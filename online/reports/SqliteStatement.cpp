#include "online/reports/SqliteStatement.h"

#include <sqlcipher/sqlite3.h>

#include "online/reports/SqliteError.h"

namespace Pyrix::online
{
SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : connection(db)
{
    const int rc = sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

SqliteStatement& SqliteStatement::bind(int index, int32_t value)
{
    const int rc = sqlite3_bind_int(statement, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(value));
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value)
{
    const int rc = sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void SqliteStatement::execute()
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        fail(rc == SQLITE_ROW ? SQLITE_MISUSE : rc);
}

int32_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(statement, column);
}

int64_t SqliteStatement::columnInt64(int column) const
{
    return static_cast<int64_t>(sqlite3_column_int64(statement, column));
}

std::string SqliteStatement::columnText(int column) const
{
    const auto* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                           : std::string();
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

void SqliteStatement::fail(int resultCode) const
{
    // sqlite3_step of the v2 interface already returns the specific code, and
    // the connection's message belongs to it.
    throw SqliteError(resultCode, sqlite3_errmsg(connection));
}
}
