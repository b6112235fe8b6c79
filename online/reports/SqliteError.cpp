#include "online/reports/SqliteError.h"

#include <sqlcipher/sqlite3.h>

namespace Pyrix::online
{
namespace
{
class SqliteCategory : public std::error_category
{
public:
    const char* name() const noexcept override { return "sqlite"; }
    std::string message(int condition) const override { return sqlite3_errstr(condition); }
};
}

const std::error_category& sqliteErrorCategory() noexcept
{
    static const SqliteCategory category;
    return category;
}

SqliteError::SqliteError(int resultCode, const std::string& message)
    : std::system_error(resultCode, sqliteErrorCategory(), message)
{}

bool SqliteError::meansDamagedFile() const noexcept
{
    const int primary = resultCode();
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool SqliteError::meansBusy() const noexcept
{
    const int primary = resultCode();
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
}
