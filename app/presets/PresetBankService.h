#pragma once

#include "app/presets/BankFiles.h"
#include "app/presets/PresetWriteResult.h"
#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/Program.h"
#include "framework/ProgramBankAggregator.h"

#include <vector>

namespace Pyrix
{
class ApplicationDescriptor;
}

// Every operation on the presets and banks of the bank list: what it reads
// from the banks folder and writes into it (through BankFiles), what it
// refuses and why, and what changes in memory and in the application once
// the files hold the change. The product's bank operations and the editor's
// preset and bank commands are these; the editor asks, confirms with the
// user and shows the answer (its dialogs, prompts and error boxes are its
// own).
//
// - Every file operation reads the bank's file again right before it
//   changes it and writes the whole bank back (several instances share the
//   banks folder); memory changes only once the file is written.
// - Read-only banks (the factory banks) and read-only presets are never
//   written.
// - A refusal or failure carries the text to show the user: a Pyrix::Result
//   for the banks, a PresetWriteResult for the presets, whose outcome tells
//   the editor which answer to give.
//
// Message thread only: it alone changes the bank list. No JUCE: what it
// needs of the application that plays the programs comes through
// Application.
class PresetBankService
{
public:
    // What the service asks of the application that plays the programs.
    class Application
    {
    public:
        virtual ~Application() = default;
        // Makes the program at that index of the current bank current and
        // applies it (force: also when it already is the current one).
        virtual void selectProgram(int index, bool force) = 0;
        // Makes the bank at that index current and applies its current
        // program (nothing when it already is current).
        virtual void setCurrentBank(int index) = 0;
        // Forgets the undo history (a stored preset starts a new one).
        virtual void clearUndoHistory() = 0;
    };

    // The bank list, the application, the legacy names and the descriptor
    // (whose version stamps what is written) are not owned and outlive the
    // service.
    PresetBankService(Pyrix::ProgramBankAggregator& banks, Application& application, const Pyrix::File& banksFolder,
                      const BankFiles::LegacyNames& legacyNames, const Pyrix::ApplicationDescriptor& descriptor);

    PresetBankService(const PresetBankService&) = delete;
    PresetBankService& operator=(const PresetBankService&) = delete;

    const Pyrix::ProgramBankAggregator& getBanks() const { return banks; }
    const Pyrix::File& getBanksFolder() const { return banksFolder; }

    // ---- What may be changed ------------------------------------------------------
    bool hasCurrentBank() const { return banks.getCurrentBankIndex() >= 0; }
    // A bank in the list that is not read-only: presets may be stored into it.
    bool isWritableBank(int bankIndex) const;
    // The first writable bank, or -1 when there is none.
    int firstWritableBank() const;
    // The names of the writable banks, in list order.
    std::vector<Pyrix::String> writableBankNames() const;
    // Whether the bank at that index holds a preset of that name (ignoring
    // case); false for an index out of range.
    bool bankHoldsPreset(int bankIndex, const Pyrix::String& name) const;
    // Whether the current bank has that name and is writable.
    bool isCurrentWritableBank(const Pyrix::String& bankName) const;
    // Whether the current preset has that name in the current bank of that
    // name.
    bool isCurrentPreset(const Pyrix::String& bankName, const Pyrix::String& programName) const;
    // The current preset and its bank are writable (the bank holding more
    // than one preset, for removing).
    bool canRenameCurrentPreset() const;
    bool canRemoveCurrentPreset() const;
    // The current bank is writable (another bank exists, for removing).
    bool canRenameCurrentBank() const;
    bool canRemoveCurrentBank() const;
    // Whether the program and the bank its bank name names are writable: its
    // unsaved edits may be saved in place.
    bool canSaveInPlace(const Pyrix::Program& program) const;

