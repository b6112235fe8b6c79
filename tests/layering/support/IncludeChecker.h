#pragma once

#include "layering/support/LayerTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace PyrixTest
{
// Reads the #include lines of the product's sources (every .h and .cpp file
// under the folders of a LayerTable) and names each one that breaks the
// table: an include from a folder to one on a higher or the same floor or to
// one its row does not name, a folder outside the table, and in a JUCE-free
// part a JUCE header or a header of a part that uses JUCE.
class IncludeChecker
{
public:
    struct Violation
    {
        std::string file; // relative to the source root
        int line = 0;     // from 1
        std::string included;
        std::string rule;
    };

    IncludeChecker(const LayerTable& table, std::filesystem::path sourceRoot);

    // Every source file of the table's folders, relative to the source root,
    // sorted.
    std::vector<std::string> sourceFiles() const;
    // The violations of every source file, in file and line order.
    std::vector<Violation> check() const;
    // The violations of one file (relative to the source root).
    std::vector<Violation> checkFile(const std::string& file) const;

private:
    // The included file relative to the source root when it is one of the
    // tree's (found beside the including file, or from the root, the one
    // include folder every library exports); empty for a header from
    // outside the tree.
    std::string resolve(const std::string& file, const std::string& included) const;
    // The broken rule of an include of tree file `target` by `file`, or empty.
    std::string ruleBrokenBy(const std::string& file, const std::string& target) const;

    const LayerTable& table;
    std::filesystem::path root;
};
}
