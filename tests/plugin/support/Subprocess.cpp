/*
 * Starts programs with their output sent to a file, and waits for them with a time limit or ends
 * them. A Subprocess holds the write end of the child's standard input and its pid; runProgram
 * gives the child an empty input and waits for it. Both go through spawn, waitFor and end. Once
 * waitFor has returned a child's status, that child is reaped and its pid must not be used again,
 * which is why the class then sets pid to -1.
 */
#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace PluginTest
{
namespace
{
// Returns the child's pid, or -1 when the pipe or the fork fails. A program that cannot be
// executed still yields a pid and shows up later as exit status 127.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& outputFile, int* stdinWriter)
{
    int pipeFds[2] = {-1, -1};
    if (stdinWriter != nullptr && ::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (stdinWriter != nullptr)
        {
            ::dup2(pipeFds[0], 0);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        else
        {
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, 0);
        }
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0)
        {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Its own process group, so that what it starts ends with it.
        ::setpgid(0, 0);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent drops its read end, so that writing fails once the child has gone instead of
    // filling a pipe nobody reads.
    if (stdinWriter != nullptr)
    {
        ::close(pipeFds[0]);
        if (child > 0)
            *stdinWriter = pipeFds[1];
        else
            ::close(pipeFds[1]);
    }
    return child;
}

// Waits up to the time for the child; its status, or -2 while it runs.
int waitFor(pid_t pid, std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;)
    {
        int status = 0;
        // Polled before the time is checked, so a limit of 0 still makes one full check. Death by
        // a signal gives -1.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= end)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int end(pid_t pid)
{
    // A child that has already ended keeps its own status. Otherwise SIGTERM gets two seconds
    // before SIGKILL; the pid is signalled besides the group because the child may not have
    // created its group yet.
    int status = waitFor(pid, std::chrono::milliseconds(0));
    if (status != -2)
        return status;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    status = waitFor(pid, std::chrono::seconds(2));
    if (status != -2)
        return status;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    waitFor(pid, std::chrono::seconds(2));
    return -1;
}
}

Subprocess::Subprocess(const std::vector<std::string>& arguments, const std::string& outputFile)
{
    // Applies to the whole process: writing to a child that has ended then returns an error in
    // send instead of killing the tests.
    std::signal(SIGPIPE, SIG_IGN);
    pid = spawn(arguments, outputFile, &input);
}

Subprocess::~Subprocess()
{
    stop();
}

bool Subprocess::running()
{
    if (pid <= 0)
        return false;
    const int s = waitFor(pid, std::chrono::milliseconds(0));
    if (s == -2)
        return true;
    // The status is kept for finish and stop, since the child can be waited for only once.
    status = s;
    pid = -1;
    return false;
}

bool Subprocess::send(const std::string& text)
{
    if (input < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size())
    {
        // A pipe may take only part of the text, so the rest is offered again.
        const ssize_t n = ::write(input, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int Subprocess::finish(int timeLimit)
{
    // Closing the input first lets a child that reads to end of file finish by itself.
    if (input >= 0)
    {
        ::close(input);
        input = -1;
    }
    if (pid <= 0)
        return status;
    const int s = waitFor(pid, std::chrono::seconds(timeLimit));
    if (s != -2)
    {
        status = s;
        pid = -1;
    }
    // After a time-out this is -2 and pid is kept, so finish or stop can follow.
    return s;
}

int Subprocess::stop()
{
    if (input >= 0)
    {
        ::close(input);
        input = -1;
    }
    if (pid > 0)
    {
        status = end(pid);
        pid = -1;
    }
    return status;
}

int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile, int timeLimit)
{
    const pid_t pid = spawn(arguments, outputFile, nullptr);
    if (pid <= 0)
        return -1;
    const int status = waitFor(pid, std::chrono::seconds(timeLimit));
    if (status != -2)
        return status;
    // The time is up: the child is ended and reaped, and the caller sees -1.
    end(pid);
    return -1;
}

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}
