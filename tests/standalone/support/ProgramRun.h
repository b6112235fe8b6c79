#pragma once

// What the tests that run the built program on a virtual display share: the
// bounded wait, what they need installed, their folder for logs and the
// program's own settings file.

#include "standalone/StandalonePluginWrapper.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>

namespace StandaloneTest
{
// Polls the condition every 20 ms until it holds or the time (seconds) is up;
// whether it held.
template <typename Condition>
bool waitUntil(Condition condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Why the test cannot run here (a program it drives is not installed, or
// there is no display); empty when it can.
inline std::string whyTheProgramCannotRun(std::initializer_list<const char*> programs)
{
    for (const char* program : programs)
        if (PluginTest::findProgram(program).empty())
            return std::string(program) + " is not installed";
    if (std::getenv("DISPLAY") == nullptr)
        return "no display (the test runs under xvfb-run)";
    return {};
}

// The running test's folder for logs, below the temporary home (made).
inline std::string makeTestFolder()
{
    const std::string folder =
        std::string(std::getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    juce::File(folder).createDirectory();
    return folder;
}

// The program's settings file, removed: the program starts as on its first
// run.
inline juce::File removedSettingsFile()
{
    const juce::File file = StandalonePluginWrapper::settingsFileOptions().getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    return file;
}
}
