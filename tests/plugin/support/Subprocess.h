#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace PluginTest
{
// A program the test starts and ends itself: stdin a pipe the test writes
// to, stdout and stderr into a file. Ended (SIGTERM, then SIGKILL after two
// seconds) when it goes, by its own process id only.
class Subprocess
{
public:
    Subprocess(const std::vector<std::string>& arguments, const std::string& outputFile);
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool started() const { return pid > 0; }
    // Its process id while it runs (not yet waited for), else -1.
    pid_t processId() const { return pid; }
    bool running();
    // Writes the text to its stdin; false when it cannot take it.
    bool send(const std::string& text);
    // Closes its stdin and waits up to the time (seconds) for it to end: its
    // exit status, -2 while it still runs.
    int finish(int timeLimit);
    // Ends it; its exit status (-1 when it had to be killed or never ran).
    int stop();

private:
    pid_t pid = -1;
    int input = -1;
    int status = -1;
};

// Runs a program to its end within the time limit (seconds): its exit
// status, -1 when it could not be run or ran out of time (then it is
// killed). stdout and stderr go into outputFile.
int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile, int timeLimit);

// The program's full path when it is on PATH, else empty.
std::string findProgram(const std::string& name);

// The whole text of a file (empty when there is none).
std::string readText(const std::string& path);
}
