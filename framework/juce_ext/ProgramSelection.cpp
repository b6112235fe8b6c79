/*
 * Moves the current bank and program and keeps values stored by other threads with the program
 * they were meant for. Each change of selection flushes those values first, then moves an index,
 * then lets the owner apply the program and hear of the selection. Lookups by name hand over to
 * the owner's operations, which lead back to the index versions here. Storing a program flushes
 * and may move the selection too, but applies nothing.
 */
#include "framework/juce_ext/ProgramSelection.h"

#include "framework/ProgramBank.h"
#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
ProgramSelection::ProgramSelection(AudioApplication& owner_, const ApplicationDescriptor* descriptor)
    : owner(owner_), programBanks(descriptor)
{}

void ProgramSelection::selectProgramByName(const String& name, bool force)
{
    // A negative index means there is no current bank, so getCurrentBank must not be reached.
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    const int index = programBanks.getCurrentBank().indexOfProgram(name);
    if (index != -1)
        owner.selectProgram(index, force);
}

void ProgramSelection::selectProgram(int index, bool force)
{
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    ProgramBank& bank = programBanks.getCurrentBank();
    // Force is the way to apply the current program again, for instance to return the parameters
    // to its values.
    if (!force && index == bank.getCurrentProgramIndex())
        return;
    // Values moved by MIDI or automation belong to the program that was
    // current when they moved.
    owner.flushPendingParameterValues();
    bank.setCurrentProgramIndex(index);
    owner.applyCurrentProgram();
    owner.programOrBankSelected();
}

void ProgramSelection::selectBankByName(const String& name, bool applyProgram)
{
    const int index = programBanks.indexOfBank(name);
    if (index != -1)
        owner.selectBank(index, applyProgram);
}

void ProgramSelection::selectBank(int index, bool applyProgram)
{
    if (index == programBanks.getCurrentBankIndex())
        return;
    // This must come before the index moves, or the waiting values would be written into the new
    // bank's program.
    owner.flushPendingParameterValues();
    programBanks.setCurrentBankIndex(index);
    if (applyProgram)
        owner.applyCurrentProgram();
    owner.programOrBankSelected();
}

Program* ProgramSelection::getCurrentProgram()
{
    const int bankIndex = programBanks.getCurrentBankIndex();
    // Selection takes indexes unchecked, so both are tested here, and one out of range gives null
    // instead of a bad access.
    if (bankIndex < 0 || bankIndex >= programBanks.getNumBanks())
        return nullptr;
    ProgramBank& bank = programBanks.getCurrentBank();
    const int programIndex = bank.getCurrentProgramIndex();
    if (programIndex < 0 || programIndex >= bank.getNumPrograms())
        return nullptr;
    return bank.getCurrentProgram();
}

void ProgramSelection::storeProgramInBank(Program& program)
{
    static const String defaultName("Default");
    if (program.getBankName() == defaultName)
        program.setBankName(ProgramBank::userBankName());
    if (program.getName() == defaultName)
    {
        // A read-only program ignores setName; "Default" must still never be
        // stored under its own name.
        const bool readOnly = program.isReadOnly();
        program.setReadOnly(false);
        program.setName(ProgramBank::userProgramName());
        program.setReadOnly(readOnly);
    }

    owner.flushPendingParameterValues();
    const int bankIndex = programBanks.indexOfBank(program.getBankName());
    if (bankIndex == -1)
    {
        if (programBanks.getCurrentBankIndex() < 0)
            return;
        ProgramBank& bank = programBanks.getCurrentBank();
        program.setStored(true);
        // Cleared before the loop below, since a read-only program ignores setName and a taken
        // name would then never change.
        program.setReadOnly(false);
        // With "Lead" and "Lead 2" already in the bank, a new "Lead" ends up as "Lead 2 2".
        while (bank.containsProgram(program.getName()))
            program.setName(program.getName() + " 2");
        bank.putProgram(program, true);
        return;
    }

    programBanks.setCurrentBankIndex(bankIndex);
    ProgramBank& bank = programBanks.getBank(bankIndex);
    const int programIndex = bank.indexOfProgram(program.getName());
    if (programIndex != -1)
    {
        bank.setCurrentProgramIndex(programIndex);
        // The bank's program of that name stays in place and takes the values; the program passed
        // in is not added.
        bank.getProgram(programIndex)->copyValuesFrom(program);
        return;
    }
    program.setStored(true);
    program.setReadOnly(false);
    bank.putProgram(program, true);
}
}
