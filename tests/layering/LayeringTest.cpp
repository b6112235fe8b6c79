// The one-way layering of the product's folders, checked on every include of
// the tree against the floor table of docs/ARCHITECTURE.md (read from the
// map itself, so the rule and its check cannot drift apart), and the checker
// itself on a small tree whose faults are known.
#include "layering/support/IncludeChecker.h"
#include "layering/support/LayerTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using PyrixTest::IncludeChecker;
using PyrixTest::LayerTable;

// A file that cannot be opened gives an empty string, not an error, so the tests that read the map
// assert on the parsed table's problems before they rely on it.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content of a file that already exists, which the include cases need because
// several of them write the same path in turn. The stream is a temporary, so it is flushed and
// closed at the end of its statement and the checker can read the complete file straight
// afterwards.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Puts each problem on its own line, and gives an empty string for a table without problems. The
// text serves both as a failure message and as the text that the table cases search.
std::string problemsOf(const LayerTable& table)
{
    std::string all;
    for (const std::string& problem : table.problems())
        all += problem + "\n";
    return all;
}

// A map of the same form as the tree's, small enough to read at a glance.
const std::string kSmallMap = R"(# Map

## Layers

Some words.

| Floor | Folder | What it holds | May include | JUCE |
| --- | --- | --- | --- | --- |
| 4 | `app/` | the product | every floor below | yes (not `app/chain`) |
| 3 | `dsp/` | effects | `framework/`, `core/` | no |
| 3 | `amps/<model>/` | amp circuits | `circuit/`, `core/` | no |
| 2 | `circuit/` | stages | `core/` | no |
| 2 | `framework/` | processors | `core/` | only `framework/juce_ext` |
| 1 | `core/` | strings | nothing | no |

## Next section
)";

// ---- The checker, on a small tree -------------------------------------------------

struct IncludeCase
{
    // Relative to the root of the small tree, with forward slashes; the same string names the file
    // to write and is passed to checkFile().
    const char* file;
    const char* include; // the whole #include line
    const char* rule;    // a part of the broken rule's text; empty: permitted
};

// The expected text is only a part of the rule, since one include can break two at once.
// core/Low.h including app/High.h goes from floor 1 up to floor 4 and also from a JUCE-free folder
// into one that uses JUCE; the checker joins both texts into one violation, and the case looks for
// the first. The cases within `app/` show the JUCE rule alone, because the floors are not compared
// inside one folder.
const IncludeCase kIncludeCases[] = {
    {"core/Low.h", "#include \"app/High.h\"", "upward include: `core/` (floor 1) includes `app/` (floor 4)"},
    {"circuit/Stage.h", "#include \"dsp/Effect.h\"", "upward include: `circuit/` (floor 2)"},
    {"dsp/Effect.h", "#include \"amps/jcm/Amp.h\"", "same-floor include: `dsp/` (floor 3) includes `amps/`"},
    {"framework/Base.h", "#include \"circuit/Stage.h\"", "same-floor include"},
    {"amps/jcm/Amp.h", "#include \"framework/Base.h\"", "not permitted: `amps/` (floor 3) includes `framework/`"},
    {"dsp/Effect.h", "#include \"framework/juce_ext/Editor.h\"",
     "JUCE through a header: `dsp/` is JUCE-free, `framework/juce_ext/` uses JUCE"},
    {"app/chain/Chain.h", "#include \"app/High.h\"", "`app/chain/` is JUCE-free, `app/` uses JUCE"},
    {"app/chain/Chain.h", "#include \"../High.h\"", "`app/chain/` is JUCE-free, `app/` uses JUCE"},
    {"core/Low.h", "#include <juce_core/juce_core.h>", "a JUCE header in `core/`"},
    {"framework/Base.cpp", "  #  include <JuceHeader.h>", "a JUCE header in `framework/`"},
    {"app/chain/Chain.cpp", "#include <juce_audio_basics/juce_audio_basics.h>", "a JUCE header in `app/chain/`"},
    {"core/Low.h", "#include \"tools/Generator.h\"", "`tools/` is no folder of the floor table"},
    {"core/Low.h", "#include <core/Other.h>", ""},
    {"core/Low.h", "#include <cstdint>", ""},
    {"core/Low.h", "#include <sqlcipher/sqlite3.h>", ""},
    {"dsp/Effect.h", "#include \"framework/Base.h\"", ""},
    {"amps/jcm/Amp.h", "#include \"circuit/Stage.h\"", ""},
    {"amps/jcm/Amp.h", "#include \"amps/jcm/Tonestack.h\"", ""},
    {"app/High.h", "#include \"amps/jcm/Amp.h\"", ""},
    {"app/High.h", "#include \"app/chain/Chain.h\"", ""},
    {"app/High.h", "#include <juce_core/juce_core.h>", ""},
    {"app/chain/Chain.h", "#include \"Beside.h\"", ""},
    {"framework/juce_ext/Editor.h", "#include <juce_gui_basics/juce_gui_basics.h>", ""},
    {"framework/juce_ext/Editor.h", "#include \"framework/Base.h\"", ""},
    {"framework/juce_ext/Editor.h", "#include \"app/High.h\"", "upward include: `framework/` (floor 2)"},
};

