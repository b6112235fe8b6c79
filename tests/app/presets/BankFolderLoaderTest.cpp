/*
 * Checks how a folder of bank files becomes an in-memory list of banks, using real files written
 * for each case. A test fills a fresh folder, runs the scan into a `Loaded`, then compares bank
 * names, order, current bank and programs, and often the bytes left on disk. Damage is handled at
 * two levels: an unusable file is passed over whole and listed in `skipped`, while a bad entry
 * inside a usable bank is dropped and noted in a separate, optional list. Later tests cover
 * upgrading after loading, limits on program count and resources, and changes to a bank whose name
 * belongs to an unreadable file.
 */
#include "app/presets/BankFiles.h"
#include "app/presets/BankFolderLoader.h"
#include "app/presets/FactoryBankTexts.h"
#include "app/presets/FactoryBanks.h"
#include "app/presets/LegacyImpulseResponseNames.h"
#include "app/presets/ProgramUpgrade.h"
#include "framework/ProgramBankFiles.h"
#include "support/BoundedChild.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using PresetTest::readFile;
using PresetTest::writeFile;
using Pyrix::File;
using Pyrix::String;

namespace
{
// Result of one scan: the banks in their final order and the files that were passed over, each
// with a path and a reason.
struct Loaded
{
    Pyrix::ProgramBankAggregator banks{&PresetTest::descriptor()};
    std::vector<SkippedBankFile> skipped;

    // Names come in bank index order, so comparing this list checks positions as well as which
    // banks exist.
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (int i = 0; i < banks.getNumBanks(); ++i)
            list.push_back(banks.getBank(i).getName().toStdString());
        return list;
    }
    std::string current() const { return banks.getCurrentBank().getName().toStdString(); }
};

// Leaves out the scan's optional last argument, so entries dropped inside a bank go unseen here; a
// test that needs them calls `loadBanksFolder` itself.
Loaded load(const File& folder)
{
    Loaded loaded;
    BankFolderLoader::loadBanksFolder(loaded.banks, folder, PresetTest::prototype(),
                                      String(BankFolderLoader::artistBankName), loaded.skipped);
    return loaded;
}

// A small valid bank document of this product.
std::string bankText(const std::string& name, const std::string& programs = "")
{
    // Both `name` and `programs` are pasted in without escaping, which lets tests plant broken
    // JSON. An empty `programs` gives the single program "P1", so this helper cannot write a bank
    // with an empty program list.
    const std::string list = programs.empty()
                                 ? R"({"Name": "P1", "Parameters": [{"Amp1 Gain": 0.25}], "Metadata": {"IRPath": ""}})"
                                 : programs;
    // "Default Program" must stay the last text with exactly this spacing, because the
    // default-program test searches for it and replaces it.
    return R"({"Name": ")" + name + R"(", "Application": {"Name": "VDK Sonavel - Corvane"}, "Programs": [)" + list +
           R"(], "Default Program": 0})";
}
}

TEST(BankFolderLoader, NoFolderGivesOneDefaultBankWithTheDefaultProgram)
{
    // The "Banks" child is never created here, so the scan is pointed at a path inside the fresh
    // folder that has nothing behind it.
    const Loaded loaded = load(PresetTest::freshFolder("load-none").resolveChild("Banks"));
    EXPECT_EQ(std::vector<std::string>{"Default"}, loaded.names());
    EXPECT_EQ("Default", loaded.current());
    ASSERT_EQ(1, loaded.banks.getCurrentBank().getNumPrograms());
    EXPECT_EQ(String("Default"), loaded.banks.getCurrentBank().getProgram(0)->getName());
}

