#pragma once

#include "app/FactoryProgramList.h"
#include "app/presets/BankFolderLoader.h"
#include "core/HashMap.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The product's programs and banks around the application's bank list: the
// default program (the prototype of every program), the factory banks'
// installation and the start-up scan of the banks folder, the format
// upgrade, a host's program landing in a bank, the switch to another bank,
// the factory programs as the host's program list, and a host's state
// waiting for the message thread. The operations on the presets and banks
// of the banks folder are PresetBankService's.
//
// Threads: the message thread (the host's thread while it restores a
// state), except the host program index and the handed-over state, which
// any thread may reach.
class ProgramBankController
{
public:
    // The default program with the product's parameters and program
    // metadata; the legacy impulse-response names filled. The banks are
    // application's bank list.
    explicit ProgramBankController(Pyrix::juce_ext::AudioApplication& application);

    ProgramBankController(const ProgramBankController&) = delete;
    ProgramBankController& operator=(const ProgramBankController&) = delete;

    // ---- Construction steps ---------------------------------------------------
    // On every construction, under the process-wide lock; a folder that cannot be
    // written leaves the processor without factory files, not without banks.
    static void installFactoryBanks();
    // The banks folder's banks into the bank list (the skipped files kept
    // with their reasons), every bank upgraded in memory, and the factory
    // programs built with the default one current.
    void loadStartupBanks();

    const Pyrix::Program& getDefaultProgram() const { return defaultProgram; }
    Pyrix::Program& getDefaultProgram() { return defaultProgram; }
    const Pyrix::HashMap<Pyrix::String, Pyrix::String>& getLegacyImpulseResponseNames() const
    {
        return legacyImpulseResponseNames;
    }
    const std::vector<SkippedBankFile>& getSkippedBankFiles() const { return skippedBankFiles; }
    // What the start-up scan dropped from the banks it loaded, one part each.
    const std::vector<SkippedBankFile>& getDroppedBankEntries() const { return droppedBankEntries; }
    const FactoryProgramList& getFactoryPrograms() const { return *factoryPrograms; }

    // ---- Programs and banks ------------------------------------------------------
    // See VDKSonavelXQAudioApplication: the same operations.
    Pyrix::Result upgradeProgram(Pyrix::Program& program);
    void upgradeBank(Pyrix::ProgramBank& bank);
    void storeProgramInBank(Pyrix::Program& program);
    void setCurrentBank(int index);

    // ---- Host programs: the factory programs ---------------------------------------
    int getNumPrograms() const;
    int getCurrentProgram() const;
    // Records the index and returns the state that holds its program (empty
    // for an index out of range, which changes nothing).
    std::vector<char> selectHostProgram(int index);
    juce::String getProgramName(int index) const;

    // ---- A host's state for the message thread (any thread) ---------------------------
    // Keeps a copy of the state; a later one replaces one not yet taken.
    void handOverState(const void* data, int sizeInBytes);
    void discardHandedOverState();
    // The state kept, if any (empty otherwise); nothing is kept afterwards.
    std::vector<char> takeHandedOverState();
    // A copy of the state kept, if any (empty otherwise); it stays kept.
    std::vector<char> copyHandedOverState();

private:
    void defineDefaultProgramMetadata();

    Pyrix::juce_ext::AudioApplication& application;
    Pyrix::Program defaultProgram;
    Pyrix::HashMap<Pyrix::String, Pyrix::String> legacyImpulseResponseNames{16, 0.75f};
    std::vector<SkippedBankFile> skippedBankFiles;
    std::vector<SkippedBankFile> droppedBankEntries;
    std::unique_ptr<FactoryProgramList> factoryPrograms;
    std::atomic<int> currentFactoryProgram{0};
    std::mutex pendingStateLock;
    std::vector<char> pendingState;
};