// Each case writes one file with one include into a shared tree and checks that file alone, so
// files left by earlier cases are not scanned again. A permitted include must give no violation, a
// forbidden one exactly one.
TEST(IncludeCheckerTest, NamesEachBrokenRuleWithItsFileLineAndIncludedPath)
{
    const LayerTable table = LayerTable::parse(kSmallMap);
    // Fatal, because a small map that was misread would make the cases below fail for reasons that
    // have nothing to do with the checker.
    ASSERT_TRUE(table.problems().empty()) << problemsOf(table);
    // Some targets must exist on disk before the loop starts. `tools/` has no row, so
    // tools/Generator.h is reported only because the file is found; without it the include would
    // count as external and pass. Likewise "../High.h" is recognised as app/High.h only by finding
    // that file.
    const std::filesystem::path root = PyrixTest::makeTemporaryFolder("layering-small-tree");
    for (const char* existing : {"app/High.h", "app/chain/Beside.h", "tools/Generator.h", "core/Other.h"})
        writeFile(root / existing, "#pragma once\n");
    const IncludeChecker checker(table, root);

    for (const IncludeCase& c : kIncludeCases)
    {
        SCOPED_TRACE(std::string(c.file) + ": " + c.include);
        // The include on the third line, after lines a careless reader could
        // take for includes.
        writeFile(root / c.file, std::string("// #include \"app/High.h\"\n#pragma once\n") + c.include + "\n");
        const std::vector<IncludeChecker::Violation> found = checker.checkFile(c.file);
        if (*c.rule == '\0')
        {
            // The message is evaluated only when the expectation fails, so front() is never called
            // on an empty vector.
            EXPECT_TRUE(found.empty()) << found.front().rule;
            continue;
        }
        // Must stay an ASSERT: the lines below index found[0]. A failure here ends the whole test,
        // and the remaining cases do not run.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].file, c.file);
        EXPECT_EQ(found[0].line, 3);
        EXPECT_NE(std::string(c.include).find(found[0].included), std::string::npos) << found[0].included;
        EXPECT_NE(found[0].rule.find(c.rule), std::string::npos) << found[0].rule;
    }
}

// Four files hold an include, but only one violation may come out. Notes.txt has the wrong
// extension, tools/Generator.cpp lies in a folder without a row, and app/High.h may include the
// lower `core/`. That leaves core/deep/er/Low.cpp, which also shows that nested folders are
// searched.
TEST(IncludeCheckerTest, ScansEveryHeaderAndSourceOfTheTablesFoldersOnly)
{
    const LayerTable table = LayerTable::parse(kSmallMap);
    const std::filesystem::path root = PyrixTest::makeTemporaryFolder("layering-scan");
    writeFile(root / "core/deep/er/Low.cpp", "#include \"app/High.h\"\n");
    writeFile(root / "core/Notes.txt", "#include \"app/High.h\"\n");
    writeFile(root / "tools/Generator.cpp", "#include \"app/High.h\"\n");
    writeFile(root / "app/High.h", "#include \"core/deep/er/Low.h\"\n");

    const std::vector<IncludeChecker::Violation> found = IncludeChecker(table, root).check();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "core/deep/er/Low.cpp");
}

// ---- The table's own form -------------------------------------------------------

struct TableCase
{
    // Only the first occurrence is replaced, so the text must be long enough to hit the intended
    // row or heading first.
    const char* replaced; // a text of kSmallMap
    const char* by;
    const char* problem; // a part of the problem's text
};

// Each entry spoils one place of a map that is otherwise valid. The first three change the `dsp/`
// row, which stands on floor 3: permitting `app/` would point up to floor 4, permitting `amps/`
// would point sideways to floor 3, and `tools/` has no row at all.
const TableCase kTableCases[] = {
    {"| `framework/`, `core/` | no |", "| `framework/`, `app/` | no |", "may include `app/`, which stands on floor 4"},
    {"| `framework/`, `core/` | no |", "| `amps/`, `core/` | no |", "may include `amps/`, which stands on floor 3"},
    {"| `framework/`, `core/` | no |", "| `tools/` | no |", "`tools/` (under \"May include\") is no folder"},
    {"| 2 | `circuit/` |", "| 2 | `dsp/` |", "`dsp/` stands on two rows"},
    {"| 2 | `circuit/` |", "| two | `circuit/` |", "the floor \"two\" is no number"},
    {"only `framework/juce_ext`", "maybe", "does not start with \"yes\", \"no\" or \"only\""},
    {"only `framework/juce_ext`", "only", "\"only\" names no subfolder"},
    {"only `framework/juce_ext`", "no (`framework/juce_ext`)", "names exceptions"},
    {"yes (not `app/chain`)", "yes (not `dsp/chain`)", "`dsp/chain` lies in none of the row's folders"},
    {"| `circuit/`, `core/` | no |", "| anything | no |", "\"May include\" is neither"},
    {"| May include |", "| Uses |", "no column \"May include\""},
    {"## Layers", "## Floors", "no \"## Layers\" section"},
};

