#pragma once

#include "core/String.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/Program.h"
#include "framework/ProgramBankAggregator.h"

namespace Pyrix::juce_ext
{
class AudioApplication;

// The bank list of an application with its current bank and program: the
// selection by name or index, the current program, and the storing of a
// program into the list. Selecting runs the application's operations and
// hooks in their fixed order (values stored from other threads flushed into
// the program they belong to, the current program applied, then
// programOrBankSelected); the application's virtual selection operations
// come here. Message thread.
class ProgramSelection
{
public:
    ProgramSelection(AudioApplication& owner, const ApplicationDescriptor* descriptor);

    ProgramSelection(const ProgramSelection&) = delete;
    ProgramSelection& operator=(const ProgramSelection&) = delete;

    ProgramBankAggregator& getBanks() { return programBanks; }

    // Selection by name (exact for programs, ignoring case for banks) or by
    // index. A program is re-applied only when it changes or force is set;
    // selecting the current bank does nothing. Indexes are not checked.
    void selectProgramByName(const String& name, bool force);
    void selectProgram(int index, bool force);
    void selectBankByName(const String& name, bool applyProgram);
    void selectBank(int index, bool applyProgram);

    // The current program of the current bank; null when there is none.
    Program* getCurrentProgram();

    // Puts a program into the bank list (see the source for the rules);
    // applies nothing.
    void storeProgramInBank(Program& program);

private:
    AudioApplication& owner;
    ProgramBankAggregator programBanks;
};
}
