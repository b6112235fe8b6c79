/*
 * Turns text into absolute paths and answers questions about them through stat, creating, removing
 * and listing entries on request. Construction runs expandPlaceholder and then normalisePath. A
 * placeholder leads to specialLocationPath, and relative text goes through resolveChild; both of
 * these build a File again, so the code is mutually recursive and relies on the inner text being
 * absolute by then. parent and workingDirectoryPath set the path directly and skip that work.
 * Nothing is cached, so folders taken from the environment follow changes to it, and a listing
 * keeps just one entry read ahead.
 */
#include "core/File.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/FileOutputStream.h"

namespace Pyrix
{
namespace
{
// Indexed by SpecialLocation value, so the order must match that enum. expandPlaceholder passes
// the index on as the kind and skips the null slot.
const char* const placeholders[16] = {
    "${home}",
    "${documents}",
    "${desktop}",
    "${music}",
    "${videos}",
    "${pictures}",
    "${user_application_data}",
    "${common_application_data}",
    nullptr, // the public documents folder has no placeholder
    "${programs}",
    "${temp}",
    "${current_executable_file}",
    "${current_application_file}",
    "${current_working_directory}",
    "${invoked_executable_file}",
    "${host_application_path}",
};

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool isFolder(const std::string& p)
{
    struct stat info;
    return ::stat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    // The strings in entry point into scratch, so pw_dir has to be copied into the returned string
    // before scratch is destroyed.
    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; found is then null, hence the separate
    // test.
    if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return std::string();
}

std::string configFolder()
{
    std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/')
        return config;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

// A user folder of the desktop: the variable itself when set, else its line
// in user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), else the usual
// folder name in the home folder. A relative path in either is invalid, as
// for the other XDG folders, and ignored: it would name a folder under
// whatever working folder the host happens to run in.
std::string userDirectory(const char* key, const char* fallbackName)
{
    std::string value = environment(key);
    if (!value.empty() && value[0] == '/')
        return value;
    // Drops a relative value from the environment, so that a non-empty value after the loop can
    // only have come from the file.
    value.clear();

    const std::string home = homeFolder();
    const std::string config = configFolder();
    if (!config.empty())
    {
        std::ifstream file(config + "/user-dirs.dirs");
        std::string line;
        const std::string prefix = std::string(key) + "=";
        while (std::getline(file, line))
        {
            const size_t start = line.find_first_not_of(" \t");
            // The '=' is part of the prefix, so a longer key with the same beginning does not
            // match. Comment lines fail too, since they start with '#'.
            if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
                continue;
            std::string text = line.substr(start + prefix.size());
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
                text.pop_back();
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            // With home "/home/u", the text $HOME/Documents becomes "/home/u" plus "/Documents";
            // the 5 is the length of "$HOME".
            if (text.rfind("$HOME", 0) == 0)
                text = home + text.substr(5);
            // Reading continues after a match, so the last valid line wins. A later relative one
            // leaves the earlier value in place.
            if (!text.empty() && text[0] == '/')
                value = text;
        }
        if (!value.empty())
            return value;
    }
    return home.empty() ? std::string() : home + "/" + fallbackName;
}

std::string executablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;)
    {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink neither terminates the text nor reports truncation. A completely filled buffer
        // may therefore hold a cut path, and the call is repeated with twice the room.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// The file that holds this code: the plug-in's shared library inside a host,
// otherwise the executable.
std::string moduleFile()
{
    Dl_info info;
    // The address of a function in this file tells dladdr which module to name. A name without a
    // leading '/' is of no use for walking upward, so the executable's path is used instead.
    if (::dladdr(reinterpret_cast<void*>(&File::specialLocationPath), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
        return info.dli_fname;
    return executablePath();
}

// Read-only data shared by all users: the first "share" folder found from the
// folder of this code upward, so a build tree's own "share" folder is found
// before the installed one (<prefix>/bin or <prefix>/lib/... next to
// <prefix>/share); /usr/share when there is none.
std::string commonDataFolder()
{
    std::string folder = moduleFile();
    // From "/opt/x/lib/p.so" this tests "/opt/x/lib/share", "/opt/x/share" and "/opt/share". It
    // stops before the root, so "/share" is not considered, and after twelve levels at the latest.
    for (int level = 0; level < 12; ++level)
    {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        folder.resize(slash);
        if (isFolder(folder + "/share"))
            return folder + "/share";
    }
    return "/usr/share";
}

std::string dataHomeFolder()
{
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/')
        return data;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string temporaryFolder()
{
    std::string temp = environment("TMPDIR");
    return temp.empty() ? std::string("/tmp") : temp;
}

std::string workingDirectoryText()
{
    std::vector<char> buffer(1024);
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        // ERANGE means the buffer is too small, so it grows and the call is repeated. Other
        // failures, such as a deleted working folder, give the root, which still leaves
        // normalisePath an absolute base.
        if (errno != ERANGE)
            return std::string("/");
        buffer.resize(buffer.size() < 4096 ? 4096 : buffer.size() + 1024);
    }
}

// A leading backslash counts as absolute because normalisePath later turns it into '/'.
bool isAbsoluteText(const String& text)
{
    return !text.isNullOrEmpty() && (text.startsWith('/') || text.startsWith('\\'));
}

// The path with exactly one trailing separator.
String withTrailingSeparator(const String& p)
{
    // Null and empty text both end up as "/". resolveChild depends on this when ".." segments have
    // used up the whole base.
    if (p.isNull())
        return String("/");
    return p.endsWith('/') ? p : p.concat("/");
}

bool statPath(const String& p, struct stat& info)
{
    return !p.isNullOrEmpty() && ::stat(p.cString(), &info) == 0;
}
}

// Expansion has to come first: text starting with "${" has no leading '/', so normalisePath would
// take it for a relative path and put the working folder in front.
File::File(const String& text) : path(normalisePath(expandPlaceholder(text)))
{}

File::File(const char* text) : File(text != nullptr ? String(text) : String())
{}

// A null path equals nothing, itself included, so operator!= is true for two null paths. Code that
// compares a path with its parent must test for null separately.
bool File::operator==(const File& other) const
{
    return !path.isNull() && !other.path.isNull() && path.equalsCaseInsensitive(other.path);
}

String File::expandPlaceholder(const String& text)
{
    if (text.isNullOrEmpty() || !text.matchesAt(String("${"), 0))
        return text;
    const int64_t close = text.indexOf('}');
    if (close < 0)
        return text;
    const String placeholder = text.substring(0, close + 1);
    const String rest = text.substring(close + 1);
    for (int kind = 0; kind < 16; ++kind)
    {
        // "${home}/a" gives the home folder followed by "/a". If the folder cannot be found,
        // specialLocationPath returns empty text and just "/a" remains.
        if (placeholders[kind] != nullptr && placeholder == String(placeholders[kind]))
            return specialLocationPath(kind).concat(rest);
    }
    return rest;
}

String File::normalisePath(const String& text)
{
    if (text.isNullOrEmpty())
        return String("");
    String p = text.replaceByte('\\', '/');
    // With working folder "/w", "a/b/" is joined to "/w/a/b/" and passes through the File
    // constructor, which enters this method again with absolute text and strips the end.
    if (!p.startsWith('/'))
        p = workingDirectoryPath().resolveChild(p).path;
    // The length test keeps the root as "/". Only the end is trimmed: a ".." or doubled separator
    // inside absolute text stays as it is.
    while (p.length() > 1 && p.endsWith('/'))
        p = p.substring(0, p.length() - 1);
    return p;
}

String File::fileName(bool withExtension) const
{
    if (path.isNull())
        return String("<null>");
    const String name = path.substring(path.lastIndexOf('/') + 1);
    if (withExtension)
        return name;
    const int64_t dot = name.lastIndexOf('.');
    // A dot at position 0 starts a hidden name and is not an extension: ".profile" stays whole,
    // while "a.tar.gz" becomes "a.tar".
    return dot > 0 ? name.substring(0, dot) : name;
}

String File::extension(bool withDot) const
{
    if (path.isNullOrEmpty())
        return String("");
    const int64_t dot = path.lastIndexOf('.');
    // The last dot may belong to a folder: in "/a.b/c" it lies at 2, before the separator at 4, so
    // there is no extension.
    if (dot < 0 || dot < path.lastIndexOf('/'))
        return String("");
    return path.substring(withDot ? dot : dot + 1);
}

File File::parent() const
{
    // "/a/b" has its last separator at 2 and gives "/a"; "/a" has it at 0 and gives "/". Null and
    // empty paths come back unchanged.
    const int64_t slash = path.isNull() ? -1 : path.lastIndexOf('/');
    if (slash < 0)
        return *this;
    File result;
    result.path = slash == 0 ? String("/") : path.substring(0, slash);
    return result;
}

File File::resolveChild(const String& relativePath) const
{
    if (isAbsoluteText(relativePath))
        return File(relativePath);

    // For base "/a/b" and rest "../../c", the first ".." leaves "/a" and "../c", the second leaves
    // an empty base and "c", and the join gives "/c". A placeholder in relativePath is not
    // expanded, because after joining it no longer stands at the start.
    String base = path.isNull() ? String("") : path;
    String rest = relativePath.isNull() ? String("") : relativePath;
    if (rest.startsWith('.'))
    {
        // The tests below look for '/' alone, so backslashes must be converted first.
        rest = rest.replaceByte('\\', '/');
        // Names such as ".config" or "..data" match neither form and end the loop with their dots
        // intact.
        while (rest.startsWith('.'))
        {
            if (rest.matchesAt(String("./"), 0))
                rest = rest.substring(2);
            else if (rest.matchesAt(String(".."), 0) && (rest.length() == 2 || rest.codePointAt(2) == '/'))
            {
                // Once the base is empty there is no separator left to find, so further ".."
                // segments are consumed without effect.
                const int64_t slash = base.lastIndexOf('/');
                if (slash >= 0)
                    base = base.substring(0, slash);
                // ".." at the very end has no separator to drop with it.
                rest = rest.substring(rest.length() < 3 ? rest.length() : 3);
            }
            else
                break;
        }
    }
    return File(withTrailingSeparator(base).concat(rest));
}

bool File::isAbsolute() const
{
    return isAbsoluteText(path);
}

bool File::exists() const
{
    struct stat info;
    return statPath(path, info);
}

bool File::isDirectory() const
{
    struct stat info;
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

bool File::isFile() const
{
    // Anything present that is not a folder counts as a file, devices and sockets included. stat
    // follows links, so a link to a folder is a folder and a dangling link does not exist.
    struct stat info;
    return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool File::isHidden() const
{
    return exists() && fileName(true).startsWith('.');
}

int64_t File::fileSize() const
{
    struct stat info;
    return statPath(path, info) ? static_cast<int64_t>(info.st_size) : 0;
}

Result File::makeDirectory() const
{
    // The process umask still removes bits from this mode.
    return makeDirectoryWithMode(0777);
}

Result File::makePrivateDirectory() const
{
    return makeDirectoryWithMode(0700);
}

// Recurses up to the nearest existing folder, then creates one level per call on the way back,
// since mkdir makes a single folder. The mode applies to folders created here; existing ones keep
// theirs.
Result File::makeDirectoryWithMode(unsigned mode) const
{
    if (isDirectory())
        return Result(true, "Directory already exists", 0);
    const File up = parent();
    // The root is its own parent, which ends the recursion. A null path does not compare equal to
    // itself and needs the second test.
    if (up == *this || path.isNullOrEmpty())
        return Result(false, "Cannot create parent directory", 0);
    const Result parentResult = up.makeDirectoryWithMode(mode);
    if (!parentResult.ok)
        return parentResult;
    if (::mkdir(path.cString(), static_cast<mode_t>(mode)) != 0)
    {
        // Someone else may have made it in the meantime.
        if (errno == EEXIST && isDirectory())
            return Result(true, "Directory already exists", 0);
        return Result::fromLastError();
    }
    return Result(true, "OK", 0);
}

Result File::makeEmptyFile() const
{
    // Checked before the stream is opened, so existing content is left alone. A folder at the path
    // also counts as success.
    if (exists())
        return Result(true, "File already exists", 0);
    const File up = parent();
    if (up == *this || path.isNullOrEmpty())
        return Result(false, "Cannot create parent directory", 0);
    const Result parentResult = up.makeDirectory();
    if (!parentResult.ok)
        return parentResult;
    FileOutputStream stream(path, 8);
    stream.close();
    return stream.getStatus();
}

Result File::remove() const
{
    struct stat info;
    // lstat: a link is removed itself, never what it points at.
    if (path.isNullOrEmpty() || ::lstat(path.cString(), &info) != 0)
        return Result(true, "OK", 0);
    // rmdir refuses a folder that still has entries, so contents are not deleted along with it. A
    // link to a folder goes to unlink, because lstat describes the link.
    const int outcome = S_ISDIR(info.st_mode) ? ::rmdir(path.cString()) : ::unlink(path.cString());
    if (outcome != 0)
        return Result::fromLastError();
    return Result(true, "OK", 0);
}

DirectoryEntryIterator File::iterateChildren() const
{
    return DirectoryEntryIterator(*this);
}

String File::specialLocationPath(int kind)
{
    std::string folder;
    switch (kind)
    {
        case userHome:
            folder = homeFolder();
            break;
        case userDocuments:
            folder = userDirectory("XDG_DOCUMENTS_DIR", "Documents");
            break;
        case userDesktop:
            folder = userDirectory("XDG_DESKTOP_DIR", "Desktop");
            break;
        case userMusic:
            folder = userDirectory("XDG_MUSIC_DIR", "Music");
            break;
        case userVideos:
            folder = userDirectory("XDG_VIDEOS_DIR", "Videos");
            break;
        case userPictures:
            folder = userDirectory("XDG_PICTURES_DIR", "Pictures");
            break;
        case userApplicationData:
            folder = configFolder();
            break;
        case commonApplicationData:
            folder = commonDataFolder();
            break;
        case commonDocuments:
            folder = dataHomeFolder();
            break;
        case programs:
            folder = "/usr";
            break;
        case temporaryFolder:
            // Inside File the plain name means the enumerator temporaryFolder, so the function
            // must be qualified.
            folder = ::Pyrix::temporaryFolder();
            break;
        case currentExecutableFile:
        case currentApplicationFile:
        case invokedExecutableFile:
        case hostApplicationPath:
            folder = executablePath();
            break;
        case currentWorkingDirectory:
            folder = workingDirectoryText();
            break;
        default:
            return String("");
    }
    if (folder.empty())
        return String("");
    // Going through the constructor normalises the text; a relative TMPDIR, for example, is
    // resolved against the working folder.
    return File(String(folder)).path;
}

File File::workingDirectoryPath()
{
    File result;
    // Set directly, because normalisePath calls this method to resolve relative text and the
    // working folder is already absolute.
    result.path = String(workingDirectoryText());
    return result;
}

// A positive result puts a after b. Paths that do not exist are neither file nor folder and are
// ordered by name alone. Parent folders are ignored, so equal names in different folders compare
// as 0. The file system is asked on each call, so results can change if entries change during a
// sort.
int32_t File::CaseInsensitiveTypeAndNameComparator::compare(const File& a, const File& b) const
{
    if (a.isFile() && b.isDirectory())
        return 1;
    if (b.isFile() && a.isDirectory())
        return -1;
    return a.fileName(true).compareCaseInsensitive(b.fileName(true));
}

bool File::CaseInsensitiveTypeAndNameComparator::equals(const File& a, const File& b) const
{
    if ((a.isFile() && b.isDirectory()) || (a.isDirectory() && b.isFile()))
        return false;
    return a.fileName(true).equalsCaseInsensitive(b.fileName(true));
}

void DirectoryEntryIterator::Closer::operator()(DIR* d) const noexcept
{
    if (d != nullptr)
        ::closedir(d);
}

// directory must be set before directoryPrefix is used to open it. If opendir fails the handle
// stays null, advance leaves pending false, and the listing is simply empty.
DirectoryEntryIterator::DirectoryEntryIterator(const File& folder)
    : directory(folder.isDirectory() ? folder : folder.parent())
{
    const String prefix = directoryPrefix();
    searchHandle.reset(::opendir(prefix.cString()));
    advance();
}

// Reads one entry ahead so that hasNext needs no system call. pending is cleared first, so the end
// of the folder and a read error both finish the listing.
void DirectoryEntryIterator::advance()
{
    pending = false;
    if (!searchHandle)
        return;
    errno = 0;
    if (const dirent* entry = ::readdir(searchHandle.get()))
    {
        // The full path is built at once because readdir may reuse the entry's storage on the next
        // call.
        currentPath = directoryPrefix().concat(entry->d_name);
        pending = true;
    }
}

File DirectoryEntryIterator::next()
{
    if (!pending)
        return File();
    // Must be taken before advance replaces currentPath. The entries "." and ".." keep their dots
    // in the path, so a recursive walk has to skip them or it will not end.
    File result(currentPath);
    advance();
    return result;
}

String DirectoryEntryIterator::directoryPrefix() const
{
    return withTrailingSeparator(directory.getPath());
}
}
