#pragma once

#include <string>
#include <vector>

namespace PyrixTest
{
// The floor table of the tree's map (the "Layers" section of
// docs/ARCHITECTURE.md), read from its Markdown: which floor each product
// folder stands on, which folders it may include, and where JUCE may be
// used. The map is the one place these rules are written; the layering test
// checks the tree's includes against what this reads.
class LayerTable
{
public:
    struct Row
    {
        int floor = 0;
        // Top-level folders ("amps" for `amps/<model>/`).
        std::vector<std::string> folders;
        // "every floor below": every folder of a lower floor.
        bool includesEveryLowerFloor = false;
        std::vector<std::string> mayInclude;
        // The JUCE column: "yes" (with the JUCE-free paths after "not") or
        // "no"/"only" (with the paths that do use JUCE after "only").
        bool usesJuce = false;
        std::vector<std::string> juceExceptions;
        // The row's line in the Markdown, from 1.
        int line = 0;
    };

    // Reads the first table after the "## Layers" heading. What cannot be
    // read (a missing column, a floor that is no number, a folder on two
    // rows, a permitted folder that is not below) is listed in problems().
    static LayerTable parse(const std::string& markdown);

    const std::vector<Row>& getRows() const { return rows; }
    const std::vector<std::string>& problems() const { return readProblems; }

    // Every folder the table names, in table order.
    std::vector<std::string> folders() const;
    // The row of a top-level folder, or nullptr.
    const Row* rowOf(const std::string& folder) const;
    // Whether a file of folder `from` may include a file of folder `to` (two
    // different folders of the table).
    bool mayInclude(const std::string& from, const std::string& to) const;
    // The folders `from` may include, in table order, for a message.
    std::vector<std::string> permittedFolders(const std::string& from) const;
    // Whether the file at `path` (relative to the source root) may use JUCE,
    // and the table's name of the part that decides it ("framework/juce_ext",
    // "framework").
    bool usesJuce(const std::string& path) const;
    std::string juceAreaOf(const std::string& path) const;

private:
    std::vector<Row> rows;
    std::vector<std::string> readProblems;
};
}
