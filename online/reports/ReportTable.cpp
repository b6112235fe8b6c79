#include "online/reports/ReportTable.h"

#include <algorithm>

namespace Pyrix::online
{
namespace
{
struct StoredColumn
{
    std::string name;
    bool notNull = false;
    bool hasDefault = false;
    int primaryKeyPosition = 0;
};

std::vector<StoredColumn> storedColumns(SqliteConnection& connection)
{
    // table_info: cid, name, type, notnull, dflt_value, pk. (This SQLite has
    // no table_xinfo and no generated columns, so nothing is hidden.)
    auto statement = connection.prepare("PRAGMA table_info(" + ReportTable::quoted(ReportTable::tableName) + ")");
    std::vector<StoredColumn> columns;
    while (statement.step())
        columns.push_back(
            {statement.columnText(1), statement.columnInt(3) != 0, !statement.columnIsNull(4), statement.columnInt(5)});
    return columns;
}

bool tableExists(SqliteConnection& connection)
{
    auto statement = connection.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.bind(1, std::string(ReportTable::tableName));
    return statement.step() && statement.columnInt(0) > 0;
}

void bindEntryColumns(SqliteStatement& statement, const ReportEntry& entry)
{
    statement.bind(1, entry.mUserEmail)
        .bind(2, static_cast<int64_t>(entry.mTotalUsec))
        .bind(3, static_cast<int64_t>(entry.mSamplerate))
        .bind(4, static_cast<int64_t>(entry.mTotalNumSamples))
        .bind(5, static_cast<int64_t>(entry.mPluginInstanceId))
        .bind(6, entry.mInitialTstamp)
        .bind(7, entry.mLastCallTstamp)
        .bind(8, entry.mEntryState);
}
}

const char* const ReportTable::columnNames[ReportTable::numColumns] = {
    "mPrimaryId",        "mUserEmail",     "mTotalUsec",      "mSamplerate", "mTotalNumSamples",
    "mPluginInstanceId", "mInitialTstamp", "mLastCallTstamp", "mEntryState"};

std::string ReportTable::quoted(const std::string& identifier)
{
    std::string text = "\"";
    for (char c : identifier)
    {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

std::string ReportTable::createTableSql(const std::string& name)
{
    std::string sql = "CREATE TABLE " + quoted(name) + " (" + quoted(columnNames[0]) +
                      " INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, " + quoted(columnNames[1]) + " TEXT NOT NULL";
    for (int i = 2; i < numColumns; ++i)
        sql += ", " + quoted(columnNames[i]) + " INTEGER NOT NULL";
    return sql + ")";
}

std::string ReportTable::allColumnsList()
{
    std::string list;
    for (int i = 0; i < numColumns; ++i)
        list += (i > 0 ? ", " : "") + quoted(columnNames[i]);
    return list;
}

ReportTable::SyncOutcome ReportTable::syncSchema(SqliteConnection& connection)
{
    if (!tableExists(connection))
    {
        // IF NOT EXISTS: another process may create it in the meantime.
        std::string sql = createTableSql();
        sql.insert(std::string("CREATE TABLE ").size(), "IF NOT EXISTS ");
        connection.execute(sql);
        return SyncOutcome::created;
    }

    const std::vector<StoredColumn> stored = storedColumns(connection);
    bool recreate = false;
    for (int i = 0; i < numColumns && !recreate; ++i)
    {
        const auto twin =
            std::find_if(stored.begin(), stored.end(), [&](const StoredColumn& c) { return c.name == columnNames[i]; });
        // Every defined column is NOT NULL without a default, so a missing
        // one cannot be added to stored rows.
        if (twin == stored.end())
            recreate = true;
        else
            recreate = !twin->notNull || twin->hasDefault || twin->primaryKeyPosition != (i == 0 ? 1 : 0);
    }

    if (recreate)
    {
        connection.execute("DROP TABLE " + quoted(tableName));
        connection.execute(createTableSql());
        return SyncOutcome::recreated;
    }

    const bool hasExtra = std::any_of(stored.begin(), stored.end(), [](const StoredColumn& c) {
        return std::none_of(std::begin(columnNames), std::end(columnNames),
                            [&](const char* name) { return c.name == name; });
    });
    if (!hasExtra)
        return SyncOutcome::alreadyInSync;

    // Rebuild without the extra columns: rows and ids stay, and the
    // autoincrement sequence follows the renamed table. The savepoint works
    // inside the caller's transaction as well as outside one.
    const std::string scratch = std::string(tableName) + "_sync_schema";
    connection.execute("SAVEPOINT sync_schema");
    try
    {
        connection.execute("DROP TABLE IF EXISTS " + quoted(scratch));
        connection.execute(createTableSql(scratch));
        connection.execute("INSERT INTO " + quoted(scratch) + " (" + allColumnsList() + ") SELECT " + allColumnsList() +
                           " FROM " + quoted(tableName));
        connection.execute("DROP TABLE " + quoted(tableName));
        connection.execute("ALTER TABLE " + quoted(scratch) + " RENAME TO " + quoted(tableName));
        connection.execute("RELEASE sync_schema");
    }
    catch (...)
    {
        try
        {
            connection.execute("ROLLBACK TO sync_schema");
            connection.execute("RELEASE sync_schema");
        }
        catch (...)
        {}
        throw;
    }
    return SyncOutcome::droppedColumns;
}

int64_t ReportTable::insert(SqliteConnection& connection, const ReportEntry& entry)
{
    std::string sql = "INSERT INTO " + quoted(tableName) + " (";
    for (int i = 1; i < numColumns; ++i)
        sql += (i > 1 ? ", " : "") + quoted(columnNames[i]);
    sql += ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    auto statement = connection.prepare(sql);
    bindEntryColumns(statement, entry);
    statement.execute();
    return connection.lastInsertRowId();
}

void ReportTable::update(SqliteConnection& connection, const ReportEntry& entry)
{
    std::string sql = "UPDATE " + quoted(tableName) + " SET ";
    for (int i = 1; i < numColumns; ++i)
        sql += (i > 1 ? ", " : "") + quoted(columnNames[i]) + " = ?";
    sql += " WHERE " + quoted(columnNames[0]) + " = ?";
    auto statement = connection.prepare(sql);
    bindEntryColumns(statement, entry);
    statement.bind(9, entry.mPrimaryId);
    statement.execute();
}

ReportEntry ReportTable::readRow(const SqliteStatement& statement)
{
    ReportEntry entry;
    entry.mPrimaryId = statement.columnInt64(0);
    entry.mUserEmail = statement.columnText(1);
    entry.mTotalUsec = static_cast<uint32_t>(statement.columnInt64(2));
    entry.mSamplerate = static_cast<uint32_t>(statement.columnInt64(3));
    entry.mTotalNumSamples = static_cast<uint32_t>(statement.columnInt64(4));
    entry.mPluginInstanceId = static_cast<uint32_t>(statement.columnInt64(5));
    entry.mInitialTstamp = statement.columnInt64(6);
    entry.mLastCallTstamp = statement.columnInt64(7);
    entry.mEntryState = statement.columnInt(8);
    return entry;
}
}
