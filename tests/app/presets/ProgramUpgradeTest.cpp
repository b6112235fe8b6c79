/*
 * Checks how presets saved by older formats are converted to the current one. A test builds a
 * program from the shared prototype, stamps it with an old version, sets the stored values and
 * calls the upgrade, then reads parameters and metadata back by name. Choices are stored as
 * fractions of 0 to 1, so a change in the number of choices changes what a stored value means. The
 * later tests cover what the upgrade must keep: newer formats, the read-only flag, the
 * unsaved-changes mark and the saved values.
 */
#include "app/presets/LegacyImpulseResponseNames.h"
#include "app/presets/ProgramUpgrade.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Pyrix::String;
using Pyrix::Variant;

namespace
{
constexpr int currentVersion = 2030;

// Filled once on first use and then shared, as the upgrade needs the same table in each test.
const Pyrix::HashMap<String, String>& legacyNames()
{
    static const Pyrix::HashMap<String, String> map = [] {
        Pyrix::HashMap<String, String> m(16, 0.75f);
        LegacyImpulseResponseNames::fill(m);
        return m;
    }();
    return map;
}

// A copy of the prototype stamped with a version, which is what the upgrade goes by when it picks
// the conversion.
Pyrix::Program programOfVersion(int version)
{
    Pyrix::Program program(PresetTest::prototype());
    program.setBank(String("Bank"), version);
    return program;
}

float value(const Pyrix::Program& program, const char* name)
{
    return program.getParameterValue(program.indexOfParameter(String(name)));
}

// Metadata that isn't a string gives a marker text, so it can't pass for an expected empty path.
std::string text(const Pyrix::Program& program, const char* key)
{
    const Variant& v = program.getMetadata(String(key));
    return v.isString() ? v.getString().toStdString() : std::string("<not a text>");
}

// The folder part is irrelevant to the lookup. The file name is number 5 of its group in the table
// and stands for "Cab 23".
const std::string legacyPath = "${documents}/VDK/Sonavel/Corvane/IRs/VDK Cab IR 05.wav";
}

TEST(ProgramUpgrade, FirstFormatAmplifierChoicesKeepTheirModelInTheSixChoiceReading)
{
    struct Case
    {
        float stored, upgraded;
    };
    // The old choice is the stored value times 5, cut to a whole number and capped at 4. The new
    // value is the middle of the same slot out of six: 0.3 gives choice 1 and (1 + 0.5) / 6 =
    // 0.25, while 1.0 gives 5, capped to 4, and 4.5 / 6 = 0.75.
    for (const Case c : {Case{0.0f, 0.083333336f}, Case{0.1f, 0.083333336f}, Case{0.3f, 0.25f}, Case{0.5f, 0.41666669f},
                         Case{0.7f, 0.58333337f}, Case{0.9f, 0.75f}, Case{1.0f, 0.75f}})
    {
        Pyrix::Program program = programOfVersion(0);
        program.setValue(String("Amp Model"), c.stored);
        ProgramUpgrade::upgradeProgram(program, legacyNames(), currentVersion);
        EXPECT_FLOAT_EQ(c.upgraded, value(program, "Amp Model")) << c.stored;
        // Reads both values back as choices, independently of the exact fraction: 0.25 * 6 = 1.5
        // is choice 1, just as 0.3 * 5 = 1.5 is.
        EXPECT_EQ(static_cast<int>(c.upgraded * 6.0f), std::min(4, static_cast<int>(c.stored * 5.0f)));
        EXPECT_EQ(currentVersion, program.getVersion());
    }
}

