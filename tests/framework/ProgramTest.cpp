/*
 * Checks parameter and metadata handling in ParametricComponent and what Program adds to it: name,
 * model, bank stamp, flags and the modified mark. Parameter values are normalized to 0..1, and a
 * range converts them to and from plain values. Much of this depends on keeping the current value
 * apart from the default, since reverting, committing, copying and duplicating each treat the two
 * differently. Other checks cover which calls set or clear the modified mark and which ones a
 * read-only program ignores.
 */
#include "framework/ParametricComponent.h"
#include "framework/Program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Pyrix;

namespace
{
// Counts the virtual setter calls that reach it.
class CountingProgram : public Program
{
public:
    // Three parameters, which is the number of setter calls the notify test at the end expects.
    CountingProgram() : Program(String("P"), 3, String("Model")) {}
    int valueCalls = 0;
    int metadataCalls = 0;
    using Program::setMetadata;
    using Program::setValue;
    // Overriding one overload hides the others of the same name, for example setting a value by
    // parameter name; the using declarations above bring them back. Each override counts and then
    // forwards, so the program behaves as usual.
    void setValue(int index, float value) override
    {
        ++valueCalls;
        Program::setValue(index, value);
    }
    void setMetadata(const String& key, const Variant& value) override
    {
        ++metadataCalls;
        Program::setMetadata(key, value);
    }
};

// The numbers given here are normalized and serve as value and default alike: "Gain" at 0.25 in a
// range of 0 to 10 is a plain 2.5. The resulting program is unmodified.
Program makeProgram()
{
    Program p(String("Lead"), 3, String("Amp"));
    p.defineParameter(0, String("Gain"), 0.25f, ParameterRange(0.0f, 10.0f, ParameterRange::Linear, true, true));
    p.defineParameter(1, String("Bass"), 0.5f, ParameterRange(-12.0f, 12.0f, ParameterRange::Linear, true, true));
    p.defineParameter(2, String("Treble"), 0.75f, ParameterRange(0.0f, 1.0f, ParameterRange::Rational, true, true));
    p.defineMetadata(String("Cabinet"), Variant("4x12"));
    p.defineMetadata(String("Tempo"), Variant(120.0));
    return p;
}
}

