#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/reports/ReportEntry.h"
#include "online/reports/SqliteConnection.h"

namespace Pyrix::online
{
// The three statements of the upload worker. The state, the user, the limit
// and the id are bound parameters; the user is compared byte for byte.
class ReportQueries
{
public:
    static constexpr int64_t uploadBatchSize = 50;

    // Closed rows of the user.
    static int countClosed(SqliteConnection& connection, const std::string& user);
    // Up to uploadBatchSize closed rows of the user, whole, in the order the
    // database gives them.
    static std::vector<ReportEntry> selectClosedBatch(SqliteConnection& connection, const std::string& user);
    // Deletes the row with that id (nothing when there is none).
    static void removeEntry(SqliteConnection& connection, int64_t primaryId);
};
}