TEST(BankFolderLoader, FactoryBanksLoadInNameOrderWithTheArtistsBankCurrent)
{
    const File folder = PresetTest::freshFolder("load-factory");
    ASSERT_TRUE(FactoryBanks::installInto(folder));
    // Neither of these two files counts as a bank file: the extension is matched with its case,
    // and ".bank" has to end the name. They are ignored silently, so they appear neither among the
    // names nor in `skipped`.
    writeFile(folder.resolveChild("Upper.BANK"), bankText("Upper"));
    writeFile(folder.resolveChild("Twice.bank.old"), bankText("Twice"));
    const Loaded loaded = load(folder);
    // This order fixes the indexes used below: 0 is "Corvane", 1 is "Derrowin" and 2 is "Vardeck".
    EXPECT_EQ((std::vector<std::string>{"Corvane", "Derrowin", "Vardeck"}), loaded.names());
    EXPECT_TRUE(loaded.skipped.empty());
    EXPECT_EQ("Corvane", loaded.current());
    const Pyrix::ProgramBank& artist = loaded.banks.getCurrentBank();
    ASSERT_EQ(25, artist.getNumPrograms());
    EXPECT_EQ(0, artist.getCurrentProgramIndex());
    EXPECT_EQ(String("01 XQ Amp 1"), artist.getCurrentProgram()->getName());
    EXPECT_EQ(String("25 Artist Tone - Summit Rhythm"), artist.getProgram(24)->getName());
    EXPECT_TRUE(artist.getProgram(3)->isReadOnly());
    // Loading does not upgrade: the version stays 0 until `ProgramUpgrade::upgradeBank` is called
    // as a separate step.
    EXPECT_EQ(0, artist.getProgram(3)->getVersion());
    EXPECT_EQ(13, loaded.banks.getBank(2).getNumPrograms());
    EXPECT_EQ(7, loaded.banks.getBank(1).getNumPrograms());
}