TEST(ParametricComponentTest, ConstructorNamesAndDescribesEveryParameter)
{
    ParametricComponent c(3, 0.5f);
    ASSERT_EQ(c.getNumParameters(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const std::string expected = "Parameter " + std::to_string(i);
        EXPECT_EQ(c.getParameterName(i).toStdString(), expected);
        EXPECT_EQ(c.getParameterLegacyName(i).toStdString(), expected);
        EXPECT_EQ(c.getParameterValue(i), 0.5f);
        EXPECT_EQ(c.getParameter(i)->defaultValue, 0.5f);
        const ParameterSpec& spec = c.getParameterSpec(i);
        // Each spec points back to the parameter that contains it, so anything that copies or
        // replaces a record has to set this pointer again.
        EXPECT_EQ(spec.owner, c.getParameter(i));
        EXPECT_EQ(spec.range.start, 0.0f);
        EXPECT_EQ(spec.range.end, 1.0f);
        EXPECT_EQ(spec.range.curveType, ParameterRange::Linear);
        EXPECT_EQ(spec.range.skew, 0.0f);
        EXPECT_TRUE(spec.range.includesStart && spec.range.includesEnd);
        EXPECT_EQ(spec.kind, 1);
        EXPECT_EQ(spec.decimals, 2);
        EXPECT_TRUE(spec.unit.isEmpty());
        EXPECT_EQ(spec.labels.size(), 0);
        EXPECT_EQ(spec.flags, 0u);
        EXPECT_FALSE(spec.metaFlag);
        EXPECT_EQ(spec.versionHint, 1);
    }
    EXPECT_EQ(ParametricComponent(0, 0.5f).getNumParameters(), 0);
    // A negative count is treated as zero.
    EXPECT_EQ(ParametricComponent(-2, 0.5f).getNumParameters(), 0);
}

TEST(ParametricComponentTest, NamesCompareExactly)
{
    ParametricComponent c(2, 0.5f);
    // Both calls are ignored without an error, the first because case matters and the second
    // because no parameter has that name.
    c.setValue(String("parameter 1"), 0.9f);
    c.setValue(String("Unknown"), 0.9f);
    EXPECT_EQ(c.getParameterValue(1), 0.5f);
    c.setValue(String("Parameter 1"), 0.9f);
    EXPECT_EQ(c.getParameterValue(1), 0.9f);
    EXPECT_EQ(c.indexOfParameter(String("Parameter 1")), 1);
    EXPECT_EQ(c.indexOfParameter(String("PARAMETER 1")), -1);
}

TEST(ParametricComponentTest, PlainValuesAreClampedThroughTheRange)
{
    ParametricComponent c(1, 0.5f);
    c.setRange(0, ParameterRange(0.0f, 20.0f, ParameterRange::Linear, true, true));
    // 5 in a range of 0 to 20 is 0.25. Values outside are limited first, so 50 ends as 1.0 and -3
    // as 0.0. The default stays at 0.5 throughout, which is a plain 10.
    c.setPlainValue(0, 5.0f);
    EXPECT_FLOAT_EQ(c.getParameterValue(0), 0.25f);
    c.setPlainValue(0, 50.0f);
    EXPECT_FLOAT_EQ(c.getParameterValue(0), 1.0f);
    c.setPlainValue(String("Parameter 0"), -3.0f);
    EXPECT_FLOAT_EQ(c.getParameterValue(0), 0.0f);
    EXPECT_FLOAT_EQ(c.getPlainDefaultValue(0), 10.0f);
}

TEST(ParametricComponentTest, DefineParameterReplacesOneRecordInPlace)
{
    ParametricComponent c(3, 0.5f);
    // Taken before the calls below, so that comparing the addresses later shows that redefining
    // the middle parameter does not move its neighbours.
    ParametricComponent::Parameter* first = c.getParameter(0);
    ParametricComponent::Parameter* last = c.getParameter(2);

    ParameterSpec spec(-6.0f, 6.0f, ParameterRange::Linear, String("dB"), 1);
    spec.labels.add(String("x"));
    // The spec passed in belongs to no parameter of this component; the stored copy gets the new
    // record as its owner. An empty legacy name falls back to the parameter's name, "Level".
    c.defineParameter(1, String("Level"), 0.3f, spec, String(""), true, 4);
    ASSERT_EQ(c.getNumParameters(), 3);
    EXPECT_EQ(c.getParameter(0), first);
    EXPECT_EQ(c.getParameter(2), last);
    const ParametricComponent::Parameter* level = c.getParameter(1);
    EXPECT_EQ(level->name.toStdString(), "Level");
    EXPECT_EQ(level->value, 0.3f);
    EXPECT_EQ(level->defaultValue, 0.3f);
    EXPECT_EQ(level->spec.owner, level);
    EXPECT_EQ(level->spec.legacyName.toStdString(), "Level");
    EXPECT_EQ(level->spec.unit.toStdString(), "dB");
    EXPECT_EQ(level->spec.decimals, 1);
    EXPECT_EQ(level->spec.labels.size(), 1);
    EXPECT_TRUE(level->spec.metaFlag);
    EXPECT_EQ(level->spec.versionHint, 4);

    // Here just a range is given instead of a full spec, and the decimals come out as 2, as for a
    // parameter straight from the constructor.
    c.defineParameter(2, String("Mix"), 0.1f, ParameterRange(0.0f, 100.0f, 0, true, true), String("Wet/Dry Mix"));
    EXPECT_EQ(c.getParameterLegacyName(2).toStdString(), "Wet/Dry Mix");
    EXPECT_EQ(c.getParameterSpec(2).decimals, 2);

    // Valid indices are 0 to 2. Defining at 3 or -1 does nothing; in particular it does not append
    // a parameter.
    c.defineParameter(3, String("Outside"), 0.1f, spec);
    c.defineParameter(-1, String("Outside"), 0.1f, spec);
    EXPECT_EQ(c.getNumParameters(), 3);
    EXPECT_EQ(c.indexOfParameter(String("Outside")), -1);
}

TEST(ParametricComponentTest, MetadataEntries)
{
    ParametricComponent c(0, 0.5f);
    EXPECT_FALSE(c.hasMetadata(String("Path")));
    EXPECT_TRUE(c.getMetadata(String("Path")).isNull());
    // Asking for an unknown key still gives an entry that can be read, with no flags set.
    EXPECT_EQ(c.getMetadataEntry(String("Path")).flags, 0u);

    c.defineMetadata(String("Path"), Variant("a.wav"));
    c.setMetadata(String("Path"), Variant("b.wav"));
    c.addMetadataFlags(String("Path"), ParameterFlags::locked);
    // setMetadata changes existing entries and does not create any; a key has to be introduced
    // with defineMetadata first.
    c.setMetadata(String("Other"), Variant("ignored"));
    EXPECT_FALSE(c.hasMetadata(String("Other")));
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "b.wav");
    EXPECT_EQ(c.getMetadataEntry(String("Path")).flags, ParameterFlags::locked);

    // Defining an existing key resets value, default and flags.
    c.defineMetadata(String("Path"), Variant("c.wav"));
    const ParametricComponent::Metadata& entry = c.getMetadataEntry(String("Path"));
    EXPECT_EQ(entry.key.toStdString(), "Path");
    EXPECT_EQ(entry.value.getString().toStdString(), "c.wav");
    EXPECT_EQ(entry.defaultValue.getString().toStdString(), "c.wav");
    EXPECT_EQ(entry.flags, 0u);
    EXPECT_EQ(c.getMetadataEntries().size(), 1);
}