TEST(ProgramUpgrade, CabinetChoicesOfEachFormatBecomeBuiltInCabinetsOrTheFile)
{
    // A stored choice and path under an old version, and the model value, cabinet and path
    // expected after the upgrade. Model 0 means a built-in cabinet and 1 means the file.
    struct Case
    {
        int version;
        float stored;
        const char* path;
        float model;
        const char* cabinet; // after the upgrade
        const char* pathAfter;
    };
    const std::string file = "/somewhere/else/My Cab.wav";
    // Version 0 has six slots, the last being the file: 0.75 is 4.5 / 6 and gives "Cab 5",
    // 0.916667 is 5.5 / 6. Version 1350 has seven, so 0.78571433 is 5.5 / 7 and gives "Cab 6".
    // With the file chosen, a last path component found in the table turns into its built-in
    // cabinet and the path is emptied, whether the separators are slashes or backslashes. An
    // unknown name, even one differing just in case, stays a file with its path.
    const Case cases[] = {
        {0, 0.083333f, "", 0.0f, "Cab 1", ""},
        {0, 0.416667f, "", 0.0f, "Cab 3", ""},
        {0, 0.75f, "", 0.0f, "Cab 5", ""},
        {0, 0.916667f, file.c_str(), 1.0f, "Cab 1", file.c_str()},
        {0, 0.916667f, legacyPath.c_str(), 0.0f, "Cab 23", ""},
        {0, 0.916667f, "/any/folder/01 Velvet Hour IR.wav", 0.0f, "Cab 7", ""},
        {0, 0.916667f, "C:\\Users\\x\\14 Lantern Dirty IR.wav", 0.0f, "Cab 64", ""},
        {0, 0.916667f, "${documents}/VDK/Sonavel/Corvane/IRs/vdk cab ir 05.wav", 1.0f, "Cab 1",
         "${documents}/VDK/Sonavel/Corvane/IRs/vdk cab ir 05.wav"},
        // A built-in choice keeps a path that names a legacy file.
        {0, 0.25f, legacyPath.c_str(), 0.0f, "Cab 2", legacyPath.c_str()},
        {1350, 0.78571433f, "", 0.0f, "Cab 6", ""},
        {1350, 0.92857152f, legacyPath.c_str(), 0.0f, "Cab 23", ""},
        {1399, 0.0f, "", 0.0f, "Cab 1", ""},
    };
    for (const Case& c : cases)
        for (const char* prefix : {"Cab", "Cab2"})
        {
            // Both cabinets have to convert alike, but their keys differ: the second has its digit
            // in the middle of "Cab2 Model" and at the end of "IRPath2".
            const bool second = std::string(prefix) == "Cab2";
            SCOPED_TRACE(std::to_string(c.version) + " " + prefix + " " + std::to_string(c.stored) + " " + c.path);
            Pyrix::Program program = programOfVersion(c.version);
            program.setValue(String(second ? "Cab2 Model" : "Cab Model"), c.stored);
            program.setMetadata(String(second ? "IRPath2" : "IRPath"), Variant(String(c.path)));
            ProgramUpgrade::upgradeProgram(program, legacyNames(), currentVersion);
            EXPECT_FLOAT_EQ(c.model, value(program, second ? "Cab2 Model" : "Cab Model"));
            EXPECT_EQ(c.cabinet, text(program, second ? "InternalCabinet2" : "InternalCabinet"));
            EXPECT_EQ(c.pathAfter, text(program, second ? "IRPath2" : "IRPath"));
        }
}

