/*
 * Runs ReportDatabase, its retry helpers and ReportQueries against real encrypted files in
 * temporary folders. Most tests open a database, let it close at the end of an inner scope, change
 * the file or lock it, and open it again to see what the constructor does. A file it cannot
 * decrypt is moved aside and replaced, while a locked one is waited for and, if the lock stays,
 * reported as an error with its rows untouched. Later tests count the calls and log lines of the
 * two retry wrappers. Console output is captured around such steps because the log text is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "online/reports/ReportDatabase.h"
#include "online/reports/ReportQueries.h"
#include "online/reports/ReportTable.h"
#include "online/reports/SqliteError.h"
#include "online/service/PrivateFile.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

#include <sqlcipher/sqlite3.h>

using namespace Pyrix::online;
namespace fs = std::filesystem;

namespace
{
// The file lies one folder below the temporary one, so its parent folder, whose mode and contents
// the tests examine, holds only what the database puts there.
std::string freshDatabasePath(const std::string& name)
{
    return PyrixTest::makeTemporaryFolder(name) + "/service/.dbte";
}

// An entry of 4800 samples at 48000 Hz, which is 100000 us of audio. State 2 marks a closed row,
// which the queries see, and state 1 an open one, which they pass over.
ReportEntry row(const std::string& user, int32_t state, int64_t tstamp)
{
    ReportEntry entry(PyrixTest::makeReport(user, 48000, 4800, 7, tstamp));
    entry.mEntryState = state;
    return entry;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting lets a test compare the whole
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const std::string& path)
{
    // Starts zeroed because the result of stat is not looked at: a path that cannot be examined
    // then reads as mode 0, which matches none of the expected modes.
    struct stat info
    {};
    ::stat(path.c_str(), &info);
    // Keeps the permission bits and drops the file type, so folders and files compare with plain
    // octal values.
    return info.st_mode & 0777;
}
}

TEST(ReportDatabase, FirstOpenCreatesPrivateFolderKeyAndTableAndTheFirstRowGetsIdOne)
{
    const std::string path = freshDatabasePath("db-first");
    ReportDatabase database(path);
    EXPECT_EQ(modeOf(PrivateFile::parentOf(path)), 0700u);
    EXPECT_EQ(modeOf(ReportDatabase::keyFilePath(path)), 0600u);
    EXPECT_EQ(modeOf(path), 0600u);
    std::string error;
    // The mode check above needs the key file to exist already, so this call reads the key the
    // constructor stored instead of making a new one.
    const auto key = SecretKeyFile::readOrCreate(ReportDatabase::keyFilePath(path), false, error);
    ASSERT_TRUE(key);
    EXPECT_TRUE(SecretKeyFile::isValidSecret(*key));
    EXPECT_EQ(ReportTable::insert(database.connection(), row("a@b.c", 1, 1)), 1);
    EXPECT_TRUE(database.runIntegrityCheck());
    EXPECT_TRUE(database.connection().isAutocommit());
}

TEST(ReportDatabase, TheFileIsEncryptedAndReopensWithItsStoredKey)
{
    const std::string path = freshDatabasePath("db-reopen");
    {
        // The inner scope closes the database, so the bytes read below are those of a finished
        // file.
        ReportDatabase database(path);
        ReportTable::insert(database.connection(), row("secret-user@example.com", 2, 5));
    }
    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // An unencrypted SQLite file begins with this text and holds its strings in clear, so finding
    // neither it nor the stored address shows that the pages are encrypted.
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("secret-user"), std::string::npos);

    ReportDatabase again(path);
    EXPECT_EQ(ReportQueries::countClosed(again.connection(), "secret-user@example.com"), 1);
}

TEST(ReportDatabase, AnExistingFileReadableByOthersBecomesTheUsersAloneWithItsRows)
{
    const std::string path = freshDatabasePath("db-loosened");
    {
        ReportDatabase database(path);
        ReportTable::insert(database.connection(), row("kept@example.com", 2, 5));
    }
    // Makes the file readable by group and others. Without this step the check for 0600 would also
    // pass if reopening never touched the mode, hence the ASSERT.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    ReportDatabase again(path);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(ReportQueries::countClosed(again.connection(), "kept@example.com"), 1);
}

TEST(ReportDatabase, AFileUnderAnotherKeyOrAPlainDatabaseIsSetAsideNotDeleted)
{
    // The first round makes a database under a key that differs from the stored one, the second
    // one without encryption. Neither can be read with the key the constructor uses.
    for (const bool plain : {false, true})
    {
        const std::string path = freshDatabasePath(plain ? "db-plain" : "db-otherkey");
        std::string error;
        // SQLite creates a missing file but not a missing folder, so the folder has to exist
        // before the foreign database is opened.
        PrivateFile::makePrivateFolder(PrivateFile::parentOf(path), error);
        {
            SqliteConnection other;
            other.open(path, plain ? std::string() : std::string(64, 'f'), 1000);
            other.execute("CREATE TABLE keep (x INTEGER)");
            other.execute("INSERT INTO keep VALUES (42)");
        }
        // The size is taken after the inner scope has closed the file, and serves below to show
        // that the file set aside is the same one, neither cut nor rewritten.
        const auto before = fs::file_size(path);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ReportDatabase database(path);
        // Both captures end before the first check, so failure messages reach the console and the
        // next round can start its own captures.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("Exception in initial sync_schema: file is encrypted or is not a database"),
                  std::string::npos)
            << out;
        EXPECT_NE(err.find("set aside as"), std::string::npos) << err;

        bool foundAside = false;
        // The name continues after the prefix, so only its beginning is compared. A journal set
        // aside with the database is left out, since its size has nothing to do with the size
        // recorded before.
        for (const auto& name : filesIn(PrivateFile::parentOf(path)))
            if (name.rfind(".dbte.damaged-", 0) == 0 && name.find("journal") == std::string::npos)
            {
                foundAside = true;
                EXPECT_EQ(fs::file_size(PrivateFile::parentOf(path) + "/" + name), before);
            }
        EXPECT_TRUE(foundAside);
        // Id 1 shows that the rows go to a new, empty database that is usable at once.
        EXPECT_EQ(ReportTable::insert(database.connection(), row("x", 1, 1)), 1);
    }
}

TEST(ReportDatabase, ALockedDatabaseIsATransientErrorThatLeavesTheFileAndItsRows)
{
    const std::string path = freshDatabasePath("db-locked");
    {
        ReportDatabase database(path);
        ReportTable::insert(database.connection(), row("u", 2, 1));
    }
    std::string error;
    const auto key = SecretKeyFile::readOrCreate(ReportDatabase::keyFilePath(path), false, error);
    // A second connection with the same key stands for another process. It needs the stored key,
    // as it could not begin a transaction on the file otherwise.
    SqliteConnection holder;
    holder.open(path, *key, 1000);
    holder.execute("BEGIN EXCLUSIVE TRANSACTION");

    testing::internal::CaptureStderr();
    // The constructor's waiting runs out while the transaction stays open. The error must reach
    // the caller and must not be taken for a damaged file, which would move good rows away.
    EXPECT_THROW(ReportDatabase blocked(path), SqliteError);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("set aside"), std::string::npos);
    holder.execute("COMMIT");
    holder.close();

    // The exact list shows that no set-aside copy and no journal remain beside the database, its
    // key and its lock file.
    EXPECT_EQ(filesIn(PrivateFile::parentOf(path)), (std::vector<std::string>{".dbte", ".dbte.key", ".dbte.lock"}));
    ReportDatabase database(path);
    EXPECT_EQ(ReportQueries::countClosed(database.connection(), "u"), 1);
}

TEST(ReportDatabase, ALockHeldLongerThanOneBusyTimeOutIsWaitedForAndTheOpeningSucceeds)
{
    const std::string path = freshDatabasePath("db-briefly-locked");
    {
        ReportDatabase database(path);
        ReportTable::insert(database.connection(), row("u", 2, 1));
    }
    std::string error;
    const auto key = SecretKeyFile::readOrCreate(ReportDatabase::keyFilePath(path), false, error);
    SqliteConnection holder;
    holder.open(path, *key, 1000);
    holder.execute("BEGIN EXCLUSIVE TRANSACTION");
    // Another process's transaction that lasts a little over two busy time-outs.
    std::thread release([&] {
        // The extra 500 ms make the lock outlast two full busy time-outs, so the opening has to
        // fail inside and try again. The commit runs on a second thread because the constructor
        // blocks this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * ReportDatabase::busyTimeoutMs + 500));
        holder.execute("COMMIT");
    });

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<ReportDatabase> database;
    std::string failure;
    // The exception is held back until the thread is joined; leaving the test with a joinable
    // std::thread would end the whole program.
    try
    {
        database = std::make_unique<ReportDatabase>(path);
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    release.join();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "") << out << err;
    // This line proves that at least one attempt met the lock, so the success below comes from
    // retrying and not from lucky timing.
    EXPECT_NE(out.find("Exception in runWhileBusy (openAndSynchronise-sync_schema): database is locked"),
              std::string::npos)
        << out;
    EXPECT_EQ(err.find("set aside"), std::string::npos) << err;
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(ReportQueries::countClosed(database->connection(), "u"), 1);
}

TEST(ReportDatabase, WaitingWhileBusyRetriesOnlyBusyErrorsAndPassesTheLastOneOn)
{
    struct Case
    {
        int code;
        int failuresBeforeSuccess;
        int expectedCalls;
        bool expectThrow;
    };
    // With two busy failures, calls 1 and 2 throw and call 3 succeeds. With 100 failures the limit
    // of 4 calls is reached and the last error comes out. Errors other than busy or locked end the
    // loop after the first call.
    for (const Case& c :
         {Case{SQLITE_BUSY, 2, 3, false}, Case{SQLITE_LOCKED, 1, 2, false}, Case{SQLITE_BUSY, 100, 4, true},
          Case{SQLITE_NOTADB, 100, 1, true}, Case{SQLITE_IOERR, 100, 1, true}})
    {
        int calls = 0;
        testing::internal::CaptureStdout();
        // Zero is SQLITE_OK, which no case throws, so it can stand for "nothing was thrown".
        int thrownCode = 0;
        try
        {
            runWhileBusy(
                [&] {
                    // Counts the call and compares the number of earlier calls, so exactly the
                    // first failuresBeforeSuccess calls throw.
                    if (calls++ < c.failuresBeforeSuccess)
                        throw SqliteError(c.code, "failing");
                },
                4, 0, "op");
        }
        catch (const SqliteError& e)
        {
            thrownCode = e.resultCode();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(thrownCode, c.expectThrow ? c.code : 0);
        const std::size_t logged = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
        // A failure is logged only when another attempt follows. Four busy failures therefore give
        // 3 lines, an error that is not retried gives none, and two failures before a success give
        // 2.
        EXPECT_EQ(logged,
                  static_cast<std::size_t>(c.expectThrow ? (c.code == SQLITE_BUSY ? 3 : 0) : c.failuresBeforeSuccess));
        if (logged > 0)
            EXPECT_EQ(out.rfind("Exception in runWhileBusy (op): failing: ", 0), 0u) << out;
    }
}

TEST(ReportDatabase, ErrorTextsCarryTheConnectionMessageAndTheCodeText)
{
    ReportDatabase database(freshDatabasePath("db-errors"));
    try
    {
        // A COMMIT outside a transaction is a simple way to get an error that has nothing to do
        // with the state of the file.
        database.connection().execute("COMMIT");
        FAIL();
    }
    catch (const SqliteError& e)
    {
        EXPECT_STREQ(e.what(), "cannot commit - no transaction is active: SQL logic error or missing database");
        // Opening sets damaged files aside, so an ordinary statement error must not be classed as
        // damage.
        EXPECT_FALSE(e.meansDamagedFile());
    }
}

TEST(ReportDatabase, CloseTransactionIfOpenCommitsOnlyAnOpenTransaction)
{
    ReportDatabase database(freshDatabasePath("db-close"));
    testing::internal::CaptureStdout();
    // Without an open transaction the call has to do nothing. A bare COMMIT would raise the error
    // shown in the previous test.
    database.closeTransactionIfOpen();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    database.beginExclusiveTransaction();
    ReportTable::insert(database.connection(), row("u", 2, 1));
    // Autocommit is off exactly while a transaction is open, which makes it the test for whether
    // there is something to commit.
    EXPECT_FALSE(database.connection().isAutocommit());
    database.closeTransactionIfOpen();
    EXPECT_TRUE(database.connection().isAutocommit());
    EXPECT_EQ(ReportQueries::countClosed(database.connection(), "u"), 1);
}

TEST(ReportDatabase, RetryWrapperCountsAttemptsLogsEachFailureAndThrowsItsOwnError)
{
    struct Case
    {
        int maxAttempts;
        int failuresBeforeSuccess;
        int expectedCalls;
        bool expectThrow;
    };
    // A limit of 0 never calls the function and still throws. With a limit of 5 and two failures
    // the third call succeeds. The negative limit does not stop the loop, which goes through 250
    // failures to call 251.
    for (const Case& c :
         {Case{100, 1000, 100, true}, Case{0, 0, 0, true}, Case{5, 2, 3, false}, Case{-1, 250, 251, false}})
    {
        int calls = 0;
        testing::internal::CaptureStdout();
        bool threw = false;
        try
        {
            runWithRetriesAndExceptionHandling(
                [&] {
                    if (calls++ < c.failuresBeforeSuccess)
                        throw std::runtime_error("boom");
                },
                c.maxAttempts, 0, "op");
        }
        catch (const std::runtime_error& e)
        {
            threw = true;
            // The wrapper's own text comes out, not the "boom" of the last failure, which is found
            // only in the log.
            EXPECT_STREQ(e.what(), "runWithRetriesAndExceptionHandling (op) failed");
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(threw, c.expectThrow);
        EXPECT_EQ(calls, c.expectedCalls);
        // When the wrapper gives up, each call has failed and been logged, the last one too: 100
        // calls give 100 lines. This differs from runWhileBusy, which passes its last failure on
        // without logging it.
        const int failures = c.expectThrow ? c.expectedCalls : c.failuresBeforeSuccess;
        std::size_t lines = 0;
        // Searching on from p + 1 moves past the match just counted; from p it would find the same
        // line forever.
        for (std::size_t p = out.find("Exception in runWithRetriesAndExceptionHandling (op): boom\n");
             p != std::string::npos;
             p = out.find("Exception in runWithRetriesAndExceptionHandling (op): boom\n", p + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<std::size_t>(failures));
    }
    // A thrown value that is not a std::exception is not replaced by the wrapper's error but
    // arrives with its own type.
    EXPECT_THROW(runWithRetriesAndExceptionHandling([] { throw 5; }, 3, 0, "int"), int);
}

TEST(ReportQueries, CountSelectAndRemoveSeeOnlyTheUsersClosedRowsComparedByteForByte)
{
    ReportDatabase database(freshDatabasePath("db-queries"));
    auto& c = database.connection();
    // The quotes and the comment mark would break or change a statement that had the address
    // pasted into its text, so the counts below hold only if it is passed as a value.
    const std::string user = "o'brien\"; DROP TABLE report; --@x.y";
    for (int i = 0; i < 60; ++i)
        ReportTable::insert(c, row(user, 2, i));
    // Near misses: other letter case, a trailing space, an empty address and a different user. A
    // comparison that ignored case or trailing spaces would count more than 60.
    for (const std::string& other :
         std::vector<std::string>{"O'BRIEN\"; DROP TABLE report; --@x.y", user + " ", "", "someone@else"})
        ReportTable::insert(c, row(other, 2, 1000));
    ReportTable::insert(c, row(user, 1, 2000));

    EXPECT_EQ(ReportQueries::countClosed(c, user), 60);
    EXPECT_EQ(ReportQueries::countClosed(c, "nobody"), 0);
    EXPECT_TRUE(ReportQueries::selectClosedBatch(c, "nobody").empty());
    const auto batch = ReportQueries::selectClosedBatch(c, user);
    // One batch holds at most 50 rows, so a user with 60 needs a second one for the remaining 10.
    ASSERT_EQ(batch.size(), 50u);
    for (const auto& entry : batch)
    {
        EXPECT_EQ(entry.mUserEmail, user);
        EXPECT_EQ(entry.mEntryState, 2);
        EXPECT_EQ(entry.mTotalUsec, 100000u);
    }
    for (const auto& entry : batch)
        ReportQueries::removeEntry(c, entry.mPrimaryId);
    // Removing an id that does not exist must neither throw nor touch another row.
    ReportQueries::removeEntry(c, 99999);
    EXPECT_EQ(ReportQueries::countClosed(c, user), 10);
    // What is left is 10 closed rows of the user, 4 of the others and the user's open row.
    EXPECT_EQ(PyrixTest::readAllRows(database.path()).size(), 15u);
}