TEST(ParametricComponentTest, RevertAndCommitDefaults)
{
    Program p = makeProgram();
    p.setValue(0, 0.9f);
    p.setMetadata(String("Cabinet"), Variant("2x12"));
    // Restores parameters and metadata together: the gain goes from 0.9 back to 0.25 and the
    // cabinet back to "4x12".
    p.revertToDefaults(false);
    EXPECT_EQ(p.getParameterValue(0), 0.25f);
    EXPECT_EQ(p.getMetadata(String("Cabinet")).getString().toStdString(), "4x12");

    p.setValue(1, 0.1f);
    p.setMetadata(String("Tempo"), Variant(90.0));
    // The opposite direction: current values become the defaults, so a later revert would return
    // to 0.1 and 90.
    p.commitAsDefaults();
    EXPECT_EQ(p.getParameter(1)->defaultValue, 0.1f);
    EXPECT_EQ(p.getMetadataEntry(String("Tempo")).defaultValue.getDouble(), 90.0);
}

TEST(ProgramTest, ConstructorDefaults)
{
    Program p(String("Clean"), 4, String("Corvane"));
    EXPECT_EQ(p.getName().toStdString(), "Clean");
    EXPECT_EQ(p.getModel().toStdString(), "Corvane");
    EXPECT_EQ(p.getNumParameters(), 4);
    EXPECT_EQ(p.getParameterValue(3), 0.5f);
    EXPECT_FALSE(p.isModified());
    EXPECT_FALSE(p.isReadOnly());
    EXPECT_FALSE(p.isStored());
    EXPECT_TRUE(p.isCopyable());
    // The bank name is null until setBank is called, and the version is 0.
    EXPECT_TRUE(p.getBankName().isNull());
    EXPECT_EQ(p.getVersion(), 0);
}