TEST(BankFolderLoader, UnreadableFilesLoadNothingKeepEveryOtherBankAndSayWhy)
{
    const std::string factory = kMakerBankJson;
    // Ends up as 601 opening brackets, one from here and 600 from the loop, to nest far deeper
    // than a real bank does.
    std::string deep = "[";
    for (int i = 0; i < 600; ++i)
        deep += "[";
    const struct Case
    {
        const char* what;
        // A `std::string` and not a C string, because one case holds a NUL byte: 10 characters of
        // a valid document, the NUL, then the whole document. A C string would end at the NUL and
        // test a plain truncation instead. In the UTF-8 case, the byte E9 opens a multi-byte
        // sequence, but a quote follows it.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{\"Name\": "},
        {"truncated", factory.substr(0, factory.size() / 2)},
        {"another product", R"({"Name": "X", "Application": {"Name": "Other"}, "Programs": []})"},
        {"name of the wrong type", R"({"Name": 5, "Application": {"Name": "VDK Sonavel - Corvane"}})"},
        {"programs not an array", R"({"Name": "X", "Application": {"Name": "VDK Sonavel - Corvane"}, "Programs": {}})"},
        {"deep nesting", bankText("X", R"({"Name": "A", "Parameters": [], "Metadata": {"MIDI Bindings": )" + deep)},
        {"a name that is no file name", bankText("..")},
        {"a name of separators", bankText("/\\\\/")},
        {"not UTF-8", bankText("Caf\xe9")},
        {"a NUL byte", std::string(bankText("X").c_str(), 10) + std::string(1, '\0') + bankText("X")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const File folder = PresetTest::freshFolder("load-damaged");
        // The good files sort on either side of "Damaged.bank", so the test shows that the scan
        // carries on after a bad file and keeps what it had loaded before it.
        writeFile(folder.resolveChild("A good one.bank"), bankText("A good one"));
        writeFile(folder.resolveChild("Damaged.bank"), c.bytes);
        writeFile(folder.resolveChild("Zed.bank"), bankText("Zed"));
        const Loaded loaded = load(folder);
        // "Default" comes last because no loaded bank has that name or the artist bank's name, so
        // the scan adds a fresh one after the user's banks.
        EXPECT_EQ((std::vector<std::string>{"A good one", "Zed", "Default"}), loaded.names());
        // Must be an ASSERT: the next lines read element 0, which would be out of bounds on an
        // empty list.
        ASSERT_EQ(1u, loaded.skipped.size());
        EXPECT_EQ(folder.resolveChild("Damaged.bank").getPath(), loaded.skipped[0].path);
        EXPECT_FALSE(loaded.skipped[0].reason.isNullOrEmpty());
        EXPECT_EQ(c.bytes, readFile(folder.resolveChild("Damaged.bank")));
    }
}

TEST(BankFolderLoader, ABadEntryIsDroppedAndTheRestOfItsBankLoads)
{
    // Each bank holds a good program "A" (with "Amp1 Gain" 0.25) beside the
    // entry under test, in program "B" or as a program of its own.
    const std::string good = R"({"Name": "A", "Parameters": [{"Amp1 Gain": 0.25}]})";
    // Marker for "the file's value was not taken". It lies outside the 0 to 1 range that loaded
    // gains are held to, so it cannot be mistaken for a real expectation; the comparison below
    // swaps it for the prototype's own default.
    const float kept = -1.0f;
    const Pyrix::Program& prototype = PresetTest::prototype();
    const float defaultGain = prototype.getParameterValue(prototype.indexOfParameter(String("Amp1 Gain")));
    // Each row carries a single fault, which is why exactly one note is expected per row.
    // Out-of-range numbers are clamped and not dropped: 2 and 1e300 become 1, and -0.5 becomes 0.
    // A value of the wrong type is dropped, and the parameter keeps its default.
    const struct Case
    {
        const char* what;
        std::string programs;
        // Where this is just "A", the faulty program is gone entirely and `gainOfB` is not looked
        // at.
        std::vector<std::string> loadedPrograms;
        float gainOfB;           // "Amp1 Gain" of "B" when it loads (kept: the default)
        const char* droppedNote; // a part of the line that says what went
    } cases[] = {
        {"a program not an object", good + ", 7", {"A"}, 0.0f, "dropped program 1"},
        {"a program without parameters", good + R"(, {"Name": "B"})", {"A"}, 0.0f, "'B'"},
        {"a value as text",
         good + R"(, {"Name": "B", "Parameters": [{"Amp1 Gain": "0.5"}, {"Amp1 Bass": 0.75}]})",
         {"A", "B"},
         kept,
         "'Amp1 Gain', not a number"},
        {"a huge value",
         good + R"(, {"Name": "B", "Parameters": [{"Amp1 Gain": 1e300}]})",
         {"A", "B"},
         1.0f,
         "'Amp1 Gain' set to 1"},
        {"a value beyond 1",
         good + R"(, {"Name": "B", "Parameters": [{"Amp1 Gain": 2}]})",
         {"A", "B"},
         1.0f,
         "'Amp1 Gain' set to 1"},
        {"a value below 0",
         good + R"(, {"Name": "B", "Parameters": [{"Amp1 Gain": -0.5}]})",
         {"A", "B"},
         0.0f,
         "'Amp1 Gain' set to 0"},
        {"an unknown parameter",
         good + R"(, {"Name": "B", "Parameters": [{"Amp9 Gain": 0.5}, {"Amp1 Gain": 0.75}]})",
         {"A", "B"},
         0.75f,
         "unknown parameter 'Amp9 Gain'"},
        {"an entry of two members",
         good + R"(, {"Name": "B", "Parameters": [{"Amp1 Gain": 0.75, "X": 1}]})",
         {"A", "B"},
         kept,
         "parameter entry 0"},
        {"metadata of the wrong type",
         good + R"(, {"Name": "B", "Parameters": [], "Metadata": {"IRPath": 3}})",
         {"A", "B"},
         kept,
         "metadata 'IRPath'"},
        {"an unknown metadata key",
         good + R"(, {"Name": "B", "Parameters": [], "Metadata": {"Evil": ""}})",
         {"A", "B"},
         kept,
         "unknown metadata key 'Evil'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const File folder = PresetTest::freshFolder("load-dropped");
        const std::string text = bankText("Mended", c.programs);
        writeFile(folder.resolveChild("Mended.bank"), text);
        // Kept apart from `loaded.skipped`, since a bank that loses an entry still loads and must
        // not be reported as a skipped file.
        std::vector<SkippedBankFile> dropped;
        Loaded loaded;
        BankFolderLoader::loadBanksFolder(loaded.banks, folder, PresetTest::prototype(),
                                          String(BankFolderLoader::artistBankName), loaded.skipped, &dropped);
        EXPECT_TRUE(loaded.skipped.empty());
        ASSERT_EQ((std::vector<std::string>{"Mended", "Default"}), loaded.names());
        const Pyrix::ProgramBank& bank = loaded.banks.getBank(0);
        std::vector<std::string> programs;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            programs.push_back(bank.getProgram(i)->getName().toStdString());
        EXPECT_EQ(c.loadedPrograms, programs);
        const Pyrix::Program& a = *bank.getProgram(0);
        // A fault in the neighbouring entry must not disturb the good program, whose 0.25 comes
        // from the file.
        EXPECT_FLOAT_EQ(0.25f, a.getParameterValue(a.indexOfParameter(String("Amp1 Gain"))));
        if (bank.getNumPrograms() > 1)
        {
            const Pyrix::Program& b = *bank.getProgram(1);
            EXPECT_FLOAT_EQ(c.gainOfB == kept ? defaultGain : c.gainOfB,
                            b.getParameterValue(b.indexOfParameter(String("Amp1 Gain"))));
            // An unknown key is not stored on the program. "IRPath" stays a string even in the row
            // where the file gives the number 3, so code reading it later does not meet another
            // type.
            EXPECT_FALSE(b.hasMetadata(String("Evil")));
            EXPECT_TRUE(b.getMetadataEntry(String("IRPath")).value.isString());
        }
        ASSERT_EQ(1u, dropped.size());
        EXPECT_EQ(folder.resolveChild("Mended.bank").getPath(), dropped[0].path);
        EXPECT_NE(std::string::npos, dropped[0].reason.toStdString().find(c.droppedNote)) << dropped[0].reason;
        EXPECT_EQ(text, readFile(folder.resolveChild("Mended.bank"))) << "the scan changes no file";
    }
}

// The index in the file counts the entries as written, including dropped ones. Here 7 is entry 0,
// "A" is 1 and "B" is 2, so "2" must select "B" although it loads as program 1. An index that
// points at the dropped entry, lies past the end or is written as text falls back to the first
// loaded program, "A".
TEST(BankFolderLoader, TheDefaultProgramFollowsItsProgramPastDroppedOnesAndElseIsTheFirst)
{
    const std::string programs = R"(7, {"Name": "A", "Parameters": []}, {"Name": "B", "Parameters": []})";
    const struct Case
    {
        const char* defaultProgram;
        const char* current;
    } cases[] = {{"2", "B"}, {"0", "A"}, {"99999", "A"}, {"\"1\"", "A"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.defaultProgram);
        const File folder = PresetTest::freshFolder("load-default-program");
        std::string text = bankText("Mended", programs);
        // The 20 is the length of the searched text, quotes included. If `bankText` changed its
        // wording or spacing, `rfind` would return `npos` and `replace` would throw
        // `std::out_of_range`.
        text.replace(text.rfind("\"Default Program\": 0"), 20, std::string("\"Default Program\": ") + c.defaultProgram);
        writeFile(folder.resolveChild("Mended.bank"), text);
        const Loaded loaded = load(folder);
        ASSERT_TRUE(loaded.skipped.empty());
        EXPECT_EQ(c.current, loaded.banks.getBank(0).getCurrentProgram()->getName().toStdString());
    }
}

// Bank names are compared without regard to case. "ROCK" from c.bank replaces "Rock" from a.bank,
// bringing its own spelling and programs, but stays at index 0, ahead of "Jazz".
TEST(BankFolderLoader, ABankNameRepeatedInOtherCaseTakesTheEarlierPlace)
{
    const File folder = PresetTest::freshFolder("load-repeat");
    writeFile(folder.resolveChild("a.bank"), bankText("Rock"));
    writeFile(folder.resolveChild("b.bank"), bankText("Jazz"));
    writeFile(folder.resolveChild("c.bank"), bankText("ROCK", R"({"Name": "From C", "Parameters": []})"));
    const Loaded loaded = load(folder);
    EXPECT_EQ((std::vector<std::string>{"ROCK", "Jazz", "Default"}), loaded.names());
    EXPECT_EQ(String("From C"), loaded.banks.getBank(0).getProgram(0)->getName());
}

// "default" already satisfies the search for a "Default" bank, so no fresh one is added, and the
// user's two programs survive.
TEST(BankFolderLoader, AUserBankNamedDefaultIsKeptAndCurrentWhenTheArtistsBankIsMissing)
{
    const File folder = PresetTest::freshFolder("load-user-default");
    writeFile(folder.resolveChild("Other.bank"), bankText("Other"));
    writeFile(folder.resolveChild("default.bank"),
              bankText("default", R"({"Name": "Mine 1", "Parameters": []}, {"Name": "Mine 2", "Parameters": []})"));
    const Loaded loaded = load(folder);
    // In plain ASCII order "O" comes before "d", so this expected order relies on sorting that
    // ignores case.
    EXPECT_EQ((std::vector<std::string>{"default", "Other"}), loaded.names());
    EXPECT_EQ("default", loaded.current());
    EXPECT_EQ(2, loaded.banks.getCurrentBank().getNumPrograms());
}

// What counts is the name inside the document, not the file name. "Zz mine.bank" is read after the
// factory file, yet its "CORVANE" takes over index 0 and is still recognised as the starting bank;
// its one program, where the factory bank has 25, proves which was kept.
TEST(BankFolderLoader, AUserBankOfTheArtistsNameSortedLaterTakesItsPlaceAndStarts)
{
    const File folder = PresetTest::freshFolder("load-artist-name");
    ASSERT_TRUE(FactoryBanks::installInto(folder));
    writeFile(folder.resolveChild("Zz mine.bank"), bankText("CORVANE"));
    const Loaded loaded = load(folder);
    EXPECT_EQ((std::vector<std::string>{"CORVANE", "Derrowin", "Vardeck"}), loaded.names());
    EXPECT_EQ("CORVANE", loaded.current());
    EXPECT_EQ(1, loaded.banks.getCurrentBank().getNumPrograms());
}

TEST(BankFolderLoader, UpgradedBanksChangeInMemoryOnly)
{
    const File folder = PresetTest::freshFolder("load-upgrade");
    ASSERT_TRUE(FactoryBanks::installInto(folder));
    Loaded loaded = load(folder);
    Pyrix::HashMap<String, String> legacy(16, 0.75f);
    LegacyImpulseResponseNames::fill(legacy);
    // The upgrade works on the loaded banks in place, with one map of legacy names filled
    // beforehand and shared by the calls.
    for (int i = 0; i < loaded.banks.getNumBanks(); ++i)
        ProgramUpgrade::upgradeBank(loaded.banks.getBank(i), legacy, 2030);

    const Pyrix::ProgramBank& maker = loaded.banks.getBank(2);
    for (int i = 0; i < maker.getNumPrograms(); ++i)
    {
        const Pyrix::Program& program = *maker.getProgram(i);
        EXPECT_EQ(2030, program.getVersion());
        EXPECT_FLOAT_EQ(0.0f, program.getParameterValue(program.indexOfParameter(String("Cab Model"))));
        EXPECT_EQ(String(""), program.getMetadata(String("IRPath")).getString());
        // Programs 0 to 10 map to 19 to 29, program 11 repeats 29 and program 12 gets 30. A plain
        // 19 + i would be one too high for the last two.
        const int expected = i < 11 ? 19 + i : (i == 11 ? 29 : 30);
        EXPECT_EQ(String("Cab ").concat(String(expected, "%i")),
                  program.getMetadata(String("InternalCabinet")).getString())
            << program.getName().toStdString();
        // An upgrade is not a user edit: it must neither mark the program as modified nor lift its
        // read-only state.
        EXPECT_FALSE(program.isModified());
        EXPECT_TRUE(program.isReadOnly());
    }
    const Pyrix::Program& plexi = *loaded.banks.getBank(0).getProgram(2); // "03 XQ Amp 3"
    EXPECT_NEAR(0.416667f, plexi.getParameterValue(plexi.indexOfParameter(String("Amp Model"))), 1e-6f);
    EXPECT_EQ(String("Cab 3"), plexi.getMetadata(String("InternalCabinet")).getString());
    EXPECT_EQ(String("Cab 1"), plexi.getMetadata(String("InternalCabinet2")).getString());

    // Compares the files with the texts they were installed from, after the upgrade has run, so a
    // write during loading or upgrading would show up here.
    EXPECT_EQ(kArtistBankJson, readFile(folder.resolveChild("Corvane.bank")));
    EXPECT_EQ(kMakerBankJson, readFile(folder.resolveChild("Vardeck.bank")));
    EXPECT_EQ(kGuestBankOneJson, readFile(folder.resolveChild("Derrowin.bank")));
}

namespace
{
// A program list of count programs "P0", "P1", ..., each with the unit's
// parameter entries.
std::string programList(size_t count, const std::string& parameters)
{
    std::string list;
    // The separator goes before each entry but the first, as a trailing comma would be invalid
    // JSON. A count of 0 gives an empty string, which `bankText` would replace with its own
    // program "P1".
    for (size_t i = 0; i < count; ++i)
        list += (i > 0 ? ", " : "") + std::string(R"({"Name": "P)") + std::to_string(i) + R"(", "Parameters": [)" +
                parameters + "]}";
    return list;
}
}

// The product addresses at most 999 programs per bank: a bank file listing
// more is passed over with that reason, and a bank of 999 loads whole.
TEST(BankFolderLoader, ABankOfMoreThan999ProgramsIsSkippedWithTheReason)
{
    // 999 and 1000 sit on either side of the limit. The reason is compared in full, so it has to
    // quote the number of programs the file lists, not the limit at which loading gave up.
    const struct Case
    {
        size_t programs;
        const char* reason; // null: loads
    } cases[] = {
        {999, nullptr},
        {1000, "the bank lists 1000 programs; a bank holds at most 999."},
        {100000, "the bank lists 100000 programs; a bank holds at most 999."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.programs);
        const File folder = PresetTest::freshFolder("load-many");
        writeFile(folder.resolveChild("Many.bank"), bankText("Many", programList(c.programs, "")));
        const Loaded loaded = load(folder);
        if (c.reason == nullptr)
        {
            EXPECT_TRUE(loaded.skipped.empty());
            ASSERT_EQ((std::vector<std::string>{"Many", "Default"}), loaded.names());
            EXPECT_EQ(static_cast<int>(c.programs), loaded.banks.getBank(0).getNumPrograms());
        }
        else
        {
            EXPECT_EQ((std::vector<std::string>{"Default"}), loaded.names());
            ASSERT_EQ(1u, loaded.skipped.size());
            EXPECT_EQ(c.reason, loaded.skipped[0].reason.toStdString());
        }
    }
}

// Bank files at the size cap are loaded, or passed over, in bounded time and
// in memory bounded by a small multiple of their size (100,000 minimal
// programs once took 25 s and 3.7 GB): the scan runs in a child process whose
// processor time and address space are limited.
TEST(BankFolderLoader, BankFilesAtTheSizeCapLoadInBoundedTimeAndMemory)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the sanitizer's shadow memory makes an address-space limit meaningless";
    const size_t cap = static_cast<size_t>(Pyrix::ProgramBankFiles::maximumFileSize);
    // With 750 entries of about 21 characters in each of 999 programs, the second case comes to
    // roughly 15.8 million characters while keeping within the program limit.
    std::string manyEntries;
    for (int i = 0; i < 750; ++i)
        manyEntries += std::string(i > 0 ? ", " : "") + R"({"Amp1 Gain": 0.25})";
    const struct Case
    {
        const char* what;
        std::string programs;
        // False for the minimal programs because their number is far above 999, so that case
        // measures what it costs to refuse a huge list.
        bool loads;
    } cases[] = {
        {"minimal programs", programList(cap / 40, ""), false},
        {"999 programs of many parameter entries", programList(999, manyEntries), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = bankText("Big", c.programs);
        ASSERT_LE(text.size(), cap);
        // Holds the input between seven eighths of the cap and the cap. If the cap changes, this
        // fails until the inputs are resized, so the test cannot quietly shrink to an easy load. A
        // minimal program with its separator takes 38 characters for a five-digit number, hence
        // the division by 40 above.
        ASSERT_GT(text.size(), cap - cap / 8);
        const File folder = PresetTest::freshFolder("load-big");
        writeFile(folder.resolveChild("Big.bank"), text);
        // The scan runs in the child, so the lambda sums up its checks in one bool: a failed
        // EXPECT there would not be recorded in this process. The memory bound is 48 times the
        // cap, multiplied in 64 bits.
        const std::string failure = PyrixTest::failureWithinBounds(48 * uint64_t(cap), 60, [&] {
            const Loaded loaded = load(folder);
            return c.loads ? loaded.skipped.empty() && loaded.banks.getBank(0).getNumPrograms() == 999
                           : loaded.skipped.size() == 1 && loaded.names() == std::vector<std::string>{"Default"};
        });
        EXPECT_EQ(failure, "");
    }
}

TEST(BankFolderLoader, AFileThatCannotBeReadIsNeverReplacedOrRemovedByABankOfItsName)
{
    // "Default.bank" is skipped: the scan makes a fresh bank "Default", and
    // saving, renaming or removing that bank leaves the user's file alone.
    const std::string damaged = R"({"Name": "Default", "Application": {"Name": "VDK Sonavel - Corvane"}, "Progr)";
    const struct Case
    {
        const char* what;
        // Acts on the current bank, which is the fresh "Default" and not the content of the
        // damaged file.
        std::function<Pyrix::Result(Pyrix::ProgramBankAggregator&, const File&)> change;
        // Saving has to report failure, since its target is the file that must not be overwritten.
        // Removing and renaming succeed for the bank in memory and simply leave that file where it
        // is.
        bool fails;
    } cases[] = {
        {"saved",
         [](Pyrix::ProgramBankAggregator& banks, const File& folder) {
             return BankFiles::writeBankFile(banks.getCurrentBank(), BankFiles::bankFileFor(folder, String("Default")));
         },
         true},
        {"removed",
         [](Pyrix::ProgramBankAggregator& banks, const File& folder) {
             return BankFiles::removeBankFile(banks.getCurrentBank(), folder);
         },
         false},
        {"renamed",
         [](Pyrix::ProgramBankAggregator& banks, const File& folder) {
             return BankFiles::renameCurrentBank(banks, folder, String("Elsewhere"), BankFiles::LegacyNames(16, 0.75f),
                                                 PresetTest::descriptor().getVersionNumber());
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so that what one operation does to the folder cannot affect
        // the next.
        const File folder = PresetTest::freshFolder("load-unreadable-kept");
        writeFile(folder.resolveChild("Default.bank"), damaged);
        Loaded loaded = load(folder);
        ASSERT_EQ(1u, loaded.skipped.size());
        // Guards the premise: if another bank were current, the operations would not touch the
        // name "Default" and the last check would pass without proving anything.
        ASSERT_EQ("Default", loaded.current());
        const Pyrix::Result result = c.change(loaded.banks, folder);
        EXPECT_EQ(c.fails, !result.ok) << result.message;
        // Checked whatever the operation returned, because both a refusal and a success must leave
        // the bytes as they were.
        EXPECT_EQ(damaged, readFile(folder.resolveChild("Default.bank")));
    }
}
