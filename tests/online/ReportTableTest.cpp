/*
 * Creates report tables of different shapes in encrypted temporary databases and checks how
 * syncSchema brings each to the defined columns. A matching table is left alone, one with extra
 * columns loses only those, and one that lacks a column or has one with other constraints is made
 * anew without its rows. Each case puts rows in first, synchronises, then compares outcome, row
 * count and column names, and synchronises once more. The remaining tests cover row ids after
 * deletes and the arithmetic of ReportEntry.
 */
#include <gtest/gtest.h>

#include "online/reports/ReportEntry.h"
#include "online/reports/ReportTable.h"
#include "online/reports/SqliteConnection.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

using namespace Pyrix::online;

namespace
{
// The columns that follow mPrimaryId, in the order of the create statement. The cases below build
// their altered tables from this text, so it has to change together with the table's definition.
const std::string definedColumns =
    "\"mUserEmail\" TEXT NOT NULL, \"mTotalUsec\" INTEGER NOT NULL, \"mSamplerate\" INTEGER NOT NULL, "
    "\"mTotalNumSamples\" INTEGER NOT NULL, \"mPluginInstanceId\" INTEGER NOT NULL, \"mInitialTstamp\" INTEGER NOT "
    "NULL, "
    "\"mLastCallTstamp\" INTEGER NOT NULL, \"mEntryState\" INTEGER NOT NULL";

// A new database that does not contain the report table yet, so each test decides which table
// syncSchema will meet.
struct Fixture
{
    SqliteConnection connection;
    explicit Fixture(const std::string& name)
    {
        connection.open(PyrixTest::makeTemporaryFolder(name) + "/t.db", std::string(64, 'a'), 1000);
    }
    int64_t rowCount()
    {
        auto s = connection.prepare("SELECT COUNT(*) FROM \"report\"");
        // COUNT(*) always gives a row; -1 would match none of the expected counts.
        return s.step() ? s.columnInt64(0) : -1;
    }
    std::vector<std::string> columns()
    {
        auto s = connection.prepare("PRAGMA table_info(\"report\")");
        std::vector<std::string> names;
        while (s.step())
            names.push_back(s.columnText(1));
        return names;
    }
};
}

TEST(ReportTable, CreateStatementNamesEveryColumnInOrderWithItsConstraints)
{
    EXPECT_EQ(ReportTable::createTableSql(),
              "CREATE TABLE \"report\" (\"mPrimaryId\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, " + definedColumns +
                  ")");
    // A quote inside a name is doubled, so the name cannot end early within a statement.
    EXPECT_EQ(ReportTable::quoted("a\"b"), "\"a\"\"b\"");
}

