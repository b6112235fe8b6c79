/*
 * Checks the #include lines of a source tree against a floor table and describes each one that
 * breaks it. A full check lists the headers and sources below the table's folders, then reads each
 * file line by line, extracts the included path and resolves it to a file of the tree. A resolved
 * target is judged by the floors, the row's permissions and the JUCE areas; an unresolved one
 * counts as external and matters only if it is a JUCE header. Paths are relative to the root with
 * forward slashes throughout, because the first path element selects the table row.
 */
#include "layering/support/IncludeChecker.h"

#include <algorithm>
#include <fstream>

namespace PyrixTest
{
namespace
{
// A path without a slash comes back whole, since substr() then runs to the end: "core/deep/Low.h"
// gives "core", "cstdint" gives "cstdint".
std::string topFolderOf(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// The path of an #include line ("core/String.h" of `#include "core/String.h"`
// or `# include <core/String.h>`), or empty for any other line.
std::string includedPathOf(const std::string& line)
{
    // The first character that is not blank must be the #, which rules out an include behind a
    // `//`.
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    static const std::string keyword = "include";
    if (at == std::string::npos || line.compare(at, keyword.size(), keyword) != 0)
        return {};
    // Whatever follows the keyword must open with a quote or an angle bracket, so `#include_next`
    // and an include through a macro name are passed over.
    at = line.find_first_not_of(" \t", at + keyword.size());
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return {};
    const char close = line[at] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, at + 1);
    if (end == std::string::npos)
        return {};
    return line.substr(at + 1, end - at - 1);
}

// The prefix must open the whole included path, as in juce_core/juce_core.h;
// framework/juce_ext/Editor.h does not match.
bool isJuceHeader(const std::string& included)
{
    const std::string name = std::filesystem::path(included).filename().string();
    return included.rfind("juce_", 0) == 0 || name == "JuceHeader.h";
}

// Expects a normalised path, in which any ".." left over stands at the front, so looking at the
// first element is enough.
bool leavesTheRoot(const std::filesystem::path& path)
{
    return path.empty() || path.is_absolute() || *path.begin() == "..";
}

std::string folderList(const std::vector<std::string>& folders)
{
    if (folders.empty())
        return "nothing";
    std::string list;
    for (const std::string& folder : folders)
        list += (list.empty() ? "`" : ", `") + folder + "/`";
    return list;
}
} // namespace

IncludeChecker::IncludeChecker(const LayerTable& layerTable, std::filesystem::path sourceRoot)
    : table(layerTable), root(std::move(sourceRoot))
{}

std::vector<std::string> IncludeChecker::sourceFiles() const
{
    std::vector<std::string> files;
    for (const std::string& folder : table.folders())
    {
        const std::filesystem::path top = root / folder;
        // Without this test the directory iterator would throw for a folder that has a row but
        // does not exist.
        if (!std::filesystem::is_directory(top))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration has no specified order; sorting keeps the reports the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<IncludeChecker::Violation> IncludeChecker::check() const
{
    std::vector<Violation> all;
    for (const std::string& file : sourceFiles())
    {
        std::vector<Violation> found = checkFile(file);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

// Gives at most one violation per line, with several broken rules joined in its text. A file that
// cannot be opened yields no lines and so no violations.
std::vector<IncludeChecker::Violation> IncludeChecker::checkFile(const std::string& file) const
{
    std::vector<Violation> found;
    std::ifstream in(root / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        const std::string included = includedPathOf(line);
        if (included.empty())
            continue;
        const std::string target = resolve(file, included);
        std::string rule;
        if (!target.empty())
            rule = ruleBrokenBy(file, target);
        else if (isJuceHeader(included) && !table.usesJuce(file))
            rule = "a JUCE header in `" + table.juceAreaOf(file) + "/`, which the table marks JUCE-free";
        if (!rule.empty())
            found.push_back({file, number, included, rule});
    }
    return found;
}

std::string IncludeChecker::resolve(const std::string& file, const std::string& included) const
{
    // The including file's own folder is tried first: "../High.h" in app/chain/Chain.h becomes
    // app/High.h. Quoted and angled includes are treated alike, as the delimiter is already gone.
    const std::filesystem::path beside = (std::filesystem::path(file).parent_path() / included).lexically_normal();
    if (!leavesTheRoot(beside) && std::filesystem::is_regular_file(root / beside))
        return beside.generic_string();
    const std::filesystem::path fromRoot = std::filesystem::path(included).lexically_normal();
    if (leavesTheRoot(fromRoot))
        return {};
    // A header of a product folder counts by its folder even when the build
    // writes it (it is not in the source tree then).
    if (std::filesystem::is_regular_file(root / fromRoot) ||
        table.rowOf(topFolderOf(fromRoot.generic_string())) != nullptr)
        return fromRoot.generic_string();
    return {};
}

std::string IncludeChecker::ruleBrokenBy(const std::string& file, const std::string& target) const
{
    const std::string from = topFolderOf(file);
    const std::string to = topFolderOf(target);
    const LayerTable::Row* fromRow = table.rowOf(from);
    const LayerTable::Row* toRow = table.rowOf(to);
    // Comes before the floors are read, as both rows are dereferenced below. An unlisted folder
    // gets here only if the included file exists in the tree.
    if (toRow == nullptr)
        return "`" + to + "/` is no folder of the floor table";
    if (fromRow == nullptr)
        return {};

    std::vector<std::string> broken;
    // Inside one top folder the floors say nothing, and between two folders at most one of the
    // three floor rules is reported.
    if (from != to)
    {
        const std::string floors = "`" + from + "/` (floor " + std::to_string(fromRow->floor) + ") includes `" + to +
                                   "/` (floor " + std::to_string(toRow->floor) + ")";
        if (toRow->floor > fromRow->floor)
            broken.push_back("upward include: " + floors);
        else if (toRow->floor == fromRow->floor)
            broken.push_back("same-floor include: " + floors +
                             ", and folders on one floor include nothing "
                             "of each other");
        else if (!table.mayInclude(from, to))
            broken.push_back("not permitted: " + floors + ", but its row permits only " +
                             folderList(table.permittedFolders(from)));
    }
    // Stands outside the floor comparison because a JUCE-free subfolder can break it within its
    // own top folder, as app/chain/Chain.h does by including app/High.h.
    if (!table.usesJuce(file) && table.usesJuce(target))
        broken.push_back("JUCE through a header: `" + table.juceAreaOf(file) + "/` is JUCE-free, `" +
                         table.juceAreaOf(target) + "/` uses JUCE");

    std::string rule;
    for (const std::string& text : broken)
        rule += (rule.empty() ? "" : "; ") + text;
    return rule;
}
}
