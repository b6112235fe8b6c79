#pragma once

#include "core/AbstractComparator.h"
#include "core/HashMap.h"
#include "core/OwnedPointersSet.h"
#include "core/Result.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "core/Variant.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/Program.h"

#include <cstdint>

namespace Pyrix
{
class ProgramReadListener;

// A named, ordered collection of programs with one current program. The
// prototype gives every program of the bank its parameter layout (names,
// ranges, flags, metadata keys): new programs and programs read from a
// document start as copies of it.
//
// Every program held carries the bank's name and version as its bank name
// and version from the moment it entered the bank (constructors, copies,
// putProgram, reading, setName and setVersion all stamp it). The bank owns
// its programs; two programs of the same name may both be held.
//
// Index operations do not check their index; callers keep it valid.
class ProgramBank
{
public:
    // Orders programs by name ignoring case.
    class ProgramComparator : public AbstractComparator<Program*>,
                              public Singleton<ProgramComparator>,
                              private Uncopyable
    {
    public:
        int32_t compare(Program* const& a, Program* const& b) const override;
        bool equals(Program* const& a, Program* const& b) const override;

    private:
        friend class Singleton<ProgramComparator>;
        ProgramComparator() = default;
    };

    // The most programs a bank holds when it is read: programs are
    // addressed by the numbers 1 to 999 within their bank.
    static constexpr int maximumPrograms = 999;

    // The names that stand for a bank or a program named "Default" when it
    // is stored, chosen by a MIDI command or laid out as folders.
    static const String& userBankName();    // "User Presets 1"
    static const String& userProgramName(); // "User Preset 1"

    // The prototype is Program("Default", descriptor's parameter count,
    // descriptor's display name); the version is the descriptor's version
    // number. The bank starts with one stamped copy of the prototype as its
    // current program, empty metadata, writable.
    ProgramBank(const String& name, const ApplicationDescriptor* descriptor);
    // The same with a copy of the given prototype.
    ProgramBank(const String& name, const Program& prototype, const ApplicationDescriptor* descriptor);

    // Every field copied; each program copied and stamped with the copied
    // name and version.
    ProgramBank(const ProgramBank& other);
    // Takes the other's programs; the other is left without programs.
    ProgramBank(ProgramBank&& other);
    ProgramBank& operator=(const ProgramBank& other);
    // Every field copied; takes the other's programs (no copy made), the
    // other keeps this bank's former ones.
    ProgramBank& operator=(ProgramBank&& other);
    virtual ~ProgramBank() = default;

    const String& getName() const { return name; }
    int getVersion() const { return version; }
    const ApplicationDescriptor* getDescriptor() const { return descriptor; }
    const Program& getPrototype() const { return prototype; }

    int getNumPrograms() const { return programs.size(); }
    Program* getProgram(int index) const { return programs.get(index); }
    Program* getCurrentProgram() const { return programs.get(currentProgramIndex); }
    int getCurrentProgramIndex() const { return currentProgramIndex; }
    void setCurrentProgramIndex(int index) { currentProgramIndex = index; }

    // The first index whose program name equals name ignoring case; -1 when
    // none and for a null name.
    int indexOfProgram(const String& programName) const;
    bool containsProgram(const String& programName) const { return indexOfProgram(programName) != -1; }

    // A stamped copy of program replaces the first program of the same name
    // (ignoring case) at its index, or is appended. With select it becomes
    // the current program. Not blocked by the bank's read-only flag.
    void putProgram(const Program& program, bool select);
    // Removes and destroys the program; answers the current index after it.
    int removeProgram(int index);
    void removeCurrentProgram();

    // Ignored while read-only; otherwise every program is stamped again.
    void setName(const String& newName);
    void setVersion(int newVersion);
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool isReadOnly) { readOnly = isReadOnly; }

    // Free-form bank metadata, read and written with the bank.
    HashMap<String, Variant>& getMetadata() { return metadata; }
    const HashMap<String, Variant>& getMetadata() const { return metadata; }

    // Sorts the programs by name ignoring case (not stable); the current
    // program stays current at its new index (-1 when there was none).
    void sortPrograms();

    // Names equal ignoring case.
    bool equals(const ProgramBank& other) const;
    bool operator==(const ProgramBank& other) const { return equals(other); }

    // Bank JSON: adds the bank's members to an object variant, and reads
    // them back into this bank (programs are read into copies of the
    // prototype). A read that fails leaves the partial changes of the steps
    // before the failure; read into a copy for all-or-nothing. A document
    // listing more than maximumPrograms programs is refused before any
    // program is read.
    void toJson(Variant& object) const;
    Result fromJson(const Variant& json, ProgramReadListener* listener);

private:
    void appendOwned(Program* copy);
    void appendStampedCopy(const Program& program);
    void stampPrograms();
    // Everything but the programs, for both assignments.
    void assignSettingsFrom(const ProgramBank& other);
    void copyProgramsFrom(const ProgramBank& other);

    String name;
    int version = 0;
    OwnedPointersSet<Program> programs{16};
    Program prototype;
    int currentProgramIndex = 0;
    HashMap<String, Variant> metadata{16, 0.75f};
    const ApplicationDescriptor* descriptor = nullptr;
    bool readOnly = false;
};
}
