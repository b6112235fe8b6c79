#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/reports/ReportEntry.h"
#include "online/reports/SqliteConnection.h"

namespace Pyrix::online
{
// The table "report" that holds ReportEntry rows: its definition, the
// synchronisation of a stored table with that definition, and the row writes.
class ReportTable
{
public:
    // What a synchronisation did.
    enum class SyncOutcome
    {
        created,        // no table was there: created empty
        alreadyInSync,  // nothing changed
        droppedColumns, // extra columns removed, rows kept
        recreated       // dropped and created anew: the stored rows are gone
    };

    static constexpr const char* tableName = "report";
    static constexpr int numColumns = 9;
    // The column names in table order; each is the name of its field.
    static const char* const columnNames[numColumns];

    // "CREATE TABLE "<name>" (...)" of the definition.
    static std::string createTableSql(const std::string& name = tableName);

    // Brings the stored table in line with the definition (preservation off):
    // a missing table is created; a defined column that is missing or differs
    // in NOT NULL, default or primary-key position makes the table be dropped
    // and created anew; otherwise extra stored columns are removed, keeping
    // the rows. This SQLite has no DROP COLUMN, so removing columns rebuilds
    // the table under a savepoint. Column order and declared types do not
    // count. Errors throw SqliteError; the statements before stay done.
    static SyncOutcome syncSchema(SqliteConnection& connection);

    // INSERT of every column but the id, all bound; returns the new id.
    static int64_t insert(SqliteConnection& connection, const ReportEntry& entry);
    // UPDATE of every column but the id in the row of entry.mPrimaryId.
    static void update(SqliteConnection& connection, const ReportEntry& entry);
    // Every column of the current result row of a "SELECT <all columns>".
    static ReportEntry readRow(const SqliteStatement& statement);
    // The select list of every column, quoted, in table order.
    static std::string allColumnsList();

    static std::string quoted(const std::string& identifier);
};
}
