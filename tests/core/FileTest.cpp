/*
 * Runs the file class against a real file system: turning stored texts into paths, splitting and
 * joining them, creating, removing and listing entries, and finding the user's special folders.
 * Tests that touch the disk work in temporary folders and build their expectations from the
 * environment variables the process runs with. The working directory and the environment belong to
 * the whole process, so two scope guards change them and put them back when the scope ends, even
 * when a failed assertion leaves the test early.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Array.h"
#include "core/File.h"
#include "support/TestEnvironment.h"

using namespace Pyrix;

namespace
{
std::string pathOf(const File& f)
{
    return f.getPath().toStdString();
}

// An unset variable reads as an empty text, because a std::string cannot be built from a null
// pointer.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// Runs a test body with the working directory moved to a fresh folder.
class WorkingDirectory
{
public:
    // The old directory is saved in the initializer, before the body changes it; the destructor
    // returns there.
    explicit WorkingDirectory(const std::string& folder) : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

// Sets or clears an environment variable for one scope.
class ScopedVariable
{
public:
    // Whether the variable existed is stored apart from its text, since an empty variable and an
    // unset one must be restored differently. A null value clears the variable for the scope.
    ScopedVariable(const char* name, const char* value) : name(name), had(std::getenv(name) != nullptr), old(env(name))
    {
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Guards in one scope are undone in reverse order of creation, so nested changes of the same
    // variable would unwind correctly.
    ~ScopedVariable()
    {
        if (had)
            ::setenv(name, old.c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    bool had;
    std::string old;
};

// Creates the file or replaces its content. The stream is a temporary, so the file is closed and
// its content written when the statement ends. The folder has to exist already, as a stream does
// not create one.
void touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}
}

TEST(File, PlaceholdersExpandToTheirFolders)
{
    const std::string documents = env("XDG_DOCUMENTS_DIR");
    // With an empty folder the expected paths below would shrink to their tails and prove little,
    // so the test stops here.
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(pathOf(File("${documents}/IRs/a.wav")), documents + "/IRs/a.wav");
    // Stored on Windows: backslashes read as separators.
    EXPECT_EQ(pathOf(File("${documents}\\VDK\\Sonavel\\b.wav")), documents + "/VDK/Sonavel/b.wav");
    EXPECT_EQ(pathOf(File("${home}")), env("HOME"));
    EXPECT_EQ(pathOf(File("${user_application_data}/x")), env("XDG_CONFIG_HOME") + "/x");
    // The expected folders come from the same variables the lookup follows, so the test does not
    // depend on one machine's layout.
    EXPECT_EQ(pathOf(File("${temp}")), env("TMPDIR"));
    // Placeholders compare case-sensitively; an unknown one contributes nothing.
    EXPECT_EQ(pathOf(File("${nowhere}\\x")), "/x");
    EXPECT_EQ(pathOf(File("${Documents}/x")), "/x");
}

TEST(File, RelativeTextsResolveAgainstTheWorkingDirectory)
{
    const std::string root = PyrixTest::makeTemporaryFolder("cwd");
    std::filesystem::create_directories(root + "/w");
    // The system reports the working directory with symbolic links resolved, so the expected path
    // is resolved as well; otherwise a linked temporary folder would make each comparison fail.
    const std::string w = std::filesystem::canonical(root + "/w").string();
    const std::string parent = std::filesystem::path(w).parent_path().string();
    // Must come after the folder is created and resolved, and it stays in force to the end of the
    // test.
    WorkingDirectory inside(w);

    struct Case
    {
        const char* text;
        std::string expected;
    };
    // Only leading "." and ".." segments are special: "..x" and ".hidden" are ordinary names. A
    // placeholder without its closing brace is plain text, more ".." than there are levels stop at
    // the root, and an empty text stays empty and does not become the working directory.
    const Case cases[] = {
        {"sub/dir/", w + "/sub/dir"},
        {"sub\\dir\\", w + "/sub/dir"},
        {"..\\x", parent + "/x"},
        {"../x", parent + "/x"},
        {".\\y", w + "/y"},
        {"./.hidden", w + "/.hidden"},
        {"..x", w + "/..x"},
        {"..", parent}, // ".." at the very end of the text
        {"../..", std::filesystem::path(parent).parent_path().string()},
        {"${documents", w + "/${documents"},
        {"../../../../../../../../../../../../../../../../../../../../../../../../x", "/x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(File(c.text)), c.expected) << c.text;

    EXPECT_EQ(pathOf(File::workingDirectoryPath()), w);
    // The direct call and the lookup by location number have to agree.
    EXPECT_EQ(File::specialLocationPath(File::currentWorkingDirectory).toStdString(), w);
}

TEST(File, AbsolutePathsKeepTheirPiecesButLoseTrailingSeparators)
{
    EXPECT_EQ(pathOf(File("/a/b/")), "/a/b");
    EXPECT_EQ(pathOf(File("\\data")), "/data");
    // An absolute path is not normalized: the dot segments inside it are kept as written.
    EXPECT_EQ(pathOf(File("/a/./b/../c")), "/a/./b/../c");
    // The root is the exception to dropping trailing separators, as nothing would be left of it.
    EXPECT_EQ(pathOf(File("/")), "/");
    EXPECT_TRUE(File("/a").isAbsolute());
    EXPECT_FALSE(File("").isAbsolute());
    // A default-constructed file has a null path, which is distinct from the empty path of the
    // line above.
    EXPECT_TRUE(File().getPath().isNull());
}

TEST(File, ResolveChildConsumesLeadingDotSegmentsOnly)
{
    const File base("/music/banks");
    EXPECT_EQ(pathOf(base.resolveChild(String("a.bank"))), "/music/banks/a.bank");
    // The leading ".." removes banks from the base, and the backslashes become separators: /music
    // plus other/b.bank.
    EXPECT_EQ(pathOf(base.resolveChild(String("..\\other\\b.bank"))), "/music/other/b.bank");
    // The single dot changes nothing, two of the ".." reach the root, and the surplus ones stay
    // there.
    EXPECT_EQ(pathOf(base.resolveChild(String("./../../../.."))), "/");
    // The walk over dot segments ends at the first ordinary name, so a later ".." remains in the
    // path.
    EXPECT_EQ(pathOf(base.resolveChild(String("a/../b"))), "/music/banks/a/../b");
    // An absolute child replaces the base altogether.
    EXPECT_EQ(pathOf(base.resolveChild(String("/elsewhere/c"))), "/elsewhere/c");
    // The root already ends in a separator, so no second one may be added.
    EXPECT_EQ(pathOf(File("/").resolveChild(String("x"))), "/x");
}

TEST(File, NamesExtensionsAndParents)
{
    const File song("/a/song.take2.wav");
    EXPECT_EQ(song.fileName(true).toStdString(), "song.take2.wav");
    // Without the extension the name is cut at its last dot, so "song.take2" keeps the earlier
    // one. For extension the flag decides whether the dot itself is included.
    EXPECT_EQ(song.fileName(false).toStdString(), "song.take2");
    EXPECT_EQ(song.extension(true).toStdString(), ".wav");
    EXPECT_EQ(song.extension(false).toStdString(), "wav");
    // A dot in a folder's name does not count as the start of an extension.
    EXPECT_EQ(File("/a.b/c").extension(true).toStdString(), "");
    // A leading dot marks a hidden file, not an extension, so the name stays whole.
    EXPECT_EQ(File("/home/.bashrc").fileName(false).toStdString(), ".bashrc");
    EXPECT_EQ(File("").fileName(true).toStdString(), "");
    EXPECT_EQ(File().fileName(true).toStdString(), "<null>");

    EXPECT_EQ(pathOf(File("/a/b").parent()), "/a");
    EXPECT_EQ(pathOf(File("/a").parent()), "/");
    // The root is its own parent, so a loop that climbs until the path is empty would not end; it
    // has to compare with the root.
    EXPECT_EQ(pathOf(File("/").parent()), "/");
}

TEST(File, EqualityIgnoresCaseAndNeverMatchesTheNullPath)
{
    EXPECT_TRUE(File("/A/b") == File("/a/B"));
    EXPECT_FALSE(File("/a") == File("/b"));
    // The null path equals nothing, not even another null path, so equality cannot be used to test
    // for it.
    EXPECT_FALSE(File() == File());
    EXPECT_FALSE(File() == File(""));
}

TEST(File, MakeDirectoryCreatesEveryMissingLevel)
{
    const std::string root = PyrixTest::makeTemporaryFolder("mkdir");
    const File deep((root + "/x/y/z").c_str());
    Result r = deep.makeDirectory();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "OK");
    EXPECT_TRUE(deep.isDirectory());
    // A second call succeeds as well; only the message tells that nothing had to be created.
    r = deep.makeDirectory();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Directory already exists");

    // A file in the way: the system's reason.
    touch(root + "/plain");
    // A regular file stands where a parent folder is needed, so creation fails. The test checks
    // that there is a message but not its wording, which belongs to the system.
    r = File((root + "/plain/sub").c_str()).makeDirectory();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isNullOrEmpty());
    EXPECT_NE(r.message.toStdString(), "OK");

    // The empty path has no parent to create, and this failure carries a fixed message of its own.
    r = File("").makeDirectory();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Cannot create parent directory");
}

TEST(File, PrivateDirectoriesAreForTheUserOnly)
{
    const std::string root = PyrixTest::makeTemporaryFolder("private");
    const File folder((root + "/VDK/Sonavel/Corvane").c_str());
    ASSERT_TRUE(folder.makePrivateDirectory().ok);
    // All three levels were missing before the call, so each of them has to be restricted and not
    // just the deepest one.
    for (const File& f : {folder, folder.parent(), folder.parent().parent()})
    {
        struct stat info;
        ASSERT_EQ(::stat(f.getPath().cString(), &info), 0);
        // The mask drops the file type bits and keeps the permissions; 0700 lets the owner read,
        // write and enter, and grants nobody else anything.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << pathOf(f);
    }
}

TEST(File, MakeEmptyFile)
{
    const std::string root = PyrixTest::makeTemporaryFolder("empty");
    const File file((root + "/a/b/new.bank").c_str());
    // The folders a and b do not exist yet, so this call has to create them before the file.
    Result r = file.makeEmptyFile();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "OK");
    EXPECT_TRUE(file.isFile());
    EXPECT_EQ(file.fileSize(), 0);

    touch(root + "/full", "content");
    r = File((root + "/full").c_str()).makeEmptyFile();
    EXPECT_EQ(r.message.toStdString(), "File already exists");
    // The seven bytes of "content" are still there, which shows that an existing file is not
    // truncated.
    EXPECT_EQ(File((root + "/full").c_str()).fileSize(), 7);

    // An existing folder at the path also counts as success and is left a folder, so ok alone does
    // not prove that there is now a file.
    r = File(root.c_str()).makeEmptyFile();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "File already exists");
    EXPECT_TRUE(File(root.c_str()).isDirectory());
}

TEST(File, RemoveReportsSuccessOrTheSystemsReason)
{
    const std::string root = PyrixTest::makeTemporaryFolder("remove");
    std::filesystem::create_directories(root + "/full");
    touch(root + "/full/f");
    touch(root + "/gone");

    // A folder that still has an entry is not removed. The code is 0 even for this failure, so
    // callers have to look at ok and the message.
    Result r = File((root + "/full").c_str()).remove();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.message.isNullOrEmpty());
    EXPECT_TRUE(File((root + "/full").c_str()).isDirectory());

    r = File((root + "/gone").c_str()).remove();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "OK");
    EXPECT_FALSE(File((root + "/gone").c_str()).exists());

    // Removing something that does not exist succeeds, so repeating a removal does no harm.
    r = File((root + "/never").c_str()).remove();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "OK");

    // The entry goes first; once the folder is empty, the same call that failed above works.
    ASSERT_TRUE(File((root + "/full/f").c_str()).remove().ok);
    EXPECT_TRUE(File((root + "/full").c_str()).remove().ok);
    EXPECT_FALSE(File((root + "/full").c_str()).exists());
}

TEST(File, QueriesOnFilesFoldersAndMissingPaths)
{
    const std::string root = PyrixTest::makeTemporaryFolder("query");
    touch(root + "/.hidden", "12345");
    // A leading dot in the name is what makes the first path hidden; its five characters are the
    // size checked below.
    const File hidden((root + "/.hidden").c_str()), folder(root.c_str()), missing((root + "/missing").c_str());
    EXPECT_TRUE(hidden.exists());
    EXPECT_TRUE(hidden.isFile());
    EXPECT_FALSE(hidden.isDirectory());
    EXPECT_TRUE(hidden.isHidden());
    EXPECT_EQ(hidden.fileSize(), 5);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_FALSE(folder.isHidden());
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.isFile());
    // A missing file reports size 0, the same as an empty one, so telling them apart takes exists.
    EXPECT_EQ(missing.fileSize(), 0);
    EXPECT_FALSE(File("").exists());
}

TEST(File, ListingGivesEveryEntryAndSortsFoldersFirst)
{
    const std::string root = PyrixTest::makeTemporaryFolder("list");
    std::filesystem::create_directories(root + "/A");
    touch(root + "/b.txt");
    touch(root + "/a.txt");

    std::set<std::string> names;
    Array<File> files;
    // The File is a temporary that is gone once the loop starts, so the iterator has to work
    // without it.
    for (DirectoryEntryIterator it = File(root.c_str()).iterateChildren(); it.hasNext();)
    {
        const File f = it.next();
        names.insert(f.fileName(true).toStdString());
        // The listing includes "." and "..", which would otherwise be sorted along with the three
        // real entries.
        if (f.fileName(true).toStdString()[0] != '.')
            files.add(f);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "A", "a.txt", "b.txt"}));

    // Listing a file lists its folder.
    std::set<std::string> again;
    // A set is used because a directory yields its entries in no particular order.
    for (DirectoryEntryIterator it = File((root + "/a.txt").c_str()).iterateChildren(); it.hasNext();)
        again.insert(it.next().fileName(true).toStdString());
    EXPECT_EQ(again, names);

    files.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance(), true);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.get(0).fileName(true).toStdString(), "A");
    EXPECT_EQ(files.get(1).fileName(true).toStdString(), "a.txt");
    EXPECT_EQ(files.get(2).fileName(true).toStdString(), "b.txt");

    DirectoryEntryIterator exhausted = File((root + "/A").c_str()).iterateChildren();
    while (exhausted.hasNext())
        exhausted.next();
    // Calling next past the end returns a file with a null path, so a caller can detect the end
    // without hasNext.
    EXPECT_TRUE(exhausted.next().getPath().isNull());
    // The prefix ends in a separator, so an entry name can be appended directly.
    EXPECT_EQ(exhausted.directoryPrefix().toStdString(), root + "/A/");
}

TEST(File, ComparatorEquality)
{
    const std::string root = PyrixTest::makeTemporaryFolder("cmp");
    std::filesystem::create_directories(root + "/one/X");
    std::filesystem::create_directories(root + "/two");
    touch(root + "/two/x");
    touch(root + "/two/Y");
    const auto& cmp = File::CaseInsensitiveTypeAndNameComparator::getInstance();
    // The names match when case is ignored, but one is a folder and the other a file, so the
    // comparator tells them apart.
    EXPECT_FALSE(cmp.equals(File((root + "/one/X").c_str()), File((root + "/two/x").c_str())));
    // The parent folders differ and are ignored. The first path does not exist and so is no
    // folder, which puts it in the same group as the file.
    EXPECT_TRUE(cmp.equals(File((root + "/one/y").c_str()), File((root + "/two/Y").c_str())));
    // The accessor returns one shared object, so its reference can be kept.
    EXPECT_EQ(&cmp, &File::CaseInsensitiveTypeAndNameComparator::getInstance());
}

TEST(File, SpecialFoldersFollowTheDesktopSettings)
{
    const std::string home = env("HOME");
    const std::string config = env("XDG_CONFIG_HOME");
    EXPECT_EQ(File::specialLocationPath(File::userApplicationData).toStdString(), config);
    EXPECT_EQ(File::specialLocationPath(File::commonDocuments).toStdString(), env("XDG_DATA_HOME"));
    EXPECT_EQ(File::specialLocationPath(File::temporaryFolder).toStdString(), env("TMPDIR"));
    EXPECT_EQ(File::specialLocationPath(File::currentExecutableFile).toStdString(),
              std::filesystem::read_symlink("/proc/self/exe").string());
    // Numbers outside the known locations, above or below, give an empty path and not a default
    // folder.
    EXPECT_TRUE(File::specialLocationPath(16).isEmpty());
    EXPECT_TRUE(File::specialLocationPath(-1).isEmpty());
    EXPECT_TRUE(File(File::specialLocationPath(File::commonApplicationData)).isAbsolute());

    {
        // The variables take precedence over user-dirs.dirs, so they are cleared to let the file
        // decide.
        ScopedVariable noDocuments("XDG_DOCUMENTS_DIR", nullptr);
        ScopedVariable noDesktop("XDG_DESKTOP_DIR", nullptr);
        touch(config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                          "XDG_DESKTOP_DIR=\"/elsewhere/Desk\"\n"
                                          "XDG_DOCUMENTS_DIR=\"$HOME/My Documents\"\n");
        // $HOME in the file is expanded, and the space within the quotes belongs to the path.
        EXPECT_EQ(File::specialLocationPath(File::userDocuments).toStdString(), home + "/My Documents");
        EXPECT_EQ(File::specialLocationPath(File::userDesktop).toStdString(), "/elsewhere/Desk");
        // The file has no entry for music, so the default folder under the home directory is used.
        EXPECT_EQ(File::specialLocationPath(File::userMusic).toStdString(), home + "/Music");

        // With neither variable nor file left, the documents folder falls back to its default as
        // well.
        std::filesystem::remove(config + "/user-dirs.dirs");
        EXPECT_EQ(File::specialLocationPath(File::userDocuments).toStdString(), home + "/Documents");

        // These guards live until the end of the block, so the checks after them see the built-in
        // defaults.
        ScopedVariable noConfig("XDG_CONFIG_HOME", nullptr);
        ScopedVariable noData("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(File::specialLocationPath(File::userApplicationData).toStdString(), home + "/.config");
        EXPECT_EQ(File::specialLocationPath(File::commonDocuments).toStdString(), home + "/.local/share");
        ScopedVariable noTemp("TMPDIR", nullptr);
        EXPECT_EQ(File::specialLocationPath(File::temporaryFolder).toStdString(), "/tmp");
    }
    // The guards have been undone at the end of the block, so the variable decides again.
    EXPECT_EQ(File::specialLocationPath(File::userDocuments).toStdString(), env("XDG_DOCUMENTS_DIR"));
}

TEST(File, ARelativeDocumentsFolderIsIgnoredForTheNextSource)
{
    // A relative path in the variable or in user-dirs.dirs would name a
    // folder under whatever working folder the host runs in: each is passed
    // over for the next source, user-dirs.dirs and then ~/Documents.
    const std::string home = env("HOME");
    const std::string config = env("XDG_CONFIG_HOME");
    struct Case
    {
        const char* variable;      // nullptr: not set
        const char* userDirsEntry; // nullptr: no user-dirs.dirs
        std::string expected;
    };
    // The first row falls through to the default because there is no file; the second finds an
    // absolute entry there. In the last row a relative entry follows an absolute one for the same
    // folder, and the absolute one still holds.
    const Case cases[] = {
        {"rel/docs", nullptr, home + "/Documents"},
        {"rel/docs", "XDG_DOCUMENTS_DIR=\"/elsewhere/Docs\"\n", "/elsewhere/Docs"},
        {"rel/docs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers"},
        {"./docs", "XDG_DOCUMENTS_DIR=\"rel/docs\"\n", home + "/Documents"},
        {nullptr, "XDG_DOCUMENTS_DIR=\"rel/docs\"\n", home + "/Documents"},
        {nullptr, "XDG_DOCUMENTS_DIR=\"/elsewhere/Docs\"\nXDG_DOCUMENTS_DIR=\"rel/docs\"\n", "/elsewhere/Docs"},
    };
    for (const Case& c : cases)
    {
        // A null variable unsets the name for this pass, and the guard restores it before the next
        // row.
        ScopedVariable documents("XDG_DOCUMENTS_DIR", c.variable);
        if (c.userDirsEntry != nullptr)
            touch(config + "/user-dirs.dirs", c.userDirsEntry);
        EXPECT_EQ(File::specialLocationPath(File::userDocuments).toStdString(), c.expected)
            << (c.variable != nullptr ? c.variable : "(unset)") << " / "
            << (c.userDirsEntry != nullptr ? c.userDirsEntry : "(no file)");
        // The file lies in the configuration folder that other tests read too, so leaving it
        // behind would change their special folders.
        std::filesystem::remove(config + "/user-dirs.dirs");
    }
}
