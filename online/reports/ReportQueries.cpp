#include "online/reports/ReportQueries.h"

#include "online/reports/ReportTable.h"

namespace Pyrix::online
{
namespace
{
std::string selectionCondition()
{
    return " WHERE (" + ReportTable::quoted("mEntryState") + " = ? AND " + ReportTable::quoted("mUserEmail") + " = ?)";
}
}

int ReportQueries::countClosed(SqliteConnection& connection, const std::string& user)
{
    auto statement = connection.prepare("SELECT COUNT(*) FROM " + ReportTable::quoted(ReportTable::tableName) +
                                        selectionCondition());
    statement.bind(1, ReportEntry::entryStateClosed).bind(2, user);
    return statement.step() ? statement.columnInt(0) : 0;
}

std::vector<ReportEntry> ReportQueries::selectClosedBatch(SqliteConnection& connection, const std::string& user)
{
    auto statement =
        connection.prepare("SELECT " + ReportTable::allColumnsList() + " FROM " +
                           ReportTable::quoted(ReportTable::tableName) + selectionCondition() + " LIMIT ?");
    statement.bind(1, ReportEntry::entryStateClosed).bind(2, user).bind(3, uploadBatchSize);
    std::vector<ReportEntry> rows;
    while (statement.step())
        rows.push_back(ReportTable::readRow(statement));
    return rows;
}

void ReportQueries::removeEntry(SqliteConnection& connection, int64_t primaryId)
{
    auto statement = connection.prepare("DELETE FROM " + ReportTable::quoted(ReportTable::tableName) + " WHERE " +
                                        ReportTable::quoted("mPrimaryId") + " = ?");
    statement.bind(1, primaryId);
    statement.execute();
}
}
