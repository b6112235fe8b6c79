#pragma once

#include <cstdint>
#include <dirent.h>
#include <memory>

#include "core/AbstractComparator.h"
#include "core/Result.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
class DirectoryEntryIterator;

// A file-system path: empty, or absolute with '/' separators and no trailing
// separator (the root alone is "/"). A leading placeholder such as
// "${documents}" is replaced by its special folder when the File is built, and
// a backslash reads as a separator, so paths stored on another machine (and
// presets written on Windows) stay valid.
//
// Queries ask the file system afresh each time and never fail: a missing path
// answers false, 0 or the empty text.
class File
{
public:
    // The kinds of special folders; see specialLocationPath.
    enum SpecialLocation
    {
        userHome = 0,                 // "${home}"
        userDocuments = 1,            // "${documents}"
        userDesktop = 2,              // "${desktop}"
        userMusic = 3,                // "${music}"
        userVideos = 4,               // "${videos}"
        userPictures = 5,             // "${pictures}"
        userApplicationData = 6,      // "${user_application_data}"
        commonApplicationData = 7,    // "${common_application_data}"
        commonDocuments = 8,          // no placeholder
        programs = 9,                 // "${programs}"
        temporaryFolder = 10,         // "${temp}"
        currentExecutableFile = 11,   // "${current_executable_file}"
        currentApplicationFile = 12,  // "${current_application_file}"
        currentWorkingDirectory = 13, // "${current_working_directory}"
        invokedExecutableFile = 14,   // "${invoked_executable_file}"
        hostApplicationPath = 15      // "${host_application_path}"
    };

    // The null path (what an exhausted listing gives).
    File() = default;
    // Placeholder expansion, then normalisation. A null or empty text gives
    // the empty path; a relative text is resolved against the working folder.
    File(const String& text);
    File(const char* text);

    File(const File& other) = default;
    File& operator=(const File& other) = default;

    // Both paths non-null and equal ignoring case.
    bool operator==(const File& other) const;
    bool operator!=(const File& other) const { return !operator==(other); }

    const String& getPath() const noexcept { return path; }

    // The text after the last separator; without extension also cut before
    // the last '.' when that lies after the name's first character. The null
    // path gives "<null>".
    String fileName(bool withExtension) const;
    // From the last '.' of the name (with or without it); empty when none.
    String extension(bool withDot) const;
    // The path up to its last separator; "/x" has the root as parent and the
    // root is its own parent.
    File parent() const;
    // A relative text joined to this folder: leading "./" and "../" segments
    // are consumed ("../" never climbs above the root); an absolute text
    // stands for itself.
    File resolveChild(const String& relativePath) const;
    bool isAbsolute() const;

    bool exists() const;
    bool isDirectory() const;
    bool isExistingDirectory() const { return isDirectory(); }
    bool isFile() const;
    bool isExistingFile() const { return isFile(); }
    // The name begins with '.'.
    bool isHidden() const;
    int64_t fileSize() const;

    // Creates the folder and any missing parents: "OK", success with
    // "Directory already exists", failure "Cannot create parent directory"
    // or the system's text.
    Result makeDirectory() const;
    // As makeDirectory, but every folder it creates is readable and writable
    // by the user only (mode 0700): for folders of private service files.
    Result makePrivateDirectory() const;
    // Creates an empty file (and its folder): "OK", success with "File
    // already exists" when anything is at the path, or the failure.
    Result makeEmptyFile() const;
    // Removes a file or an empty folder: "OK" (also when nothing is at the
    // path), or failure with the system's text.
    Result remove() const;

    // The entries of this folder (of its parent when this is not a folder).
    DirectoryEntryIterator iterateChildren() const;

    // The folder or file of a SpecialLocation kind as a normalised path; the
    // empty text for a kind outside 0 to 15 or a folder that cannot be found.
    static String specialLocationPath(int kind);
    static File workingDirectoryPath();

    // Replaces a leading "${...}" placeholder by its folder (an unknown one
    // by nothing); other texts are returned as they are.
    static String expandPlaceholder(const String& text);
    // Separators to '/', relative texts resolved against the working folder,
    // trailing separators removed.
    static String normalisePath(const String& text);

    // Folders before files, then names ignoring case.
    // The one instance: getInstance().
    class CaseInsensitiveTypeAndNameComparator : public AbstractComparator<File>,
                                                 public Singleton<CaseInsensitiveTypeAndNameComparator>,
                                                 private Uncopyable
    {
    public:
        int32_t compare(const File& a, const File& b) const override;
        bool equals(const File& a, const File& b) const override;

    private:
        friend class Singleton<CaseInsensitiveTypeAndNameComparator>;
        CaseInsensitiveTypeAndNameComparator() = default;
    };

private:
    Result makeDirectoryWithMode(unsigned mode) const;

    String path;
};

// Lists the entries of a folder in the order the system gives them, "." and
// ".." and hidden entries included.
class DirectoryEntryIterator
{
public:
    explicit DirectoryEntryIterator(const File& folder);

    bool hasNext() const noexcept { return pending; }
    // The waiting entry; the null path when none is left.
    File next();
    // The folder's path with one trailing separator.
    String directoryPrefix() const;

private:
    struct Closer
    {
        void operator()(DIR* d) const noexcept;
    };

    void advance();

    File directory;
    std::unique_ptr<DIR, Closer> searchHandle;
    bool pending = false;
    String currentPath;
};
}
