#include "online/reports/ReportDatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/WallClock.h"
#include "online/reports/ReportTable.h"
#include "online/reports/SqliteError.h"
#include "online/service/PrivateFile.h"

namespace Pyrix::online
{
namespace
{
bool exists(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// Processes that open the database at the same time take turns: SQLCipher
// reads a new file's salt when it first keys the connection, so a process
// that keys while another is still creating the file would read it under
// another key and take a healthy file for a foreign one. The lock is held
// for the opening only, and given up on after a bounded wait.
class OpeningLock
{
public:
    explicit OpeningLock(const std::string& databasePath)
    {
        fd = ::open((databasePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        for (int waited = 0; waited < 30000; waited += 10)
        {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return;
            ::usleep(10000);
        }
    }
    ~OpeningLock()
    {
        if (fd >= 0)
            ::close(fd); // releases the lock
    }
    OpeningLock(const OpeningLock&) = delete;
    OpeningLock& operator=(const OpeningLock&) = delete;

private:
    int fd = -1;
};
}

ReportDatabase::ReportDatabase(std::string path) : mPath(std::move(path))
{
    std::string error;
    const std::string folder = PrivateFile::parentOf(mPath);
    if (!folder.empty() && !PrivateFile::makePrivateFolder(folder, error))
        throw std::runtime_error("Cannot create the report database folder " + folder + ": " + error);

    const OpeningLock openingLock(mPath);
    const auto key = SecretKeyFile::readOrCreate(keyFilePath(mPath), true, error);
    if (!key)
        throw std::runtime_error("Cannot read the report database key " + keyFilePath(mPath) + ": " + error);
    mPassPhrase = *key;

    try
    {
        openAndSynchronise();
    }
    catch (const SqliteError& e)
    {
        if (!e.meansDamagedFile())
            throw;
        std::cout << "Exception in initial sync_schema: " << e.what() << std::endl;
        resetDatabase();
    }
    tryToMakeConsistent();
}

std::string ReportDatabase::keyFilePath(const std::string& databasePath)
{
    return databasePath + ".key";
}

void ReportDatabase::openAndSynchronise()
{
    mConnection.open(mPath, mPassPhrase, busyTimeoutMs);
    ReportTable::syncSchema(mConnection);
}

void ReportDatabase::beginExclusiveTransaction()
{
    mConnection.execute("BEGIN EXCLUSIVE TRANSACTION");
}

void ReportDatabase::commit()
{
    mConnection.execute("COMMIT");
}

void ReportDatabase::tryToMakeConsistent()
{
    for (int cycle = 1;; ++cycle)
    {
        bool damaged = false;
        try
        {
            runWithRetriesAndExceptionHandling([this] { beginExclusiveTransaction(); }, consistencyBeginAttempts,
                                               retryPauseMs, "tryToMakeConsistent-begin_exclusive_transaction");
            ReportTable::syncSchema(mConnection);
            if (runIntegrityCheck())
            {
                commit();
                break;
            }
            damaged = true;
        }
        catch (const SqliteError& e)
        {
            closeTransactionIfOpen();
            if (!e.meansDamagedFile())
            {
                // Busy, locked or I/O: the file may be healthy and in use by
                // another process. Leave it as it is; the workers retry.
                std::cout << "Exception in tryToMakeConsistent: " << e.what() << std::endl;
                return;
            }
            damaged = true;
        }
        catch (const std::exception& e)
        {
            closeTransactionIfOpen();
            std::cout << "Exception in tryToMakeConsistent: " << e.what() << std::endl;
            return;
        }
        closeTransactionIfOpen();
        if (damaged)
        {
            if (cycle >= maxConsistencyCycles)
                throw std::runtime_error("Report database could not be made consistent: " + mPath);
            resetDatabase();
        }
    }
    closeTransactionIfOpen();
}

bool ReportDatabase::runIntegrityCheck()
{
    std::vector<std::string> rows;
    auto statement = mConnection.prepare("PRAGMA integrity_check");
    while (statement.step())
        rows.push_back(statement.columnText(0));
    if (rows.size() == 1 && rows[0] == "ok")
        return true;
    std::cout << "Integrity check results: " << rows.size() << std::endl;
    for (const auto& row : rows)
        std::cout << row << std::endl;
    return false;
}

void ReportDatabase::resetDatabase()
{
    closeTransactionIfOpen();
    mConnection.close();

    const std::string aside = mPath + ".damaged-" + std::to_string(nowInMilliseconds());
    if (exists(mPath) && std::rename(mPath.c_str(), aside.c_str()) != 0)
        throw std::runtime_error("Cannot set the damaged report database aside: " + mPath + ": " +
                                 std::strerror(errno));
    // A hot journal left beside a new file would be played back into it.
    const std::string journal = mPath + "-journal";
    if (exists(journal))
        (void)std::rename(journal.c_str(), (aside + "-journal").c_str());
    std::cerr << "The report database " << mPath << " is damaged or not readable with its key; set aside as "
              << aside << std::endl;
    openAndSynchronise();
}

void ReportDatabase::closeTransactionIfOpen() noexcept
{
    try
    {
        if (mConnection.isOpen() && !mConnection.isAutocommit())
            commit();
    }
    catch (const std::exception& e)
    {
        std::cout << "Exception in closeTransactionIfOpen: " << e.what() << std::endl;
    }
}
}
