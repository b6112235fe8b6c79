#pragma once

#include <string>

namespace PluginTest
{
// The built plug-in, as the build passes it to the tests.
const char* lv2Uri();
const std::string& lv2Bundle();
// The folder that holds the LV2 bundle (what LV2_PATH names).
std::string lv2Folder();
const std::string& vst3Bundle();

// A fresh folder below the test's temporary home.
std::string temporaryFolder(const std::string& name);

// Every file below a folder with its size and modification time, taken at
// construction; changes() lists what differs now (empty when nothing does).
class FolderSnapshot
{
public:
    explicit FolderSnapshot(const std::string& folder);
    std::string changes() const;

private:
    static std::string list(const std::string& folder);
    std::string folder;
    std::string before;
};

// The plug-in wrote its factory banks into the temporary home's banks folder
// (once the product installs factory banks), and nothing of the product's
// appeared in the temporary folder outside the home.
void expectFactoryBanksInTemporaryHome();
}
