#pragma once

#include <functional>
#include <string>

namespace PluginTest
{
// The built plug-in, as the build passes it to the tests (the VST3 bundle,
// or the one PYRIX_TEST_VST3_BUNDLE names).
const char* lv2Uri();
const std::string& lv2Bundle();
// The folder that holds the LV2 bundle (what LV2_PATH names).
std::string lv2Folder();
const std::string& vst3Bundle();

// The plug-in's binary inside a bundle: the one shared object below it.
std::string sharedObjectIn(const std::string& bundle);

// The report database the plug-in writes its usage reports into, in the
// temporary home (the product's folder of service files).
std::string usageReportDatabase();

// True when one of the process's open files is path (the plug-in's report
// database stays open while its report handler lives).
bool processHasOpen(const std::string& path);

// Calls renderBlock until the plug-in has opened its report database (its
// report handler is up), then for a second more, while the handler takes
// the blocks' reports; false when the database was not opened within
// timeoutMs.
bool renderUntilReportsAreTaken(const std::function<void()>& renderBlock, int timeoutMs);
// Waits until the plug-in has closed its report database (its handler wrote
// the last rows and ended); false when it is still open after timeoutMs.
bool waitUntilReportDatabaseClosed(int timeoutMs);

// Loads the system's libsqlite3 into the process's global scope before the
// plug-in's binary is loaded, as a host that links it does (Audacity). Fails
// the test when the library is missing; false when binary is loaded already
// (the test then has to run in a process of its own).
bool loadSystemSqliteBefore(const std::string& binary);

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
