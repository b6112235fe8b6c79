/*
 * Tests ProgramBankFiles, which keeps banks of programs on disk in two layouts: one JSON file per
 * bank, or one folder per bank with a JSON file per program. Most tests write documents as text
 * below a temporary folder, load them into an aggregator or a single bank, and compare names,
 * order, versions and messages. Others write files or convert the first layout into the second.
 * Much of the rest feeds in bad files, which must be refused with a reason and leave the receiving
 * bank as it was.
 */
#include "core/File.h"
#include "core/JSON.h"
#include "framework/ProgramBankFiles.h"
#include "support/BankFixtures.h"
#include "support/BoundedChild.h"
#include "support/FileSizeLimit.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Pyrix;
using PyrixTest::makeProgram;
using PyrixTest::makePrototype;
using PyrixTest::programNames;
namespace fs = std::filesystem;

namespace
{
// Parent folders are made first, so a test can name a nested path directly. An existing file is
// replaced, and binary mode keeps the bytes exactly as given.
void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Returns the bytes of the whole file. A file that cannot be opened reads as empty text rather
// than failing here, so the caller's comparison has to catch it.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A bank document of the test application with programs of the given names.
std::string bankDocument(const std::string& bankName, const std::vector<std::string>& programs,
                         const std::string& application = "Corvane")
{
    // Names are pasted in without escaping, so callers pass text that is already valid inside a
    // JSON string. The version, 5, belongs to the bank, and the programs carry neither a version
    // nor a bank name of their own.
    std::string text = "{ \"Name\" : \"" + bankName + "\", \"Application\" : { \"Name\" : \"" + application +
                       "\" }, \"Attributes\" : { \"Version\" : 5 }, \"Programs\" : [ ";
    for (std::size_t i = 0; i < programs.size(); ++i)
        text += (i > 0 ? ", " : "") + std::string("{ \"Name\" : \"") + programs[i] +
                "\", \"Parameters\" : [ { \"Gain\" : 0.5 } ] }";
    return text + " ], \"Default Program\" : 0 }";
}

// Unlike the programs in a bank document, a program file states its own bank and version. The Gain
// of 0.125 is what the folder test looks for to see that the parameters were read as well.
std::string programDocument(const std::string& name, const std::string& bank, int version, bool readOnly = false)
{
    return "{ \"Name\" : \"" + name + "\", \"Attributes\" : { \"Read Only\" : " + (readOnly ? "true" : "false") +
           ", \"Bank\" : \"" + bank + "\", \"Version\" : " + std::to_string(version) +
           " }, \"Parameters\" : [ { \"Gain\" : 0.125 } ] }";
}

std::vector<std::string> bankNames(const ProgramBankAggregator& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.getNumBanks(); ++i)
        names.push_back(list.getBank(i).getName().toStdString());
    return names;
}

// Every regular file below a folder, as paths relative to it.
std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no defined order, so the paths are sorted to be comparable with a
    // fixed list.
    std::sort(files.begin(), files.end());
    return files;
}

// Googletest builds a new fixture for each test, so the aggregator starts fresh each time. The
// aggregator is given a pointer to descriptor, which must therefore be declared before it: members
// are built in that order and destroyed in reverse.
class ProgramBankFilesTest : public ::testing::Test
{
protected:
    ApplicationDescriptor descriptor = PyrixTest::makeDescriptor();
    Program prototype = makePrototype();
    ProgramBankAggregator list{&descriptor};
    fs::path folder = PyrixTest::makeTemporaryFolder("banks");

    File at(const fs::path& path) const { return File(path.string().c_str()); }
};
}