    // ---- Names ---------------------------------------------------------------------
    // "OK", or "Preset name cannot be empty.".
    static Pyrix::Result checkPresetName(const Pyrix::String& name);
    // "OK", or why no bank of that name can be made: "Bank name cannot be
    // empty.", or that a bank of that name (ignoring case) exists.
    Pyrix::Result checkNewBankName(const Pyrix::String& name) const;
    // "OK" for a writable bank at that index, or why presets cannot be
    // stored in the bank of that name.
    Pyrix::Result checkStoreTarget(int bankIndex, const Pyrix::String& bankName) const;
    // Why nothing can be stored while the current bank of that name is
    // read-only and no writable bank exists.
    static Pyrix::String noWritableBankMessage(const Pyrix::String& bankName);

    // ---- Presets -------------------------------------------------------------------
    // Each gives targetGone, changing nothing, when no bank is current.
    //
    // The current settings as a new preset of that name in the current
    // bank (BankFiles::storeNewPreset); once stored the undo history is
    // cleared.
    PresetWriteResult storeNewPreset(const Pyrix::String& name);
    // The same into the bank at that index; into another bank than the
    // current one, that bank then becomes current and its new preset is
    // applied again. targetGone for an index out of range.
    PresetWriteResult storePresetIntoBank(const Pyrix::String& name, int bankIndex);
    // Renames the current preset from oldName (BankFiles::renamePreset:
    // refused when it has another name or is read-only).
    PresetWriteResult renameCurrentPreset(const Pyrix::String& newName, const Pyrix::String& oldName);
    // Removes the current preset, which must still be the one of that name
    // at that index of the bank of that name (targetGone otherwise): refused
    // for a read-only bank or preset and for the only preset of a bank. Once
    // its file no longer holds it, its neighbour (the one before it, or the
    // second one for the first) becomes current and it leaves the bank.
    PresetWriteResult removeCurrentPreset(const Pyrix::String& bankName, const Pyrix::String& programName,
                                          int programIndex);
    // Saves the current preset in place in its bank's file
    // (BankFiles::savePresetInPlace: refused for a read-only bank or preset).
    PresetWriteResult saveCurrentPreset();

    // The current preset goes back to its saved values and is applied again.
    void revertCurrentPreset();
    // The preset of that name in the bank of that name, if both are still
    // there, drops its unsaved edits (without notification).
    void discardUnsavedEdits(const Pyrix::String& bankName, const Pyrix::String& programName);
    // The current preset's values into the process-wide preset clipboard
    // (shared by every instance in the process).
    void copyCurrentPreset();
    // The clipboard's values into the current preset, applied again (nothing
    // when the clipboard is empty).
    void pastePreset();
    // Null before the first copy.
    static const Pyrix::Program* getPresetClipboard();

    // ---- Switching presets -----------------------------------------------------------
    // The current preset, leavingName at leavingIndex of its bank, is left for
    // program programIndex of the bank at bankIndex: it drops its unsaved
    // edits, or, when it lives only in a host's restored state (stored), it
    // leaves its bank unless it is the one chosen. False, changing nothing,
    // when the current preset is no longer leavingName or the target is gone.
    bool switchToPreset(int bankIndex, int programIndex, const Pyrix::String& leavingName, int leavingIndex);
    // The same for a step within the current bank (still the bank at
    // bankIndex) to its program at targetIndex.
    bool stepToPreset(int bankIndex, int targetIndex, const Pyrix::String& leavingName, int leavingIndex);

    // ---- Banks -----------------------------------------------------------------------
    // A new bank of that name with the current preset, made current
    // (BankFiles::createBank); once made the undo history is cleared.
    Pyrix::Result createBank(const Pyrix::String& name);
    // BankFiles::renameCurrentBank.
    Pyrix::Result renameCurrentBank(const Pyrix::String& newName);
    // Removes the current bank's file, then makes the bank before it (or the
    // second bank) current, applying its program, and removes the bank from
    // the list. The last bank is not removed.
    Pyrix::Result removeCurrentBank();

private:
    int currentVersion() const;

    Pyrix::ProgramBankAggregator& banks;
    Application& application;
    const Pyrix::File banksFolder;
    const BankFiles::LegacyNames& legacyNames;
    const Pyrix::ApplicationDescriptor& descriptor;
};