TEST(ReportTable, SynchronisationOfStoredTables)
{
    // One stored table and what becomes of it. rowsKept also decides how the table is filled
    // before the synchronisation.
    struct Case
    {
        const char* name;
        std::string createSql;
        ReportTable::SyncOutcome outcome;
        bool rowsKept;
    };
    const std::string pk = "\"mPrimaryId\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
    // The order of columns and their declared types do not matter, but a missing column, a dropped
    // NOT NULL, a default, a lost primary key or a name in other letter case leads to a new table.
    // The replacements alter the first match only: 13 is the length of "TEXT NOT NULL", found
    // first at mUserEmail, and 11 that of "mSamplerate".
    const std::vector<Case> cases = {
        {"equal", ReportTable::createTableSql(), ReportTable::SyncOutcome::alreadyInSync, true},
        {"other order and types",
         "CREATE TABLE \"report\" (\"mEntryState\" INTEGER NOT NULL, \"mTotalUsec\" TEXT NOT NULL, " + pk +
             ", \"mUserEmail\" TEXT NOT NULL, \"mSamplerate\" INTEGER NOT NULL, \"mTotalNumSamples\" INTEGER NOT NULL, "
             "\"mPluginInstanceId\" INTEGER NOT NULL, \"mInitialTstamp\" INTEGER NOT NULL, \"mLastCallTstamp\" INTEGER "
             "NOT NULL)",
         ReportTable::SyncOutcome::alreadyInSync, true},
        {"extra columns",
         "CREATE TABLE \"report\" (" + pk + ", \"old1\" TEXT, " + definedColumns + ", \"old2\" INTEGER DEFAULT 3)",
         ReportTable::SyncOutcome::droppedColumns, true},
        {"missing column",
         "CREATE TABLE \"report\" (" + pk +
             ", \"mUserEmail\" TEXT NOT NULL, \"mTotalUsec\" INTEGER NOT NULL, \"mSamplerate\" INTEGER NOT NULL, "
             "\"mTotalNumSamples\" INTEGER NOT NULL, \"mPluginInstanceId\" INTEGER NOT NULL, "
             "\"mInitialTstamp\" INTEGER NOT NULL, \"mEntryState\" INTEGER NOT NULL)",
         ReportTable::SyncOutcome::recreated, false},
        {"missing and extra", "CREATE TABLE \"report\" (" + pk + ", \"mUserEmail\" TEXT NOT NULL, \"junk\" INTEGER)",
         ReportTable::SyncOutcome::recreated, false},
        {"nullable column",
         "CREATE TABLE \"report\" (" + pk + ", " +
             std::string(definedColumns).replace(definedColumns.find("TEXT NOT NULL"), 13, "TEXT") + ")",
         ReportTable::SyncOutcome::recreated, false},
        {"default value",
         "CREATE TABLE \"report\" (" + pk + ", " +
             std::string(definedColumns).replace(definedColumns.find("TEXT NOT NULL"), 13, "TEXT NOT NULL DEFAULT ''") +
             ")",
         ReportTable::SyncOutcome::recreated, false},
        {"id not a key", "CREATE TABLE \"report\" (\"mPrimaryId\" INTEGER NOT NULL, " + definedColumns + ")",
         ReportTable::SyncOutcome::recreated, false},
        {"letter case",
         "CREATE TABLE \"report\" (" + pk + ", " +
             std::string(definedColumns).replace(definedColumns.find("mSamplerate"), 11, "mSampleRate") + ")",
         ReportTable::SyncOutcome::recreated, false},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f(std::string("sync-") + c.name);
        f.connection.execute(c.createSql);
        const bool hasAllColumns = c.rowsKept;
        if (hasAllColumns)
        {
            // Tables that keep their rows have all defined columns, so the normal insert works
            // before the synchronisation too. The extra columns are nullable or have a default and
            // can be left out.
            ReportEntry entry(PyrixTest::makeReport("keep@x", 48000, 96000, 3, 77));
            entry.mEntryState = 2;
            ReportTable::insert(f.connection, entry);
            ReportTable::insert(f.connection, entry);
        }
        else
        {
            // A row with a value in every stored column.
            std::string names, values;
            // ReportTable::insert cannot be used here, as the columns may be missing or fewer. The
            // statement is built from the columns the table really has, with the value 2 for each.
            for (const auto& name : f.columns())
            {
                names += (names.empty() ? "\"" : ", \"") + name + "\"";
                values += values.empty() ? "2" : ", 2";
            }
            f.connection.execute("INSERT INTO \"report\" (" + names + ") VALUES (" + values + ")");
        }

        EXPECT_EQ(ReportTable::syncSchema(f.connection), c.outcome);
        // Two entries were inserted where rows are kept. Elsewhere the one row must be gone, so 0
        // also shows that the table was really made anew.
        EXPECT_EQ(f.rowCount(), c.rowsKept ? 2 : 0);
        auto names = f.columns();
        // A table that differs only in its order keeps that order, so the names are compared
        // sorted.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected(std::begin(ReportTable::columnNames), std::end(ReportTable::columnNames));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        // A second run has to find nothing to do; otherwise each opening would change the table
        // again.
        EXPECT_EQ(ReportTable::syncSchema(f.connection), ReportTable::SyncOutcome::alreadyInSync);

        if (c.rowsKept)
        {
            // The columns are named in the statement, so readRow gets them in its own order
            // whatever order the table has.
            auto s = f.connection.prepare("SELECT " + ReportTable::allColumnsList() + " FROM \"report\" ORDER BY 1");
            ASSERT_TRUE(s.step());
            const ReportEntry stored = ReportTable::readRow(s);
            EXPECT_EQ(stored.mPrimaryId, 1);
            EXPECT_EQ(stored.mUserEmail, "keep@x");
            // 96000 samples at 48000 Hz are two seconds. One case stores this column as TEXT, and
            // the number has to survive that too.
            EXPECT_EQ(stored.mTotalUsec, 2000000u);
            EXPECT_EQ(stored.mInitialTstamp, 77);
            // Ids are never handed out twice, also after a rebuild.
            ReportEntry next(PyrixTest::makeReport("n", 1, 1, 1, 1));
            next.mEntryState = 1;
            EXPECT_EQ(ReportTable::insert(f.connection, next), 3);
        }
    }
}

TEST(ReportTable, ANewTableIsCreatedAndIdsAreNotReusedAfterDeletes)
{
    Fixture f("sync-new");
    EXPECT_EQ(ReportTable::syncSchema(f.connection), ReportTable::SyncOutcome::created);
    ReportEntry entry(PyrixTest::makeReport("a", 44100, 441, 1, 1));
    entry.mEntryState = 1;
    EXPECT_EQ(ReportTable::insert(f.connection, entry), 1);
    EXPECT_EQ(ReportTable::insert(f.connection, entry), 2);
    // Without AUTOINCREMENT SQLite would start again at 1 in an emptied table. The next id must be
    // 3, so that an old id can never mean a newer row.
    f.connection.execute("DELETE FROM \"report\"");
    EXPECT_EQ(ReportTable::insert(f.connection, entry), 3);
}

TEST(ReportEntry, TotalUsecIsTruncatedAndZeroAtRateZero)
{
    // 72000000 samples times 1000000 do not fit in 32 bits, so the product needs wider arithmetic
    // even though the result, 1500000000, fits.
    EXPECT_EQ(ReportEntry::computeTotalUsec(72000000u, 48000u), 1500000000u);
    // One sample lasts about 22.68 us, which is cut to 22 and not rounded to 23.
    EXPECT_EQ(ReportEntry::computeTotalUsec(1u, 44100u), 22u);
    EXPECT_EQ(ReportEntry::computeTotalUsec(512u, 0u), 0u);
    ReportEntry entry(PyrixTest::makeReport("e", 44100, 441, 9, 10));
    // The time is worked out again from the sum, 882 samples or 20000 us. The first stamp stays at
    // 10 and only the last moves to 20.
    entry.add(PyrixTest::makeReport("e", 44100, 441, 9, 20));
    EXPECT_EQ(entry.mTotalNumSamples, 882u);
    EXPECT_EQ(entry.mTotalUsec, 20000u);
    EXPECT_EQ(entry.mInitialTstamp, 10);
    EXPECT_EQ(entry.mLastCallTstamp, 20);
    // A report continues the entry only with the same account, compared with its letter case, and
    // the same rate.
    EXPECT_TRUE(entry.isContinuedBy(PyrixTest::makeReport("e", 44100, 1, 9, 30)));
    EXPECT_FALSE(entry.isContinuedBy(PyrixTest::makeReport("E", 44100, 1, 9, 30)));
    EXPECT_FALSE(entry.isContinuedBy(PyrixTest::makeReport("e", 48000, 1, 9, 30)));
}
