// The built program started where there is no X display: from a shell
// without DISPLAY (an SSH session, a service, a script) and with DISPLAY
// naming a server that is not there. It says so in one line on standard
// error, writes nothing into the user's folders and ends with a status of
// its own, not by a signal.
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using PluginTest::readText;
using PluginTest::runProgram;

namespace
{
// A display number no X server listens on here.
std::string missingDisplay()
{
    for (int n = 917; n < 1000; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
    return ":999";
}

// Everything below the folder, as paths relative to it.
std::vector<std::string> entriesBelow(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    return entries;
}
}

TEST(NoDisplay, TheProgramSaysItNeedsAnXDisplayWritesNothingAndExitsWithItsOwnStatus)
{
    const std::string missing = missingDisplay();
    struct Case
    {
        const char* name;
        std::vector<std::string> display; // env arguments for DISPLAY
        std::string expectedText;         // what the message says was tried
    };
    const Case cases[] = {
        {"unset", {"-u", "DISPLAY"}, "DISPLAY is not set (tried :0.0)"},
        {"missing-server", {"DISPLAY=" + missing}, "none answers at DISPLAY=" + missing},
    };
    const fs::path base = fs::path(std::getenv("HOME")) / "no-display";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A user's home as it is before the first run: no folder of the
        // program, no settings file, no lock.
        const fs::path home = base / c.name / "home";
        fs::remove_all(base / c.name);
        fs::create_directories(home);
        const std::string log = (base / c.name / "program.log").string();

        std::vector<std::string> command = {"env"};
        command.insert(command.end(), c.display.begin(), c.display.end());
        for (const std::string& variable :
             {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
              "XDG_DATA_HOME=" + (home / ".local/share").string(), "XDG_DOCUMENTS_DIR=" + (home / "Documents").string(),
              "XDG_CACHE_HOME=" + (home / ".cache").string()})
            command.push_back(variable);
        command.push_back(PYRIX_STANDALONE_PROGRAM);
        const int status = runProgram(command, log, 60);
        const std::string output = readText(log);

        // -1: ended by a signal (or still running after the time limit).
        EXPECT_GT(status, 0) << output;
        EXPECT_NE(status, 127) << "the program did not start: " << output;
        const std::string expected = "VDK Sonavel - Corvane: needs an X display, but " + c.expectedText +
                                     "; start it in a desktop session, or set DISPLAY to a running X server.\n";
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        EXPECT_EQ(entriesBelow(home), std::vector<std::string>{}) << output;
    }
}
