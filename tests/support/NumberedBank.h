#pragma once

// A bank for preset tests whose programs tell each other apart by their
// values: made from the prototype, parameter 0 at 0.1, 0.2, ... in their
// order, the first one current.

#include "framework/Program.h"
#include "framework/ProgramBank.h"

#include <string>
#include <vector>

namespace PyrixTest
{
inline Pyrix::ProgramBank numberedBank(const char* name, const std::vector<std::string>& programs, bool readOnly,
                                       const Pyrix::Program& prototype, const Pyrix::ApplicationDescriptor* descriptor)
{
    Pyrix::ProgramBank bank(Pyrix::String(name), prototype, descriptor);
    for (size_t i = 0; i < programs.size(); ++i)
    {
        Pyrix::Program program(prototype);
        program.setValue(0, 0.1f * float(i + 1));
        Pyrix::Program stored = Pyrix::Program::duplicate(Pyrix::String(programs[i].c_str()), program);
        stored.setReadOnly(readOnly);
        bank.putProgram(stored, false);
    }
    bank.removeProgram(0); // the prototype's copy
    bank.setCurrentProgramIndex(0);
    bank.setReadOnly(readOnly);
    return bank;
}
}