TEST(ProgramTest, ModifiedFlagFollowsRealChanges)
{
    Program p = makeProgram();
    // 0.25 is already the current value, so storing it again does not count as a change.
    p.setValue(0, 0.25f);
    EXPECT_FALSE(p.isModified());
    p.setValue(String("Gain"), 0.3f);
    EXPECT_TRUE(p.isModified());

    // Reverting also clears the mark, so the NaN check starts from an unmodified program.
    p.revertToDefaults(false);
    EXPECT_FALSE(p.isModified());
    p.setValue(0, NAN);
    EXPECT_TRUE(p.isModified());
    p.setModified(false);
    p.setValue(0, NAN); // NaN over NaN counts as a change
    EXPECT_TRUE(p.isModified());

    p.setModified(false);
    p.setMetadata(String("Cabinet"), Variant("4x12"));
    EXPECT_FALSE(p.isModified());
    p.setMetadata(String("Unknown"), Variant("x"));
    EXPECT_FALSE(p.isModified());
    p.setMetadata(String("Cabinet"), Variant("1x12"));
    EXPECT_TRUE(p.isModified());

    // Two nulls compare unequal: storing null over null marks the program.
    p.defineMetadata(String("Empty"), Variant());
    // Clears the mark first, so that it can only come from the setMetadata call that follows.
    p.setModified(false);
    p.setMetadata(String("Empty"), Variant());
    EXPECT_TRUE(p.isModified());

    // Base operations change the program without marking it.
    p.setModified(false);
    // The value does change, since 5 in the range 0 to 10 is 0.5, but the mark stays clear. Code
    // that needs the mark after such a call has to set it itself.
    p.setPlainValue(0, 5.0f);
    p.setRange(1, ParameterRange(0.0f, 2.0f, 0, true, true));
    p.addFlags(2, ParameterFlags::notStored);
    EXPECT_FALSE(p.isModified());
    EXPECT_FLOAT_EQ(p.getParameterValue(0), 0.5f);
    EXPECT_EQ(p.getParameterSpec(2).flags, ParameterFlags::notStored);
}

TEST(ProgramTest, ReadOnlyProgramKeepsNameAndDefaults)
{
    Program p = makeProgram();
    p.setReadOnly(true);
    p.setName(String("Renamed"));
    p.setDefaultValue(0, 0.9f);
    p.setDefaultValue(String("Bass"), 0.9f);
    p.setMetadataDefault(String("Cabinet"), Variant("1x10"));
    p.setValue(0, 0.6f);
    // Committing is refused as well: the gain is now 0.6 but its default remains 0.25.
    p.commitAsDefaults();
    EXPECT_EQ(p.getName().toStdString(), "Lead");
    EXPECT_EQ(p.getParameter(0)->defaultValue, 0.25f);
    EXPECT_EQ(p.getParameter(1)->defaultValue, 0.5f);
    EXPECT_EQ(p.getMetadataEntry(String("Cabinet")).defaultValue.getString().toStdString(), "4x12");

    // Current values still change and mark the program.
    EXPECT_EQ(p.getParameterValue(0), 0.6f);
    EXPECT_TRUE(p.isModified());
    p.setModified(false);
    p.setMetadata(String("Cabinet"), Variant("2x10"));
    EXPECT_TRUE(p.isModified());
}

TEST(ProgramTest, CopiesAreIndependentAndUnmodified)
{
    Program source = makeProgram();
    source.setValue(0, 0.8f);
    source.setReadOnly(true);
    source.setStored(true);
    source.setCopyable(false);
    source.setBank(String("Factory"), 7);
    // Without a modified source, the unmodified copy below would prove nothing.
    ASSERT_TRUE(source.isModified());

    Program copy(source);
    // The mark is the one piece of state checked here that a copy does not take over; the
    // read-only, stored and copyable flags, the bank and the version all come along.
    EXPECT_FALSE(copy.isModified());
    EXPECT_EQ(copy.getName().toStdString(), "Lead");
    EXPECT_EQ(copy.getModel().toStdString(), "Amp");
    EXPECT_TRUE(copy.isReadOnly());
    EXPECT_TRUE(copy.isStored());
    EXPECT_FALSE(copy.isCopyable());
    EXPECT_EQ(copy.getBankName().toStdString(), "Factory");
    EXPECT_EQ(copy.getVersion(), 7);
    EXPECT_EQ(copy.getParameterValue(0), 0.8f);
    EXPECT_EQ(copy.getParameter(0)->defaultValue, 0.25f);
    EXPECT_NE(copy.getParameter(0), source.getParameter(0));
    // The owner must point into the copy. Taken over unchanged, it would still refer to the
    // source's parameter and dangle once the source is gone.
    EXPECT_EQ(copy.getParameterSpec(0).owner, copy.getParameter(0));

    copy.setValue(0, 0.1f);
    copy.setMetadata(String("Cabinet"), Variant("2x12"));
    EXPECT_EQ(source.getParameterValue(0), 0.8f);
    EXPECT_EQ(source.getMetadata(String("Cabinet")).getString().toStdString(), "4x12");

    // Starts with one parameter and other names, so the assignment has to replace the whole layout
    // and not just the values.
    Program assigned(String("Other"), 1, String("X"));
    assigned = source;
    EXPECT_EQ(assigned.getNumParameters(), 3);
    EXPECT_EQ(assigned.getName().toStdString(), "Lead");
    EXPECT_FALSE(assigned.isModified());
    EXPECT_EQ(assigned.getMetadata(String("Tempo")).getDouble(), 120.0);
}

