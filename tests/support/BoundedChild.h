#pragma once

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PyrixTest
{
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizerBuild = true;
#else
inline constexpr bool addressSanitizerBuild = false;
#endif
#else
inline constexpr bool addressSanitizerBuild = false;
#endif

// Runs work in a forked child whose address space may grow by at most
// headroom bytes beyond what it holds when it starts, and that may use at
// most cpuSeconds of processor time (a bound on the work done, unlike a
// clock: a loaded machine slows the child down but does not make it use
// more processor time). Empty when work answered true; otherwise why not
// ("ran out of address space", "ran out of processor time", ...).
inline std::string failureWithinBounds(uint64_t headroom, unsigned cpuSeconds, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        statm >> pages;
        const uint64_t limit = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit space{limit, limit};
        const rlimit cpu{cpuSeconds, cpuSeconds};
        if (::setrlimit(RLIMIT_AS, &space) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0)
            ::_exit(2);
        try
        {
            ::_exit(work() ? 0 : 1);
        }
        catch (const std::bad_alloc&)
        {
            ::_exit(3);
        }
        catch (...)
        {
            ::_exit(4);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return "no child process";
    if (WIFEXITED(status))
    {
        switch (WEXITSTATUS(status))
        {
            case 0:
                return std::string();
            case 1:
                return "the work answered false";
            case 2:
                return "the limits could not be set";
            case 3:
                return "ran out of address space";
            default:
                return "the work threw";
        }
    }
    if (WIFSIGNALED(status))
    {
        if (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)
            return "ran out of processor time";
        // A failed allocation outside an exception (a library that aborts).
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended abnormally";
}
}
