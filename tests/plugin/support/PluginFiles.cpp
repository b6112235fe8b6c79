/*
 * Gives the tests the paths of the built plug-in and lets them watch its effect on files from
 * inside their own process. The bundle paths come from build macros, and the report database's
 * path from the environment or the temporary home. Whether that database is open is read from this
 * process's descriptor table, which the two waiting functions poll, so the plug-in has to run in
 * the test process itself. Folder contents are compared as sorted text listings taken before and
 * after.
 */
#include "support/PluginFiles.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace PluginTest
{
const char* lv2Uri()
{
    return PYRIX_PLUGIN_LV2_URI;
}

const std::string& lv2Bundle()
{
    static const std::string path = PYRIX_PLUGIN_LV2_BUNDLE;
    return path;
}

std::string lv2Folder()
{
    return fs::path(lv2Bundle()).parent_path().string();
}

const std::string& vst3Bundle()
{
    // PYRIX_TEST_VST3_BUNDLE names another bundle (an installed one).
    static const std::string path = [] {
        // Read once, at the first call: setting the variable later has no effect. An empty value
        // counts as unset.
        const char* other = std::getenv("PYRIX_TEST_VST3_BUNDLE");
        return std::string(other != nullptr && other[0] != '\0' ? other : PYRIX_PLUGIN_VST3_BUNDLE);
    }();
    return path;
}

std::string sharedObjectIn(const std::string& bundle)
{
    // With the error code an unreadable or missing bundle ends the loop instead of throwing, and
    // the test then fails below with an empty path returned.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(bundle, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".so")
            return it->path().string();
    ADD_FAILURE() << "no shared object in " << bundle;
    return {};
}

std::string usageReportDatabase()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path root = data != nullptr ? fs::path(data) : fs::path(PyrixTest::temporaryHome()) / ".local/share";
    return (root / "VDK" / "Sonavel" / "Corvane" / ".dbte").string();
}

bool processHasOpen(const std::string& path)
{
    std::error_code ec;
    // The links in /proc/self/fd hold resolved paths, so symbolic links in path must be resolved
    // before comparing. The weak form also accepts a file that does not exist yet.
    const fs::path target = fs::weakly_canonical(path, ec);
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    {
        // Another thread may close a descriptor between the listing and this read; an error code
        // of its own keeps that from ending the loop over the others.
        std::error_code linkError;
        if (fs::read_symlink(it->path(), linkError) == target)
            return true;
    }
    return false;
}

bool renderUntilReportsAreTaken(const std::function<void()>& renderBlock, int timeoutMs)
{
    // The limit covers only the wait for the opening; the extra second below comes on top, so 5000
    // can take about six seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!processHasOpen(usageReportDatabase()))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        renderBlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The handler takes reports once its opening has ended (the cipher key
    // is derived meanwhile): blocks for a second more, as a host plays them.
    const auto more = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < more)
    {
        renderBlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool waitUntilReportDatabaseClosed(int timeoutMs)
{
    // A database that was never opened counts as closed and returns true at once, so the opening
    // has to be established first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (processHasOpen(usageReportDatabase()))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool loadSystemSqliteBefore(const std::string& binary)
{
    // RTLD_NOLOAD loads nothing and only finds a binary that is already resident. A hit still adds
    // a reference, which dlclose gives back.
    if (void* loaded = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD))
    {
        ::dlclose(loaded);
        return false;
    }
    // This handle stays open, which keeps the library in the global scope for the rest of the
    // process.
    void* sqlite = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(sqlite, nullptr) << ::dlerror();
    if (sqlite == nullptr)
        return false;
    // The global scope now answers SQLite's names with the system's library.
    using Version = const char* (*)();
    // RTLD_DEFAULT returns the first definition in search order; equal addresses show that it is
    // the system library's and not another copy's.
    const auto version = reinterpret_cast<Version>(::dlsym(RTLD_DEFAULT, "sqlite3_libversion"));
    EXPECT_NE(version, nullptr);
    EXPECT_EQ(version, reinterpret_cast<Version>(::dlsym(sqlite, "sqlite3_libversion")));
    return true;
}

std::string temporaryFolder(const std::string& name)
{
    return PyrixTest::makeTemporaryFolder(name);
}

FolderSnapshot::FolderSnapshot(const std::string& folder_) : folder(folder_), before(list(folder_))
{}

std::string FolderSnapshot::changes() const
{
    const std::string now = list(folder);
    return now == before ? std::string() : "before:\n" + before + "now:\n" + now;
}

std::string FolderSnapshot::list(const std::string& folder)
{
    std::vector<std::string> lines;
    std::error_code ec;
    // A missing folder lists as empty, so files that appear in it later show up as a change.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        std::ostringstream line;
        line << it->path().string();
        // Directories are listed by path alone. A file rewritten at the same size still differs by
        // its modification time.
        if (it->is_regular_file())
            line << ' ' << it->file_size() << ' ' << it->last_write_time().time_since_epoch().count();
        lines.push_back(line.str());
    }
    // The iteration order is unspecified; without sorting, an unchanged folder could compare as
    // different.
    std::sort(lines.begin(), lines.end());
    std::string result;
    for (const std::string& l : lines)
        result += l + "\n";
    return result;
}

void expectFactoryBanksInTemporaryHome()
{
    const fs::path home = PyrixTest::temporaryHome();
    const fs::path banks = home / "Documents" / "VDK" / "Sonavel" / "Corvane" / "Banks";
    int bankFiles = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(banks, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".bank")
            ++bankFiles;
#if PYRIX_EXPECT_FACTORY_BANKS
    // Checked only when the build expects banks; a missing folder counts as zero files.
    EXPECT_GT(bankFiles, 0) << "no factory bank in " << banks;
#else
    (void)bankFiles;
#endif
    // The test's temporary root holds the homes of the test processes and
    // nothing else of the product's.
    for (auto it = fs::directory_iterator(home.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        EXPECT_EQ(it->path().filename().string().find("VDK"), std::string::npos) << it->path();
}
}