TEST(ProgramUpgrade, ResetsTheCabinetParametersAndLeavesLaterFormatsAlone)
{
    // The two programs get the same values and differ in version alone, so any difference
    // afterwards comes from the version check.
    Pyrix::Program old = programOfVersion(0);
    Pyrix::Program later = programOfVersion(1400);
    for (Pyrix::Program* program : {&old, &later})
        for (int i = 0; i < program->getNumParameters(); ++i)
            program->setValue(i, 0.7f);
    ProgramUpgrade::upgradeProgram(old, legacyNames(), currentVersion);
    ProgramUpgrade::upgradeProgram(later, legacyNames(), currentVersion);

    for (const char* prefix : {"Cab ", "Cab2 "})
    {
        const std::string p = prefix;
        // These expected values are the prototype's defaults. 0.7 was chosen for the start because
        // it equals none of them.
        EXPECT_FLOAT_EQ(0.3f, value(old, (p + "Mic X").c_str()));
        for (const char* half : {"Mic Y", "Level"})
            EXPECT_FLOAT_EQ(0.5f, value(old, (p + half).c_str())) << p << half;
        EXPECT_FLOAT_EQ(1.0f, value(old, (p + "LPF").c_str()));
        for (const char* zero : {"Mic Z", "Mic W", "HPF", "Resonance", "Phase"})
            EXPECT_FLOAT_EQ(0.0f, value(old, (p + zero).c_str())) << p << zero;
    }
    EXPECT_FLOAT_EQ(0.0f, value(old, "Balance"));
    // Amplifier settings outside the cabinet section survive the conversion.
    EXPECT_FLOAT_EQ(0.7f, value(old, "Amp1 Gain"));

    for (int i = 0; i < later.getNumParameters(); ++i)
        EXPECT_FLOAT_EQ(0.7f, later.getParameterValue(i)) << later.getParameterName(i).toStdString();
    // A format that needs no conversion isn't stamped either: the version stays 1400 instead of
    // becoming 2030.
    EXPECT_EQ(1400, later.getVersion());
}

TEST(ProgramUpgrade, KeepsReadOnlyAndTheUnsavedChangesMark)
{
    Pyrix::Program clean = programOfVersion(0);
    // 0.583333 is 3.5 / 6, the fourth of six choices, hence "Cab 4" below.
    clean.setValue(String("Cab Model"), 0.583333f);
    clean.commitAsDefaults();
    // Set after the values are committed. The upgrade has to change a read-only program and still
    // hand it back read-only.
    clean.setReadOnly(true);
    ProgramUpgrade::upgradeProgram(clean, legacyNames(), currentVersion);
    EXPECT_TRUE(clean.isReadOnly());
    EXPECT_FALSE(clean.isModified());
    EXPECT_EQ("Cab 4", text(clean, "InternalCabinet"));
    // The converted values are the saved ones: a revert keeps them.
    clean.setReadOnly(false);
    clean.revertToDefaults(false);
    EXPECT_EQ("Cab 4", text(clean, "InternalCabinet"));
    EXPECT_FLOAT_EQ(0.0f, value(clean, "Cab Model"));

    Pyrix::Program changed = programOfVersion(0);
    changed.commitAsDefaults();
    // Changed after the commit, so this program carries an unsaved edit into the upgrade.
    changed.setValue(String("Amp1 Gain"), 0.9f);
    ASSERT_TRUE(changed.isModified());
    ProgramUpgrade::upgradeProgram(changed, legacyNames(), currentVersion);
    EXPECT_TRUE(changed.isModified());
    changed.revertToDefaults(false);
    // With unsaved edits the saved values aren't replaced by converted ones. The upgrade would
    // turn an Amp Model of 0.5 into 0.41666669, but the revert brings back 0.5.
    EXPECT_FLOAT_EQ(0.5f, value(changed, "Amp Model")); // the old saved value
}

TEST(ProgramUpgrade, BankOfALaterReleaseIsStampedButNotConverted)
{
    Pyrix::ProgramBank bank(String("Later"), PresetTest::prototype(), &PresetTest::descriptor());
    // A version above currentVersion. Bank and program end up stamped with 2030, while the values
    // stay as they are.
    bank.setVersion(2100);
    bank.getProgram(0)->setValue(String("Amp Model"), 0.5f);
    bank.setReadOnly(true);
    ProgramUpgrade::upgradeBank(bank, legacyNames(), currentVersion);
    EXPECT_TRUE(bank.isReadOnly());
    EXPECT_EQ(currentVersion, bank.getVersion());
    EXPECT_EQ(currentVersion, bank.getProgram(0)->getVersion());
    EXPECT_EQ(String("Later"), bank.getProgram(0)->getBankName());
    // Conversion from the first format would have made this 0.41666669.
    EXPECT_FLOAT_EQ(0.5f, value(*bank.getProgram(0), "Amp Model"));
}