TEST(LayerTableTest, RefusesATableThatPermitsAnIncludeUpwardsSidewaysOrCannotBeRead)
{
    for (const TableCase& c : kTableCases)
    {
        SCOPED_TRACE(std::string(c.replaced) + " -> " + c.by);
        // A fresh copy for each case, so that the faults do not pile up.
        std::string map = kSmallMap;
        const std::size_t at = map.find(c.replaced);
        // Guards the replace() below, which throws for a position past the end, and catches a case
        // whose text no longer occurs after an edit of the small map.
        ASSERT_NE(at, std::string::npos);
        map.replace(at, std::string(c.replaced).size(), c.by);
        const std::string problems = problemsOf(LayerTable::parse(map));
        EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
    }
}

TEST(LayerTableTest, ReadsFloorsPermissionsAndJuceAreasOfEveryRow)
{
    const LayerTable table = LayerTable::parse(kSmallMap);
    ASSERT_TRUE(table.problems().empty()) << problemsOf(table);
    // The folders come in the order of the rows, and the placeholder in `amps/<model>/` is
    // dropped, leaving `amps`.
    EXPECT_EQ(table.folders(), (std::vector<std::string>{"app", "dsp", "amps", "circuit", "framework", "core"}));
    EXPECT_EQ(table.rowOf("amps")->floor, 3);
    // "every floor below" is expanded into the folders themselves, again in row order, while
    // "nothing" gives an empty list.
    EXPECT_EQ(table.permittedFolders("app"), (std::vector<std::string>{"dsp", "amps", "circuit", "framework", "core"}));
    EXPECT_EQ(table.permittedFolders("core"), std::vector<std::string>{});
    // A lower floor alone is not enough: `circuit/` stands on floor 2 below `dsp/` on floor 3, but
    // the row of `dsp/` does not list it.
    EXPECT_FALSE(table.mayInclude("dsp", "circuit"));
    EXPECT_TRUE(table.usesJuce("app/High.h"));
    EXPECT_FALSE(table.usesJuce("app/chain/Chain.h"));
    // `app/chainsaw` begins with the same letters as the excepted `app/chain` but is another
    // folder, so the exception must match whole folder names and not a bare prefix.
    EXPECT_TRUE(table.usesJuce("app/chainsaw/Saw.h"));
    EXPECT_TRUE(table.usesJuce("framework/juce_ext/Editor.h"));
    EXPECT_FALSE(table.usesJuce("framework/Base.h"));
}

// ---- The tree --------------------------------------------------------------------

const std::filesystem::path kSourceRoot = PYRIX_SOURCE_ROOT;

// Guards the test below against passing on nothing. The checker scans only folders with a row and
// silently skips those missing on disk, so a lost row or a wrong root would otherwise just shrink
// the scan. The folder list is therefore written out here, and a new product folder has to be
// added by hand.
TEST(LayeringTest, TheMapsFloorTableNamesEveryProductFolder)
{
    const LayerTable table = LayerTable::parse(readFile(kSourceRoot / "docs/ARCHITECTURE.md"));
    ASSERT_TRUE(table.problems().empty()) << problemsOf(table);
    const std::vector<std::string> sources = IncludeChecker(table, kSourceRoot).sourceFiles();
    for (const char* folder :
         {"core", "framework", "dsp", "circuit", "amps", "simulators", "online", "app", "gui", "standalone", "plugin"})
    {
        SCOPED_TRACE(folder);
        EXPECT_NE(table.rowOf(folder), nullptr);
        // Finding the prefix at position 0 means the path starts with it; the slash keeps `app`
        // from being satisfied by a folder whose name merely begins with those letters.
        EXPECT_TRUE(
            std::any_of(sources.begin(), sources.end(),
                        [folder](const std::string& file) { return file.rfind(std::string(folder) + "/", 0) == 0; }))
            << "no source file of " << folder << "/ read";
    }
}

TEST(LayeringTest, EveryIncludeOfTheTreeKeepsTheFloorTable)
{
    const LayerTable table = LayerTable::parse(readFile(kSourceRoot / "docs/ARCHITECTURE.md"));
    ASSERT_TRUE(table.problems().empty()) << problemsOf(table);
    // The failures are not fatal, so one run lists all violations, and each is attributed to the
    // file and line of the offending include instead of to this loop.
    for (const IncludeChecker::Violation& v : IncludeChecker(table, kSourceRoot).check())
        ADD_FAILURE_AT((kSourceRoot / v.file).c_str(), v.line)
            << v.file << ":" << v.line << " includes \"" << v.included << "\": " << v.rule
            << " (the floor table of docs/ARCHITECTURE.md)";
}
} // namespace
