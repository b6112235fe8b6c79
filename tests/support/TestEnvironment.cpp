/*
 * Gives the test process a private home folder and points the environment at it. A namespace-scope
 * constant triggers the creation during static initialisation, and a function-local static makes
 * it happen once, whoever asks first. Folders for single tests are then made below that home, and
 * a static object removes the whole tree at exit.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string createHome()
{
    const char* base = std::getenv("PYRIX_TEST_TMP");
    // The system's temporary folder must be looked up before TMPDIR is redirected below.
    std::filesystem::path root =
        (base != nullptr && *base != '\0') ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    std::string pattern = (root / "home-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, which has to be writable. If it fails, the
    // fixed name "home" is used.
    char* made = ::mkdtemp(pattern.data());
    std::string home = made != nullptr ? std::string(made) : (root / "home").string();
    std::filesystem::create_directories(home, ec);

    const std::filesystem::path h(home);
    for (const char* sub : {"Documents", ".config", ".local/share", "tmp"})
        std::filesystem::create_directories(h / sub, ec);

    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (h / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (h / ".local/share").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (h / "Documents").c_str(), 1);
    ::setenv("TMPDIR", (h / "tmp").c_str(), 1);
    return home;
}

struct HomeRemover
{
    std::string path;
    ~HomeRemover()
    {
        std::error_code ec;
        // Setting the variable to any value, even an empty one, keeps the folder.
        if (!path.empty() && std::getenv("PYRIX_KEEP_TEST_HOME") == nullptr)
            std::filesystem::remove_all(path, ec);
    }
};

const std::string& homeInstance()
{
    static const std::string home = createHome();
    // Constructed after home, so destroyed before it; it holds its own copy of the path.
    static HomeRemover remover{home};
    return home;
}

// Runs before main(), so the variables are set before any test or static
// object of the code under test looks at them.
const bool homeReady = !homeInstance().empty();
}

namespace PyrixTest
{
const std::string& temporaryHome()
{
    return homeInstance();
}

std::string makeTemporaryFolder(const std::string& name)
{
    // One counter serves all names, so asking for "a" and then "b" gives a-1 and b-2, and repeated
    // names don't collide.
    static int counter = 0;
    std::filesystem::path p = std::filesystem::path(temporaryHome()) / (name + "-" + std::to_string(++counter));
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p.string();
}
}
