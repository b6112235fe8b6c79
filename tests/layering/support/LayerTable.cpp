/*
 * Turns the Markdown layer map into rows and answers folder and JUCE questions from them. Parsing
 * finds the section and its table, locates the columns by their header text, reads one row per
 * line and then checks the rows against each other, since a row may name folders that stand
 * further down. Faults in the text become messages in the table, and reading goes on where the
 * rest still makes sense. The queries search the parsed rows in table order, so the first row that
 * names a folder decides.
 */
#include "layering/support/LayerTable.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace PyrixTest
{
namespace
{
// Strips '\r' as well, because std::getline splits on '\n' only and leaves it on lines with CRLF
// ends.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The cells of a Markdown table row "| a | b |".
std::vector<std::string> cellsOf(const std::string& line)
{
    std::string body = trimmed(line);
    // The outer pipes go first, or the leading one would yield an empty cell and shift every
    // column: "| a | b |" becomes " a | b " and then "a", "b".
    if (!body.empty() && body.front() == '|')
        body.erase(0, 1);
    if (!body.empty() && body.back() == '|')
        body.pop_back();
    std::vector<std::string> cells;
    std::stringstream stream(body);
    std::string cell;
    while (std::getline(stream, cell, '|'))
        cells.push_back(trimmed(cell));
    return cells;
}

// The texts between backquotes, without a trailing '/'.
std::vector<std::string> quotedNames(const std::string& cell)
{
    std::vector<std::string> names;
    std::size_t open = cell.find('`');
    while (open != std::string::npos)
    {
        const std::size_t close = cell.find('`', open + 1);
        // An opening backquote without a partner ends the search; the names found so far are kept.
        if (close == std::string::npos)
            break;
        std::string name = cell.substr(open + 1, close - open - 1);
        // usesJuce() and juceAreaOf() add their own '/' when they compare paths, so a name must
        // not end in one.
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        names.push_back(name);
        // Resumes after the closing backquote, so that it is not taken for the next opening one.
        open = cell.find('`', close + 1);
    }
    return names;
}

// Without a '/', find gives npos and the whole text is returned: "amps/<model>" gives "amps", and
// "amps" stays "amps".
std::string topFolderOf(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

LayerTable LayerTable::parse(const std::string& markdown)
{
    LayerTable table;
    auto problem = [&table](int line, const std::string& what) {
        table.readProblems.push_back("docs/ARCHITECTURE.md:" + std::to_string(line) + ": " + what);
    };

    std::vector<std::string> lines;
    {
        std::stringstream stream(markdown);
        std::string line;
        while (std::getline(stream, line))
            lines.push_back(line);
    }
    std::size_t at = 0;
    // The whole trimmed line must match, so a longer heading that begins with the same words is
    // passed over.
    while (at < lines.size() && trimmed(lines[at]) != "## Layers")
        ++at;
    if (at == lines.size())
    {
        problem(0, "no \"## Layers\" section");
        return table;
    }
    // Skips prose between the heading and the table. Another heading stops the search, so a later
    // section's table is not taken; "## Layers" is exempt because the loop starts on that very
    // line.
    while (at < lines.size() && !startsWith(trimmed(lines[at]), "|"))
    {
        if (startsWith(trimmed(lines[at]), "#") && trimmed(lines[at]) != "## Layers")
            break;
        ++at;
    }
    if (at >= lines.size() || !startsWith(trimmed(lines[at]), "|"))
    {
        // Here at is the index, from 0, of the line that ended the search, which equals the
        // number, from 1, of the last line searched.
        problem(static_cast<int>(at), "no table in the \"Layers\" section");
        return table;
    }

    const std::vector<std::string> header = cellsOf(lines[at]);
    // Columns are found by name, ignoring case, so they may stand in any order and beside further
    // columns.
    auto columnOf = [&header](const std::string& name) -> int {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (lowerCase(header[i]) == lowerCase(name))
                return static_cast<int>(i);
        return -1;
    };
    const int floorColumn = columnOf("Floor");
    const int folderColumn = columnOf("Folder");
    const int includeColumn = columnOf("May include");
    const int juceColumn = columnOf("JUCE");
    for (const auto& [column, name] : {std::pair{floorColumn, "Floor"}, std::pair{folderColumn, "Folder"},
                                       std::pair{includeColumn, "May include"}, std::pair{juceColumn, "JUCE"}})
        if (column < 0)
            problem(static_cast<int>(at) + 1, std::string("the table has no column \"") + name + "\"");
    // A missing column has index -1, which the casts below would turn into a huge index, so no row
    // is read without all four.
    if (!table.readProblems.empty())
        return table;

    // Past the header and its separator row.
    for (at += 2; at < lines.size() && startsWith(trimmed(lines[at]), "|"); ++at)
    {
        const int lineNumber = static_cast<int>(at) + 1;
        const std::vector<std::string> cells = cellsOf(lines[at]);
        // The column indices come from the header, so a shorter row could be read past its end.
        if (cells.size() != header.size())
        {
            problem(lineNumber, "the row has " + std::to_string(cells.size()) + " cells, the header " +
                                    std::to_string(header.size()));
            continue;
        }
        Row row;
        row.line = lineNumber;

        const std::string& floorText = cells[static_cast<std::size_t>(floorColumn)];
        // std::all_of is true for an empty text, hence the separate test. Signs and forms such as
        // "2nd" are refused.
        if (floorText.empty() ||
            !std::all_of(floorText.begin(), floorText.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        {
            problem(lineNumber, "the floor \"" + floorText + "\" is no number");
            continue;
        }
        row.floor = std::stoi(floorText);

        for (const std::string& name : quotedNames(cells[static_cast<std::size_t>(folderColumn)]))
            row.folders.push_back(topFolderOf(name));
        // From here on a fault is reported but the row is kept, so the checks after the loop still
        // know its folders.
        if (row.folders.empty())
            problem(lineNumber, "the row names no folder in backquotes");

        const std::string& includes = cells[static_cast<std::size_t>(includeColumn)];
        // The phrase must fill the cell. "nothing" leaves the list empty without a problem; other
        // text has to give at least one quoted name.
        if (lowerCase(includes) == "every floor below")
            row.includesEveryLowerFloor = true;
        else if (lowerCase(includes) != "nothing")
        {
            for (const std::string& name : quotedNames(includes))
                row.mayInclude.push_back(topFolderOf(name));
            if (row.mayInclude.empty())
                problem(lineNumber, "\"May include\" is neither \"every floor below\", \"nothing\" nor folders "
                                    "in backquotes");
        }

        const std::string& juce = cells[static_cast<std::size_t>(juceColumn)];
        // Takes the text before the first space or '(', so "only `framework/juce_ext/`" gives
        // "only". The exceptions are read from the whole cell and keep their full path, unlike the
        // folders.
        const std::string word = lowerCase(juce.substr(0, juce.find_first_of(" (")));
        row.juceExceptions = quotedNames(juce);
        if (word == "yes")
            row.usesJuce = true;
        else if (word == "no" || word == "only")
            row.usesJuce = false;
        else
            problem(lineNumber, "the JUCE column does not start with \"yes\", \"no\" or \"only\"");
        if (word == "no" && !row.juceExceptions.empty())
            problem(lineNumber, "a JUCE-free row (\"no\") names exceptions; write \"only\" before them");
        if (word == "only" && row.juceExceptions.empty())
            problem(lineNumber, "\"only\" names no subfolder in backquotes");
        // usesJuce() finds the row by top folder before it looks at exceptions, so one outside the
        // row's folders would have no effect. The '/' demands a path below the folder: "framework"
        // itself does not pass.
        for (const std::string& exception : row.juceExceptions)
            if (std::none_of(row.folders.begin(), row.folders.end(),
                             [&exception](const std::string& f) { return startsWith(exception, f + "/"); }))
                problem(lineNumber, "the JUCE exception `" + exception + "` lies in none of the row's folders");

        table.rows.push_back(row);
    }
    if (table.rows.empty())
        problem(static_cast<int>(at), "the table has no rows");

    // The table itself: each folder on one row, each permitted folder a
    // folder of the table on a lower floor.
    std::vector<std::string> seen;
    // seen runs across all rows, so a folder named twice on one row is reported too. rowOf() would
    // find only the first.
    for (const Row& row : table.rows)
        for (const std::string& folder : row.folders)
        {
            if (std::find(seen.begin(), seen.end(), folder) != seen.end())
                problem(row.line, "`" + folder + "/` stands on two rows");
            seen.push_back(folder);
        }
    // An equal floor is refused as well: a row of floor 2 that names another folder of floor 2 is
    // reported.
    for (const Row& row : table.rows)
        for (const std::string& target : row.mayInclude)
        {
            const Row* below = table.rowOf(target);
            if (below == nullptr)
                problem(row.line, "`" + target + "/` (under \"May include\") is no folder of the table");
            else if (below->floor >= row.floor)
                problem(row.line, "floor " + std::to_string(row.floor) + " may include `" + target +
                                      "/`, which stands on floor " + std::to_string(below->floor) +
                                      ": a row may name only folders of lower floors");
        }
    return table;
}

std::vector<std::string> LayerTable::folders() const
{
    std::vector<std::string> all;
    for (const Row& row : rows)
        all.insert(all.end(), row.folders.begin(), row.folders.end());
    return all;
}

// The pointer leads into this table's rows, so it must not outlive the table.
const LayerTable::Row* LayerTable::rowOf(const std::string& folder) const
{
    for (const Row& row : rows)
        if (std::find(row.folders.begin(), row.folders.end(), folder) != row.folders.end())
            return &row;
    return nullptr;
}

bool LayerTable::mayInclude(const std::string& from, const std::string& to) const
{
    const std::vector<std::string> permitted = permittedFolders(from);
    return std::find(permitted.begin(), permitted.end(), to) != permitted.end();
}

// An unknown folder gets an empty list, the same answer as a row with "nothing". A written list is
// returned as it stands, even if parse() found fault with it.
std::vector<std::string> LayerTable::permittedFolders(const std::string& from) const
{
    const Row* row = rowOf(from);
    if (row == nullptr)
        return {};
    if (!row->includesEveryLowerFloor)
        return row->mayInclude;
    std::vector<std::string> below;
    // Strictly lower, so a row of floor 2 gets the folders of floors 0 and 1 but neither its
    // neighbours nor itself.
    for (const Row& other : rows)
        if (other.floor < row->floor)
            below.insert(below.end(), other.folders.begin(), other.folders.end());
    return below;
}

// An exception turns the row's answer round: under a "yes" row its files are JUCE-free, under an
// "only" row they alone use JUCE. A folder outside the table counts as JUCE-free.
bool LayerTable::usesJuce(const std::string& path) const
{
    const Row* row = rowOf(topFolderOf(path));
    if (row == nullptr)
        return false;
    for (const std::string& exception : row->juceExceptions)
        if (startsWith(path, exception + "/"))
            return !row->usesJuce;
    return row->usesJuce;
}

// Searches the exceptions in the same order as usesJuce(), so the name belongs to the entry that
// decided there. A path outside the table gives its own top folder.
std::string LayerTable::juceAreaOf(const std::string& path) const
{
    const Row* row = rowOf(topFolderOf(path));
    if (row != nullptr)
        for (const std::string& exception : row->juceExceptions)
            if (startsWith(path, exception + "/"))
                return exception;
    return topFolderOf(path);
}
}