TEST_F(ProgramBankFilesTest, MissingFolderGivesOneDefaultBank)
{
    // A missing folder is not an error in either layout: the aggregator still ends up with one
    // bank holding one program, so there is a current bank to use.
    ProgramBankFiles::loadBankFiles(list, at(folder / "missing"), String("bank"), String("Corvane"), prototype,
                                    nullptr);
    ASSERT_EQ(bankNames(list), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(list.getCurrentBankIndex(), 0);
    EXPECT_EQ(programNames(list.getCurrentBank()), (std::vector<std::string>{"Default"}));
    // The parameter name shows that the program was copied from the prototype and is not an empty
    // one.
    EXPECT_EQ(list.getCurrentBank().getProgram(0)->getParameterName(0).toStdString(), "Gain");

    ProgramBankAggregator folders(&descriptor);
    ProgramBankFiles::loadBanksFromFolders(folders, at(folder / "missing"), String("json"), String("Corvane"),
                                           prototype, nullptr);
    EXPECT_EQ(bankNames(folders), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(folders.getCurrentBankIndex(), 0);
}

TEST_F(ProgramBankFilesTest, LoadsMatchingFilesInNameOrderWithSortedPrograms)
{
    writeText(folder / "b.bank", bankDocument("b", {"zed", "Alpha", "mid"}));
    writeText(folder / "A.bank", bankDocument("A", {"One"}));
    writeText(folder / "c.txt", bankDocument("c", {"One"}));
    writeText(folder / "X.Bank", bankDocument("X", {"One"}));
    writeText(folder / "broken.bank", "{ \"Name\" : ");
    writeText(folder / "empty.bank", "");
    writeText(folder / "foreign.bank", bankDocument("foreign", {"One"}, "Another Amp"));
    fs::create_directories(folder / "sub.bank");

    // The extension may be given with or without its dot, and both must select the same files.
    for (const char* extension : {"bank", ".bank"})
    {
        ProgramBankAggregator banks(&descriptor);
        ProgramBankFiles::loadBankFiles(banks, at(folder), String(extension), String("Corvane"), prototype, nullptr);
        // X.Bank is passed over because case counts in the extension, c.txt because of its
        // extension, and sub.bank because it is a folder. The broken, empty and foreign files are
        // skipped. No bank is called "Corvane", so a default bank is added and becomes current at
        // index 2.
        EXPECT_EQ(bankNames(banks), (std::vector<std::string>{"A", "b", "Default"})) << extension;
        EXPECT_EQ(banks.getCurrentBankIndex(), 2);
        // The file lists zed, Alpha, mid; loading sorts them without regard to case, otherwise
        // Alpha and zed could not enclose mid.
        EXPECT_EQ(programNames(banks.getBank(1)), (std::vector<std::string>{"Alpha", "mid", "zed"}));
        EXPECT_EQ(banks.getBank(1).getVersion(), 5);
        // The document names no bank in its programs, so loading must have filled it in.
        EXPECT_EQ(banks.getBank(1).getProgram(0)->getBankName().toStdString(), "b");
    }

    // The wanted name "B" finds the bank "b" because case is ignored, and with a match no default
    // bank is added.
    ProgramBankFiles::loadBankFiles(list, at(folder), String("bank"), String("B"), prototype, nullptr);
    EXPECT_EQ(bankNames(list), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(list.getCurrentBankIndex(), 1);
}

TEST_F(ProgramBankFilesTest, LaterFileOfTheSameBankNameWins)
{
    writeText(folder / "1.bank", bankDocument("Rock", {"First"}));
    writeText(folder / "2.bank", bankDocument("ROCK", {"Second"}));
    // Files load in name order, and "Rock" and "ROCK" count as the same name. The second file
    // replaces the whole first bank, so the programs are not merged and the spelling of the later
    // file stays.
    ProgramBankFiles::loadBankFiles(list, at(folder), String("bank"), String("rock"), prototype, nullptr);
    ASSERT_EQ(bankNames(list), (std::vector<std::string>{"ROCK"}));
    EXPECT_EQ(programNames(list.getBank(0)), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(list.getCurrentBankIndex(), 0);
}

TEST_F(ProgramBankFilesTest, BankFileWriteAndReadRoundTrip)
{
    ProgramBank bank(String("Rock"), prototype, &descriptor);
    bank.putProgram(makeProgram("Lead", 0.625f), true);
    const File file = at(folder / "Rock.bank");
    const Result written = ProgramBankFiles::writeBankFile(bank, file);
    ASSERT_TRUE(written.ok) << written.message;

    // One line of JSON, exactly the writer's text.
    Variant document(Variant::Type::Object);
    bank.toJson(document);
    EXPECT_EQ(readText(folder / "Rock.bank"), JSON::toJsonText(document).toStdString());

    // The bank starts with another name, so "Rock" can only have come from the file.
    ProgramBank read(String("Default"), prototype, &descriptor);
    const Result r = ProgramBankFiles::readBankFile(file, read, nullptr);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(read.getName().toStdString(), "Rock");
    EXPECT_EQ(programNames(read), (std::vector<std::string>{"Default", "Lead"}));
    // The choice of current program travels through the file too: Lead was put with true and comes
    // back as index 1.
    EXPECT_EQ(read.getCurrentProgramIndex(), 1);
    EXPECT_FLOAT_EQ(read.getProgram(1)->getParameterValue(0), 0.625f);

    Program program = makePrototype();
    // The same program also makes the trip alone, through a program file instead of a bank file.
    ASSERT_TRUE(ProgramBankFiles::writeProgramFile(*bank.getProgram(1), at(folder / "Lead.json")).ok);
    ASSERT_TRUE(ProgramBankFiles::readProgramFile(at(folder / "Lead.json"), program, nullptr).ok);
    EXPECT_EQ(program.getName().toStdString(), "Lead");
}

TEST_F(ProgramBankFilesTest, WritingABankFileThatIsALinkKeepsTheLink)
{
    // A banks folder whose files are links into a synchronised folder.
    writeText(folder / "synced" / "Rock.bank", bankDocument("Rock", {"Old"}));
    fs::create_symlink("synced/Rock.bank", folder / "Rock.bank");
    ProgramBank bank(String("Rock"), prototype, &descriptor);
    bank.putProgram(makeProgram("New", 0.5f), true);
    // If the write replaced the path itself, a plain file would stand where the link was and the
    // synchronised copy would keep the old program.
    ASSERT_TRUE(ProgramBankFiles::writeBankFile(bank, at(folder / "Rock.bank")).ok);
    EXPECT_TRUE(fs::is_symlink(folder / "Rock.bank"));
    EXPECT_NE(readText(folder / "synced" / "Rock.bank").find("\"New\""), std::string::npos);
    // No temporary file left next to the link or the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    EXPECT_EQ(filesBelow(folder / "synced"), (std::vector<std::string>{"Rock.bank"}));
}

TEST_F(ProgramBankFilesTest, JsonFuzzSeedIsABankFileAsWritten)
{
    ProgramBank bank(String("Rock"), prototype, &descriptor);
    Program lead = makeProgram("Lead", 0.625f);
    // The metadata entry and the quotes in the next program's name make the seed cover a nested
    // table and escaped characters, not just plain fields.
    lead.setMetadata(String("Cabinet"), Variant("2x12"));
    lead.commitAsDefaults();
    bank.putProgram(lead, true);
    bank.putProgram(makeProgram("Rhythm \"Crunch\"", 0.125f), false);
    const File file = at(folder / "Rock.bank");
    ASSERT_TRUE(ProgramBankFiles::writeBankFile(bank, file).ok);
    // The returned path, not the file just written, is read back below, so the seed itself must be
    // a bank that loads.
    const std::string path = PyrixTest::checkFuzzCorpusFile("json", "bank-file.json", readText(folder / "Rock.bank"));

    ProgramBank read(String("Default"), prototype, &descriptor);
    const Result r = ProgramBankFiles::readBankFile(File(path.c_str()), read, nullptr);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(programNames(read), (std::vector<std::string>{"Default", "Lead", "Rhythm \"Crunch\""}));
    EXPECT_EQ(read.getProgram(1)->getMetadata(String("Cabinet")).getString().toStdString(), "2x12");
}

TEST_F(ProgramBankFilesTest, FailedReadsLeaveTheBankUnchanged)
{
    writeText(folder / "text.bank", "not json at all");
    writeText(folder / "foreign.bank", bankDocument("Jazz", {"One"}, "Another Amp"));
    // This document is fine up to its last field, where a number stands in place of the program
    // array. A reader that applied fields as it met them would already have changed the name, the
    // read-only flag and the metadata; the checks below show that none of this sticks.
    writeText(folder / "partial.bank", "{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, "
                                       "\"Attributes\" : { \"Read Only\" : true }, \"Metadata\" : { \"A\" : 1 }, "
                                       "\"Programs\" : 7 }");
    struct Case
    {
        const char* file;
        const char* message; // null: any message
    };
    const Case cases[] = {{"missing.bank", nullptr},
                          {"text.bank", nullptr},
                          {"foreign.bank", "Application name doesn't match."},
                          {"partial.bank", "Error parsing programs array."}};
    for (const Case& c : cases)
    {
        // A fresh bank for each case keeps a change made by one failed read from showing up in the
        // next.
        ProgramBank bank(String("Rock"), prototype, &descriptor);
        const Result r = ProgramBankFiles::readBankFile(at(folder / c.file), bank, nullptr);
        EXPECT_FALSE(r.ok) << c.file;
        if (c.message != nullptr)
        {
            EXPECT_EQ(r.message.toStdString(), c.message);
        }
        EXPECT_EQ(bank.getName().toStdString(), "Rock");
        EXPECT_FALSE(bank.isReadOnly()) << c.file;
        EXPECT_TRUE(bank.getMetadata().isEmpty()) << c.file;
        EXPECT_EQ(programNames(bank), (std::vector<std::string>{"Default"}));
    }
}

TEST_F(ProgramBankFilesTest, UnreadableFilesAreReportedAndEveryOtherBankLoads)
{
    writeText(folder / "A.bank", bankDocument("A", {"One"}));
    writeText(folder / "C.bank", bankDocument("C", {"Two"}));
    writeText(folder / "broken.bank", "{ \"Name\" : ");
    writeText(folder / "foreign.bank", bankDocument("Jazz", {"One"}, "Another Amp"));
    // A FIFO without a writer blocked loading for ever; a huge file was read
    // whole at several times its size. Sparse: the file takes no disk space.
    ASSERT_EQ(::mkfifo((folder / "pipe.bank").c_str(), 0600), 0);
    writeText(folder / "huge.bank", "{");
    // Extends the one-byte file to one byte more than the limit, 16777216 + 1 = 16777217, the size
    // named in the expected message.
    ASSERT_EQ(::truncate((folder / "huge.bank").c_str(), ProgramBankFiles::maximumFileSize + 1), 0);

    // loadBankFiles returns no result, so standard error is where the reasons for skipped files
    // can be seen.
    testing::internal::CaptureStderr();
    ProgramBankFiles::loadBankFiles(list, at(folder), String("bank"), String("C"), prototype, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bankNames(list), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(list.getCurrentBankIndex(), 1);

    // The message gives the full path of the file, so the expected text is built from the
    // temporary folder.
    const std::string prefix = "Skipped bank file '" + folder.string() + "/";
    // Three lines are compared whole. The one for broken.bank stops before its reason, so the
    // wording of the JSON parser may change without breaking this test.
    for (const std::string& line :
         {prefix + "pipe.bank': Not a regular file: a FIFO\n",
          prefix + "huge.bank': File too large: 16777217 bytes, at most 16777216\n",
          prefix + "foreign.bank': Application name doesn't match.\n", prefix + "broken.bank': "})
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\nin:\n" << errors;
    // One line for each of the four bad files and nothing about the two good ones.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;

    // The caller that has a result gets the same reason.
    for (const char* name : {"pipe.bank", "huge.bank"})
    {
        ProgramBank bank(String("Rock"), prototype, &descriptor);
        const Result r = ProgramBankFiles::readBankFile(at(folder / name), bank, nullptr);
        EXPECT_FALSE(r.ok);
        // Looks for the returned message in the output captured earlier, so both routes must give
        // the same words.
        EXPECT_NE(errors.find(r.message.toStdString()), std::string::npos) << r.message;
        EXPECT_EQ(bank.getName().toStdString(), "Rock");
    }
    Program program = makePrototype();
    EXPECT_EQ(ProgramBankFiles::readProgramFile(at(folder / "pipe.bank"), program, nullptr).message.toStdString(),
              "Not a regular file: a FIFO");

    // A program file of the folder layout, and the conversion, likewise.
    const fs::path root = folder / "root";
    writeText(root / "Rock" / "Lead.json", programDocument("Lead", "Rock", 3));
    ASSERT_EQ(::mkfifo((root / "Rock" / "Pipe.json").c_str(), 0600), 0);
    ProgramBankAggregator folders(&descriptor);
    testing::internal::CaptureStderr();
    // Conversion announces the files it creates on standard output, so that stream is captured as
    // well.
    testing::internal::CaptureStdout();
    ProgramBankFiles::loadBanksFromFolders(folders, at(root), String("json"), String("Rock"), prototype, nullptr);
    const bool converted = ProgramBankFiles::convertBankFilesToProgramFiles(
        &descriptor, at(folder), String("bank"), at(folder / "converted"), String("json"), prototype, nullptr);
    testing::internal::GetCapturedStdout();
    const std::string more = testing::internal::GetCapturedStderr();
    // The FIFO is left out and the bank still has its Lead, next to the Default copied from the
    // prototype.
    EXPECT_EQ(programNames(folders.getBank(0)), (std::vector<std::string>{"Default", "Lead"}));
    EXPECT_NE(more.find("Skipped program file '" + (root / "Rock" / "Pipe.json").string() +
                        "': Not a regular file: a FIFO\n"),
              std::string::npos)
        << more;
    // Files that cannot be read do not make the conversion fail; they are reported and passed
    // over. ConversionStopsAtTheFirstFileItCannotWrite covers the case that returns false.
    EXPECT_TRUE(converted);
    EXPECT_NE(more.find(prefix + "pipe.bank': Not a regular file: a FIFO\n"), std::string::npos) << more;
    // The conversion writes what the bank files contain and adds no default bank or program,
    // unlike loading.
    EXPECT_EQ(filesBelow(folder / "converted"), (std::vector<std::string>{"A/One.json", "C/Two.json"}));
}

TEST_F(ProgramBankFilesTest, StoredValuesOutsideTheNormalisedRangeAreLimited)
{
    // "Gain" spans 0..10: a stored 1e30 would have reached the processor as
    // a gain of 1e31. 1e39 is beyond the float range: not a number to take,
    // so "Level" keeps its prototype value.
    writeText(folder / "Hot.bank",
              "{ \"Name\" : \"Hot\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Programs\" : [ "
              "{ \"Name\" : \"Loud\", \"Parameters\" : [ { \"Gain\" : 1e30 }, { \"Bass\" : -7 }, "
              "{ \"Level\" : 1e39 } ] }, "
              "{ \"Name\" : \"Tame\", \"Parameters\" : [ { \"Gain\" : 0.3 }, { \"Bass\" : 1 }, "
              "{ \"Level\" : 0 } ] } ], \"Default Program\" : 0 }");
    ProgramBankFiles::loadBankFiles(list, at(folder), String("bank"), String("Hot"), prototype, nullptr);
    ASSERT_EQ(bankNames(list), (std::vector<std::string>{"Hot"}));
    const ProgramBank& bank = list.getBank(0);
    ASSERT_EQ(programNames(bank), (std::vector<std::string>{"Loud", "Tame"}));

    struct Expected
    {
        int program;
        int parameter;
        float value;
    };
    // The columns are program, parameter and value, with Gain, Bass and Level as parameters 0, 1
    // and 2. In Loud, 1e30 is cut to 1, -7 is raised to 0, and the Level that does not fit a float
    // stays at 0.75. Tame lies inside the range, both ends included, and passes unchanged.
    const Expected table[] = {{0, 0, 1.0f}, {0, 1, 0.0f}, {0, 2, 0.75f}, {1, 0, 0.3f}, {1, 1, 1.0f}, {1, 2, 0.0f}};
    for (const Expected& e : table)
    {
        SCOPED_TRACE(testing::Message() << "program " << e.program << ", parameter " << e.parameter);
        EXPECT_FLOAT_EQ(bank.getProgram(e.program)->getParameterValue(e.parameter), e.value);
        // The default is limited along with the value; otherwise going back to defaults would
        // bring the excessive number in again.
        EXPECT_FLOAT_EQ(bank.getProgram(e.program)->getParameterDefaultValue(e.parameter), e.value);
    }

    // Written back, the file holds the limited values.
    ASSERT_TRUE(ProgramBankFiles::writeBankFile(bank, at(folder / "Hot.bank")).ok);
    // Reading into a new bank shows that the values came through the file and not from the bank
    // still in memory.
    ProgramBank reread(String("Default"), prototype, &descriptor);
    ASSERT_TRUE(ProgramBankFiles::readBankFile(at(folder / "Hot.bank"), reread, nullptr).ok);
    EXPECT_FLOAT_EQ(reread.getProgram(0)->getParameterValue(0), 1.0f);
    EXPECT_FLOAT_EQ(reread.getProgram(0)->getParameterValue(1), 0.0f);
}

TEST_F(ProgramBankFilesTest, FailingWriteKeepsTheOldFileAndReportsIt)
{
    const fs::path path = folder / "Rock.bank";
    const std::string old = bankDocument("Rock", {"Old"});
    writeText(path, old);

    ProgramBank bank(String("Rock"), prototype, &descriptor);
    // Twenty programs make a document well over the 256 bytes allowed below, so the write must
    // break off partway.
    for (int i = 0; i < 20; ++i)
        bank.putProgram(makeProgram(("Program " + std::to_string(i)).c_str(), 0.5f), false);
    {
        // The limit lasts until the end of this block, so the checks that follow run without it.
        PyrixTest::FileSizeLimit limit(256);
        // If the limit could not be set, the write would succeed and the test would show nothing
        // about failure.
        ASSERT_TRUE(limit.active);
        const Result r = ProgramBankFiles::writeBankFile(bank, at(path));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.isNullOrEmpty());
    }
    // The old text is complete, so the failing write cannot have truncated or partly overwritten
    // the target itself.
    EXPECT_EQ(readText(path), old);
    EXPECT_EQ(filesBelow(folder), (std::vector<std::string>{"Rock.bank"})); // no stray temporary file

    // A folder that does not exist: reported, nothing created.
    const Result r = ProgramBankFiles::writeBankFile(bank, at(folder / "missing" / "Rock.bank"));
    EXPECT_FALSE(r.ok);
    // Writing a bank file does not make the folder for it, whereas the conversion makes its
    // folders as needed.
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ProgramBankFilesTest, FolderLayoutCorrectsNamesAndKeepsFileVersions)
{
    const fs::path root = folder / "root";
    // The file name and the name inside differ. The file name wins, and the program appears as
    // Lead in the list below.
    writeText(root / "Rock" / "Lead.json", programDocument("Solo", "Rock", 3));
    // This program is read-only and keeps its inner name: the list below has Other, not Fixed,
    // although the message about the mismatch is printed for it too.
    writeText(root / "Rock" / "Fixed.json", programDocument("Other", "Rock", 4, true));
    // The names agree here, but the document claims another bank; the folder decides, and the
    // program ends up in Rock.
    writeText(root / "Rock" / "Clean.json", programDocument("Clean", "Jazz", 5));
    writeText(root / "Rock" / "notes.txt", "x");
    writeText(root / "Rock" / "bad.json", "{");
    // A folder whose name starts with a dot and, next, a file lying directly in the root must not
    // turn into banks.
    writeText(root / ".hidden" / "A.json", programDocument("A", ".hidden", 1));
    writeText(root / "plain.json", programDocument("plain", "root", 1));
    writeText(root / "Blues" / "Default.json", programDocument("Default", "Blues", 8));

    testing::internal::CaptureStdout();
    ProgramBankFiles::loadBanksFromFolders(list, at(root), String("json"), String("Rock"), prototype, nullptr);
    const std::string output = testing::internal::GetCapturedStdout();

    ASSERT_EQ(bankNames(list), (std::vector<std::string>{"Blues", "Rock"}));
    EXPECT_EQ(list.getCurrentBankIndex(), 1);
    const ProgramBank& rock = list.getBank(1);
    // The prototype copy stays; names sorted ignoring case.
    EXPECT_EQ(programNames(rock), (std::vector<std::string>{"Clean", "Default", "Lead", "Other"}));
    std::vector<int> versions;
    for (int i = 0; i < rock.getNumPrograms(); ++i)
    {
        versions.push_back(rock.getProgram(i)->getVersion());
        // Holds for all four programs, the read-only one and the one that claimed Jazz included.
        EXPECT_EQ(rock.getProgram(i)->getBankName().toStdString(), "Rock");
    }
    // In list order: Clean 5, Default with the bank's own version, Lead 3 and Other 4. Correcting
    // a name or a bank must not count as an edit that changes the version read from the file.
    EXPECT_EQ(versions, (std::vector<int>{5, rock.getVersion(), 3, 4}));
    EXPECT_FLOAT_EQ(rock.getProgram(2)->getParameterValue(0), 0.125f);

    // A file named like the prototype replaces its copy.
    const ProgramBank& blues = list.getBank(0);
    EXPECT_EQ(programNames(blues), (std::vector<std::string>{"Default"}));
    // Version 8 can only come from the file, so the single Default is the loaded program and not
    // the copy of the prototype.
    EXPECT_EQ(blues.getProgram(0)->getVersion(), 8);

    EXPECT_NE(output.find("Loaded program file 'Lead' with mismatched name 'Solo'. Correcting... \n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Loaded program file 'Fixed' with mismatched name 'Other'. Correcting... \n"),
              std::string::npos);
    EXPECT_NE(output.find("Loaded program file from folder 'Rock' with mismatched bank name 'Jazz'. Correcting... \n"),
              std::string::npos);
}

TEST_F(ProgramBankFilesTest, ConversionWritesOneFolderPerBank)
{
    const fs::path source = folder / "source";
    const fs::path target = folder / "target";
    // Covers three changes of name. "Default" becomes "User Presets 1" as a bank and "User Preset
    // 1" as a program, "Lead/Solo: 2" loses its slash and colon, and the blanks around "Trim me"
    // are cut off.
    writeText(source / "a.bank", bankDocument("Default", {"Default", "Lead/Solo: 2", "  Trim me  "}));
    writeText(source / "b.bank", bankDocument("...Dots", {"One"}));
    writeText(source / "c.bank", "not json");
    writeText(source / "d.txt", bankDocument("Ignored", {"One"}));

    testing::internal::CaptureStdout();
    // The result is true although c.bank is not JSON: an unreadable source is skipped, not treated
    // as a failed conversion.
    EXPECT_TRUE(ProgramBankFiles::convertBankFilesToProgramFiles(&descriptor, at(source), String("bank"), at(target),
                                                                 String("json"), prototype, nullptr));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(filesBelow(target),
              (std::vector<std::string>{"Dots/One.json", "User Presets 1/LeadSolo 2.json",
                                        "User Presets 1/Trim me.json", "User Presets 1/User Preset 1.json"}));
    EXPECT_NE(output.find("Created program file: " + (target / "Dots" / "One.json").string() + "\n"), std::string::npos)
        << output;

    // The written file is a program document carrying the layout's names.
    Program read = makePrototype();
    ASSERT_TRUE(
        ProgramBankFiles::readProgramFile(at(target / "User Presets 1" / "User Preset 1.json"), read, nullptr).ok);
    // The new name is written into the document as well, so that loading the folder layout later
    // finds no mismatch to correct.
    EXPECT_EQ(read.getName().toStdString(), "User Preset 1");
    EXPECT_EQ(read.getBankName().toStdString(), "User Presets 1");

    // Converting again replaces the files rather than appending to them.
    const std::string first = readText(target / "Dots" / "One.json");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ProgramBankFiles::convertBankFilesToProgramFiles(&descriptor, at(source), String("bank"), at(target),
                                                                 String("json"), prototype, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readText(target / "Dots" / "One.json"), first);

    // A source folder that does not exist has nothing to convert, and that counts as success.
    EXPECT_TRUE(ProgramBankFiles::convertBankFilesToProgramFiles(&descriptor, at(folder / "none"), String("bank"),
                                                                 at(target), String("json"), prototype, nullptr));
}

TEST_F(ProgramBankFilesTest, NamesFromFilesNeverLeaveTheTargetFolder)
{
    const fs::path source = folder / "source";
    // The target lies two levels down, so that a name climbing with "../../" would land in the
    // test's own folder, where the listing below still sees it.
    const fs::path target = folder / "deep" / "target";
    // Slashes, backslashes and leading dots are removed, so "../../etc/passwd" becomes the single
    // name "etcpasswd". Nothing remains of "/" and "..", and no file is written for them.
    writeText(source / "1.bank", bankDocument("../x", {"../evil", "/", "..", "../../etc/passwd", "\\\\up"}));
    // For this bank and the next one nothing remains of the folder name, and their programs are
    // not written at all.
    writeText(source / "2.bank", bankDocument("..", {"One"}));
    writeText(source / "3.bank", bankDocument("/", {"One"}));
    // The dollar sign and braces are legal in file names and stay as typed: the name is not
    // expanded as a variable.
    writeText(source / "4.bank", bankDocument("../../outside", {".hidden", "${home}"}));

    testing::internal::CaptureStdout();
    EXPECT_TRUE(ProgramBankFiles::convertBankFilesToProgramFiles(&descriptor, at(source), String("bank"), at(target),
                                                                 String("json"), prototype, nullptr));
    testing::internal::GetCapturedStdout();

    // Everything written lies inside the target folder.
    std::vector<std::string> all = filesBelow(folder);
    // rfind with a start position of 0 can match only at the beginning, so this tests for a
    // prefix.
    for (const std::string& file : all)
        EXPECT_TRUE(file.rfind("source/", 0) == 0 || file.rfind("deep/target/", 0) == 0) << file;
    EXPECT_EQ(filesBelow(target), (std::vector<std::string>{"outside/${home}.json", "outside/hidden.json",
                                                            "x/etcpasswd.json", "x/evil.json", "x/up.json"}));
}

TEST_F(ProgramBankFilesTest, ConversionStopsAtTheFirstFileItCannotWrite)
{
    const fs::path source = folder / "source";
    writeText(source / "a.bank", bankDocument("Rock", {"One", "Two"}));
    // The target lies below a plain file, so no folder can be made there.
    writeText(folder / "blocker", "x");
    const fs::path target = folder / "blocker" / "target";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ProgramBankFiles::convertBankFilesToProgramFiles(&descriptor, at(source), String("bank"), at(target),
                                                                  String("json"), prototype, nullptr));
    const std::string output = testing::internal::GetCapturedStdout();
    // The whole output is this one line, so the conversion stopped at One and did not go on to try
    // Two.
    EXPECT_EQ(output,
              "Error creating program file '" + (target / "Rock" / "One.json").string() + "' - quitting process.\n");
}

TEST(ProgramBankFileNamesTest, LegalFileNames)
{
    struct Case
    {
        const char* name;
        const char* legal;
    };
    // Illegal characters are dropped rather than replaced, and blanks and dots at the front go as
    // well: "../x" loses its slash, then both dots. A name may end up empty, and callers must be
    // ready for that. Dots further in and characters outside ASCII stay.
    const Case cases[] = {
        {"Lead", "Lead"},
        {"  Lead \t", "Lead"},
        {"a/b:c", "abc"},
        {"\"#@,;:<>*^|?\\/x", "x"},
        {"../x", "x"},
        {"..", ""},
        {"/", ""},
        {"...Dots", "Dots"},
        {" .x", "x"},
        {"Default", "Default"},
        {"Crunch 2.0", "Crunch 2.0"},
        {"Ünïcödé ☃", "Ünïcödé ☃"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramBankFiles::legalFileName(String(c.name)).toStdString(), c.legal) << c.name;
    EXPECT_EQ(ProgramBankFiles::legalFileName(String()).toStdString(), "");

    // At most 128 characters; a short extension survives the cut.
    const std::string longName(200, 'a');
    EXPECT_EQ(ProgramBankFiles::legalFileName(String(longName)).toStdString(), std::string(128, 'a'));
    // The extension takes 5 of the 128 characters, which leaves 123 for the name.
    EXPECT_EQ(ProgramBankFiles::legalFileName(String(longName + ".json")).toStdString(),
              std::string(123, 'a') + ".json");
    // The last letter takes two bytes in UTF-8, so the text has 151 characters in 152 bytes; the
    // limit is checked here in characters.
    EXPECT_EQ(ProgramBankFiles::legalFileName(String(std::string(150, 'e') + "\xC3\xA9")).length(), 128);

    EXPECT_EQ(ProgramBankFiles::bankFolderName(String("Default")).toStdString(), "User Presets 1");
    // The replacement applies to the exact spelling "Default"; any other case is an ordinary name.
    EXPECT_EQ(ProgramBankFiles::bankFolderName(String("default")).toStdString(), "default");
    EXPECT_EQ(ProgramBankFiles::programFileName(String("Default")).toStdString(), "User Preset 1");
    EXPECT_EQ(ProgramBankFiles::programFileName(String("A/B")).toStdString(), "AB");
}

TEST(ProgramBankFileNamesTest, ExtensionMatchIsExact)
{
    struct Case
    {
        const char* path;
        const char* extension;
        bool matches;
    };
    // Case counts, a leading dot in the wanted extension does not, and what matters is the last
    // extension: "x.bank.txt" is a txt file.
    const Case cases[] = {
        {"/b/Rock.bank", "bank", true},   {"/b/Rock.bank", ".bank", true}, {"/b/Rock.Bank", "bank", false},
        {"/b/Rock.BANK", ".bank", false}, {"/b/Rock.txt", "bank", false},  {"/b/Rock", "bank", false},
        {"/b/x.bank.txt", "bank", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramBankFiles::matchesExtension(File(c.path), String(c.extension)), c.matches)
            << c.path << " " << c.extension;
}

// A bank holds at most 999 programs (they are addressed by number): a bank
// document listing more is refused before any program is read, with the
// reason, and the bank stays as it was; 999 programs all load.
TEST_F(ProgramBankFilesTest, BanksOfAtMost999ProgramsLoad)
{
    struct Case
    {
        int programs;
        const char* message; // null: loads
    };
    // 999 and 1000 sit on either side of the limit. The message for 25000 gives the full number
    // listed, so the count does not stop at the first program too many.
    const Case cases[] = {{1, nullptr},
                          {999, nullptr},
                          {1000, "Too many programs: 1000 listed, a bank holds at most 999."},
                          {25000, "Too many programs: 25000 listed, a bank holds at most 999."}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.programs);
        std::vector<std::string> names;
        for (int i = 0; i < c.programs; ++i)
            names.push_back("P" + std::to_string(i));
        writeText(folder / "many.bank", bankDocument("Many", names));
        ProgramBank bank(String("Rock"), prototype, &descriptor);
        const Result r = ProgramBankFiles::readBankFile(at(folder / "many.bank"), bank, nullptr);
        if (c.message == nullptr)
        {
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(bank.getName().toStdString(), "Many");
            // The programs come back in the order of the document, where P2 stands before P10, and
            // the bank's initial Default is gone.
            EXPECT_EQ(programNames(bank), names);
            for (int i = 0; i < bank.getNumPrograms(); ++i)
                EXPECT_EQ(bank.getProgram(i)->getBankName().toStdString(), "Many");
        }
        else
        {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message.toStdString(), c.message);
            EXPECT_EQ(bank.getName().toStdString(), "Rock");
            EXPECT_EQ(programNames(bank), (std::vector<std::string>{"Default"}));
        }
    }
}

namespace
{
// Converted once to the type of string sizes, so the sums and comparisons below do not mix integer
// types.
constexpr size_t bankSizeCap = static_cast<size_t>(ProgramBankFiles::maximumFileSize);

// A bank document of about the size cap: the head, then units until the cap,
// then the tail.
std::string bankAtTheSizeCap(const std::string& head, const std::function<std::string(size_t)>& unit,
                             const std::string& tail)
{
    std::string text = head;
    text.reserve(bankSizeCap);
    for (size_t i = 0;; ++i)
    {
        const std::string next = unit(i);
        // The tail is counted before a unit is added, so the text never exceeds the cap and can
        // still be closed properly. A unit that does not fit is left out whole, and the loop ends
        // there.
        if (text.size() + next.size() + tail.size() > bankSizeCap)
            break;
        text += next;
    }
    return text + tail;
}

const char* const bankHead = "{ \"Name\" : \"Big\", \"Application\" : { \"Name\" : \"Corvane\" }, ";
}

// Bank files at the size cap are read, or refused, in bounded time and in
// memory bounded by a small multiple of their size: each is read in a child
// process whose processor time and address space are limited. (100,000
// minimal programs once took 25 s and 3.7 GB.)
TEST_F(ProgramBankFilesTest, BankFilesAtTheSizeCapReadInBoundedTimeAndMemory)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the sanitizer's shadow memory makes an address-space limit meaningless";
    struct Case
    {
        const char* what;
        std::string document;
        bool loads;
        int programs;
    };
    // Each entry ends in a comma, so whoever uses the run has to close the list with one more
    // element, the "{}" below.
    const std::string parameterRun = [] {
        std::string run;
        for (int i = 0; i < 700; ++i)
            run += "{ \"Gain\" : 0.5 }, ";
        return run;
    }();
    // Three ways to fill a file of this size: far too many tiny programs, which must be refused;
    // the most programs allowed, each with hundreds of entries for the same parameter; and a
    // single huge table. In the first two the program list closes after a comma, which the reader
    // accepts, as the second case loads.
    const Case cases[] = {
        {"minimal programs",
         bankAtTheSizeCap(
             std::string(bankHead) + "\"Programs\" : [ ",
             [](size_t i) { return "{ \"Name\" : \"P" + std::to_string(i) + "\" }, "; }, "] }"),
         false, 0},
        {"999 programs of many parameter entries",
         bankAtTheSizeCap(
             std::string(bankHead) + "\"Programs\" : [ ",
             [&parameterRun](size_t i) {
                 // From index 999 on, the unit is as long as the cap itself and cannot fit, which
                 // ends the loop with exactly 999 programs. At about 12.6 KB each they take some
                 // 12.6 MB, so all of them fit below the cap of 16 MiB.
                 return i >= 999 ? std::string(bankSizeCap, ' ')
                                 : "{ \"Name\" : \"P" + std::to_string(i) + "\", \"Parameters\" : [ " + parameterRun +
                                       "{} ] }, ";
             },
             "] }"),
         true, 999},
        {"one bank metadata table",
         bankAtTheSizeCap(
             std::string(bankHead) + "\"Metadata\" : { ",
             [](size_t i) { return "\"K" + std::to_string(i) + "\" : 1, "; },
             "\"Last\" : 2 }, \"Programs\" : [ { \"Name\" : \"P\" } ] }"),
         true, 1},
    };
    const File file = at(folder / "big.bank");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The document is built and written out here in the parent, so the limits apply to the
        // reading and not to the making of the file.
        writeText(folder / "big.bank", c.document);
        // 48 times the cap of 16777216 bytes is 768 MiB of address space.
        const std::string failure = PyrixTest::failureWithinBounds(48 * uint64_t(bankSizeCap), 60, [&] {
            // The bank is made inside the child, and the outcome is handed back as a plain bool,
            // because a Googletest expectation failing in another process would not reach this
            // test.
            ProgramBank bank(String("Rock"), prototype, &descriptor);
            const Result r = ProgramBankFiles::readBankFile(file, bank, nullptr);
            // A refusal must also leave the bank with the single program it started with.
            if (!c.loads)
                return !r.ok && bank.getNumPrograms() == 1;
            return r.ok && bank.getNumPrograms() == c.programs;
        });
        EXPECT_EQ(failure, "");
    }
}
