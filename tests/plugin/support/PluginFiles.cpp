#include "support/PluginFiles.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    static const std::string path = PYRIX_PLUGIN_VST3_BUNDLE;
    return path;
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
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        std::ostringstream line;
        line << it->path().string();
        if (it->is_regular_file())
            line << ' ' << it->file_size() << ' ' << it->last_write_time().time_since_epoch().count();
        lines.push_back(line.str());
    }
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
