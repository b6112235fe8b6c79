/*
 * Converts a program in up to two stages, chosen by its version: the first re-spaces the amplifier
 * and cabinet choices, the second turns the cabinet choice into a switch plus metadata. The second
 * stage reads cabinet values in the seven-choice layout, so the first must already have run on
 * older programs. Each stage runs inside runStage, which lifts the read-only flag and stamps the
 * new version. Parameters and metadata keys a program lacks are skipped, not added.
 */
#include "app/presets/ProgramUpgrade.h"

#include "core/File.h"
#include "core/Variant.h"

namespace ProgramUpgrade
{
namespace
{
using LegacyNames = Pyrix::HashMap<Pyrix::String, Pyrix::String>;

// The names of the parameters and metadata keys the conversion touches.
const char* const ampModel = "Amp Model";

// Ties together the parameter and the two metadata keys of one cabinet, so the same loop body can
// convert both cabinets.
struct CabinetKeys
{
    const char* model;
    const char* internalCabinet;
    const char* irPath;
};
const CabinetKeys cabinets[2] = {{"Cab Model", "InternalCabinet", "IRPath"},
                                 {"Cab2 Model", "InternalCabinet2", "IRPath2"}};

// The cabinet parameters of the current format at their defaults, in index
// order.
struct Reset
{
    const char* name;
    float value;
};
const Reset cabinetDefaults[] = {
    {"Cab Mic X", 0.3f},      {"Cab Mic Y", 0.5f},     {"Cab Mic Z", 0.0f},  {"Cab Mic W", 0.0f}, {"Cab HPF", 0.0f},
    {"Cab LPF", 1.0f},        {"Cab Resonance", 0.0f}, {"Cab Phase", 0.0f},  {"Cab Level", 0.5f}, {"Cab2 Mic X", 0.3f},
    {"Cab2 Mic Y", 0.5f},     {"Cab2 Mic Z", 0.0f},    {"Cab2 Mic W", 0.0f}, {"Cab2 HPF", 0.0f},  {"Cab2 LPF", 1.0f},
    {"Cab2 Resonance", 0.0f}, {"Cab2 Phase", 0.0f},    {"Cab2 Level", 0.5f}, {"Balance", 0.0f},
};

// The choice of a value among n: (int)(v x n), n folded into n - 1.
int choiceOf(float value, int n)
{
    // Truncates, then folds the top end: with n = 5, 0.5 gives 2, while 1.0 gives 5 and becomes 4.
    // One step down is enough for values up to 1.0.
    int choice = static_cast<int>(value * static_cast<float>(n));
    if (choice >= n)
        choice -= 1;
    return choice;
}

bool readValue(const Pyrix::Program& program, const char* name, float& value)
{
    const int index = program.indexOfParameter(Pyrix::String(name));
    if (index < 0)
        return false;
    value = program.getParameterValue(index);
    return true;
}

void writeValue(Pyrix::Program& program, const char* name, float value)
{
    if (program.indexOfParameter(Pyrix::String(name)) >= 0)
        program.setValue(Pyrix::String(name), value);
}

void writeMetadata(Pyrix::Program& program, const char* key, const Pyrix::Variant& value)
{
    // Replaces existing entries only, so a program without the key does not gain one.
    if (program.hasMetadata(Pyrix::String(key)))
        program.setMetadata(Pyrix::String(key), value);
}

Pyrix::String cabinetName(int number)
{
    return Pyrix::String("Cab ").concat(Pyrix::String(number, "%i"));
}

// Runs one conversion stage with the program writable; the flags it had are
// restored afterwards, and a program without unsaved changes keeps none.
template <typename Stage>
void runStage(Pyrix::Program& program, int stampVersion, Stage&& stage)
{
    // Both flags are taken before the stage runs, because its writes can change the modified
    // state.
    const bool wasReadOnly = program.isReadOnly();
    const bool wasModified = program.isModified();
    program.setReadOnly(false);
    stage();
    // Has to come before the read-only flag is put back, while the program is still writable.
    if (!wasModified)
        program.commitAsDefaults();
    program.setBank(program.getBankName(), stampVersion);
    program.setReadOnly(wasReadOnly);
}

// Below 1300: five amplifiers become six, six cabinet choices seven (the
// file choice moves from 5 to 6).
void toSixAmplifiers(Pyrix::Program& program)
{
    float value = 0.0f;
    // Writes the middle of the new slot, so rounding cannot tip it into a neighbour: 0.5 is choice
    // 2 of five and becomes about 0.4167, which times 6 is 2.5 and reads as 2 again.
    if (readValue(program, ampModel, value))
        writeValue(program, ampModel, static_cast<float>(choiceOf(value, 5)) * 0.16666667f + 0.083333336f);
    for (const CabinetKeys& keys : cabinets)
    {
        if (!readValue(program, keys.model, value))
            continue;
        int choice = choiceOf(value, 6);
        // Choice 5 now means a built-in cabinet, so the user's file moves up: 1.0 gives 5, becomes
        // 6 and is stored as about 0.9286, which reads back as 6 of seven.
        if (choice == 5)
            choice = 6;
        writeValue(program, keys.model, static_cast<float>(choice) * 0.14285715f + 0.071428575f);
    }
}

// Below 1400: the seven cabinet choices become the built-in/file switch with
// the built-in cabinet named in the metadata; legacy files become their
// built-in cabinets.
void toCabinetSwitch(Pyrix::Program& program, const LegacyNames& legacyNames)
{
    for (const CabinetKeys& keys : cabinets)
    {
        float value = 0.0f;
        if (!readValue(program, keys.model, value))
            continue;
        // For example 0.5 gives choice 3, which sets the switch to 0 and names "Cab 4"; choice 6
        // sets the switch to 1 and leaves the cabinet name alone.
        const int choice = choiceOf(value, 7);
        writeValue(program, keys.model, choice == 6 ? 1.0f : 0.0f);
        if (choice < 6)
            writeMetadata(program, keys.internalCabinet, Pyrix::Variant(cabinetName(choice + 1)));
    }
    for (const CabinetKeys& keys : cabinets)
    {
        float value = 0.0f;
        const Pyrix::String pathKey(keys.irPath);
        // The model value is now the switch written by the loop above, so anything below 0.5 is
        // already a built-in cabinet and has no file to look up.
        if (!readValue(program, keys.model, value) || value < 0.5f || !program.hasMetadata(pathKey))
            continue;
        const Pyrix::Variant path = program.getMetadata(pathKey);
        if (!path.isString())
            continue;
        const Pyrix::String fileName = Pyrix::File(path.getString()).fileName(true);
        const auto* entry = legacyNames.findEntry(fileName);
        // A file that is not in the legacy table is the user's own: switch and path stay as they
        // are.
        if (entry == nullptr)
            continue;
        writeValue(program, keys.model, 0.0f);
        writeMetadata(program, keys.internalCabinet, Pyrix::Variant(entry->value));
        writeMetadata(program, keys.irPath, Pyrix::Variant(Pyrix::String("")));
    }
    for (const Reset& reset : cabinetDefaults)
        writeValue(program, reset.name, reset.value);
}
}

Pyrix::Result upgradeProgram(Pyrix::Program& program, const LegacyNames& legacyNames, int currentVersion)
{
    // The version is read afresh for each test: a program at 1250 is stamped 1300 by the first
    // stage and so enters the second, while one at 1350 takes only the second.
    if (program.getVersion() < sixAmplifierFormat)
        runStage(program, sixAmplifierFormat, [&] { toSixAmplifiers(program); });
    if (program.getVersion() < cabinetSwitchFormat)
        runStage(program, currentVersion, [&] { toCabinetSwitch(program, legacyNames); });
    return Pyrix::Result(true, "OK");
}

void upgradeBank(Pyrix::ProgramBank& bank, const LegacyNames& legacyNames, int currentVersion)
{
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        upgradeProgram(*bank.getProgram(i), legacyNames, currentVersion);
    // The bank's own flag is lifted just for the version stamp; the programs above handle theirs
    // in runStage.
    const bool wasReadOnly = bank.isReadOnly();
    bank.setReadOnly(false);
    bank.setVersion(currentVersion);
    bank.setReadOnly(wasReadOnly);
}
}
