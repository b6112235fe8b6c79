#pragma once

#include "core/String.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"

#include <functional>
#include <string>
#include <vector>

// The factory programs as they are built in: the programs of the installed
// banks' texts, in installation order (the artist's bank first), each bank
// read as the start-up scan reads a bank file and upgraded as loaded banks
// are. They do not depend on the home: an edited or removed bank file does
// not change them. Hosts reach them as the VST3 program list and as the LV2
// bundle's presets.
class FactoryProgramList
{
public:
    struct Entry
    {
        Pyrix::String bankName;
        Pyrix::Program program;
    };

    FactoryProgramList(const Pyrix::Program& prototype, const Pyrix::ApplicationDescriptor* descriptor,
                       const std::function<void(Pyrix::ProgramBank&)>& upgrade);

    int size() const { return static_cast<int>(entries.size()); }
    const Entry& get(int index) const { return entries[static_cast<std::size_t>(index)]; }
    // The program a fresh instance starts with: the artist bank's default
    // program (0 when no bank text could be read).
    int getDefaultIndex() const { return defaultIndex; }
    // "<bank>: <program>", as hosts list it.
    std::string getDisplayName(int index) const;
    // The program as the processor's host state holds one: program JSON on
    // one line of UTF-8 followed by one 0 byte.
    std::vector<char> stateOf(int index) const;

private:
    std::vector<Entry> entries;
    int defaultIndex = 0;
};