TEST(ProgramTest, DuplicateMakesAWritableProgramWithCurrentValuesAsDefaults)
{
    Program source = makeProgram();
    source.setValue(0, 0.8f);
    source.setMetadata(String("Cabinet"), Variant("2x12"));
    // A duplicate has to drop this flag before it commits, because a read-only program ignores
    // commitAsDefaults and the default would stay at 0.25 instead of becoming 0.8.
    source.setReadOnly(true);
    source.setStored(true);
    source.setCopyable(false);

    const Program copy = Program::duplicate(String("Lead 2"), source);
    EXPECT_EQ(copy.getName().toStdString(), "Lead 2");
    EXPECT_FALSE(copy.isReadOnly());
    EXPECT_FALSE(copy.isStored());
    EXPECT_TRUE(copy.isCopyable());
    EXPECT_FALSE(copy.isModified());
    EXPECT_EQ(copy.getParameter(0)->defaultValue, 0.8f);
    EXPECT_EQ(copy.getMetadataEntry(String("Cabinet")).defaultValue.getString().toStdString(), "2x12");

    const Program own = source.duplicate(String("Lead 4"));
    EXPECT_EQ(own.getName().toStdString(), "Lead 4");
    EXPECT_FALSE(own.isReadOnly());
    EXPECT_FALSE(own.isStored());
    EXPECT_EQ(own.getParameter(0)->defaultValue, 0.8f);

    // This overload also sets bank and version, and the result is still unmodified.
    const Program stamped = Program::duplicate(String("Lead 3"), source, String("User"), 5);
    EXPECT_EQ(stamped.getBankName().toStdString(), "User");
    EXPECT_EQ(stamped.getVersion(), 5);
    EXPECT_FALSE(stamped.isModified());
}

TEST(ProgramTest, CopyValuesFromTakesOnlyKnownNamesAndKeys)
{
    Program target = makeProgram();
    Program other(String("Other"), 2, String("Amp"));
    other.defineParameter(0, String("Bass"), 0.9f, ParameterRange());
    other.defineParameter(1, String("Presence"), 0.1f, ParameterRange());
    other.defineMetadata(String("Tempo"), Variant(99.0));
    other.defineMetadata(String("Room"), Variant("big"));

    // Values are matched by name, not by index: "Bass" is at 0 in the other program and at 1 here,
    // so "Gain" at 0 keeps its 0.25. "Presence" and "Room" are unknown to the target and are
    // dropped.
    target.copyValuesFrom(other);
    EXPECT_EQ(target.getParameterValue(1), 0.9f);
    EXPECT_EQ(target.getParameterValue(0), 0.25f);
    EXPECT_EQ(target.indexOfParameter(String("Presence")), -1);
    EXPECT_EQ(target.getMetadata(String("Tempo")).getDouble(), 99.0);
    EXPECT_FALSE(target.hasMetadata(String("Room")));
    EXPECT_TRUE(target.isModified());
}

TEST(ProgramTest, RevertWithNotifyPassesEveryValueOnceAndEndsUnmodified)
{
    CountingProgram p;
    p.defineMetadata(String("A"), Variant(1));
    // Storing null over null counts as a change, so passing this entry through setMetadata marks
    // the program even though nothing differs. The revert must therefore clear the mark after its
    // last setter call.
    p.defineMetadata(String("B"), Variant());
    p.setValue(0, 0.9f);
    // Removes the call made just above from the count. The metadata counter needs no reset,
    // because defineMetadata does not go through setMetadata.
    p.valueCalls = 0;
    p.revertToDefaults(true);
    // All three parameters are passed on, including the two that were already at their defaults.
    EXPECT_EQ(p.valueCalls, 3);
    EXPECT_EQ(p.metadataCalls, 2);
    EXPECT_FALSE(p.isModified());
    EXPECT_EQ(p.getParameterValue(0), 0.5f);
}
