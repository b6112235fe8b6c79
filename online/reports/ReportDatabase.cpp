#include "online/reports/ReportDatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/WallClock.h"
#include "online/reports/FileLock.h"
#include "online/reports/ReportTable.h"
#include "online/service/PrivateFile.h"

namespace Pyrix::online
{
namespace
{
bool exists(const std::string& path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0;
}

// SQLite would create the file with mode 0644 (less the umask); it holds the
// user's account in every row, so it is the user's alone, as its key is, and
// SQLite gives its journals the same mode. An existing file of the user keeps
// its contents and loses the other users' access. What cannot be opened here
// is left to the connection to report.
void makeDatabaseFilePrivate(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    struct stat info
    {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}
}

ReportDatabase::ReportDatabase(std::string path) : mPath(std::move(path))
{
    std::string error;
    const std::string folder = PrivateFile::parentOf(mPath);
    if (!folder.empty() && !PrivateFile::makePrivateFolder(folder, error))
        throw std::runtime_error("Cannot create the report database folder " + folder + ": " + error);

    // Processes that open the database at the same time take turns:
    // SQLCipher reads a new file's salt when it first keys the connection, so
    // a process that keys while another is still creating the file would
    // read it under another key and take a healthy file for a foreign one.
    // The lock is held for the opening only; after a bounded wait the
    // opening goes on without it.
    FileLock openingLock(openingLockPath(mPath));
    openingLock.lockWithin(openingLockTimeoutMs);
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

std::string ReportDatabase::openingLockPath(const std::string& databasePath)
{
    return databasePath + ".lock";
}

std::string ReportDatabase::uploadLockPath(const std::string& databasePath)
{
    return databasePath + ".upload.lock";
}

void ReportDatabase::openAndSynchronise()
{
    makeDatabaseFilePrivate(mPath);
    mConnection.open(mPath, mPassPhrase, busyTimeoutMs);
    // The first statement reads the file (and derives the cipher key). While
    // other processes write, one busy time-out may pass before it gets its
    // turn: a busy error is waited out for a few time-outs, and only a file
    // that is not readable under the key counts as damaged. Each step of the
    // synchronisation is complete by itself, so running it again is safe.
    runWhileBusy([this] { ReportTable::syncSchema(mConnection); }, openBusyAttempts, retryPauseMs,
                 "openAndSynchronise-sync_schema");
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
    std::cerr << "The report database " << mPath << " is damaged or not readable with its key; set aside as " << aside
              << std::endl;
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
