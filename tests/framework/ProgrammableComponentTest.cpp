/*
 * Drives a component through its setters, loaders and commit, and compares the exact sequence of
 * hook calls with an expected log. RecordingComponent overrides the hooks to append one text line
 * per call, with the live value read back at that moment, and RecordingListener appends to the
 * same vector, so component hooks and listener calls share one time line. The refuse switches make
 * the component turn values down. Tests clear the log after their setup steps, because each
 * comparison covers everything logged since the last clear.
 */
#include "framework/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Pyrix;

namespace
{
// Default stream formatting keeps six significant digits and drops trailing zeros, so 0.7f logs as
// "0.7" and 250.0f as "250". std::to_string would give "0.700000", and the expected log lines
// would no longer match.
std::string number(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Records every hook with what the live program holds at that moment, so the
// log shows whether a hook runs before or after the value is stored.
class RecordingComponent : public ProgrammableComponent
{
public:
    // Start values are normalised positions, while the ranges give plain units: Attack at 0.2 of 0
    // to 100 is plain 20. Tests rely on these indices, names and start values. Defining things
    // logs nothing, which is why several tests can compare the full log right after construction.
    RecordingComponent() : ProgrammableComponent(String("Gate"), 3)
    {
        defineParameter(0, String("Threshold"), 0.5f, ParameterRange(-80.0f, 0.0f, ParameterRange::Linear, true, true));
        defineParameter(1, String("Attack"), 0.2f, ParameterRange(0.0f, 100.0f, ParameterRange::Linear, true, true));
        defineParameter(2, String("Release"), 0.3f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
        defineMetadata(String("Path"), Variant("a.wav"));
    }

    std::vector<std::string> log;
    // Lies outside the 0 to 1 values the tests pass, so nothing is refused until a test sets it.
    float refuseValue = -1.0f;
    bool refuseMetadata = false;

    bool acceptParameterValue(int index, float value) override
    {
        log.push_back("accept " + std::to_string(index) + " " + number(value) + live(index));
        // An exact float comparison is enough here because tests store and pass the same literal,
        // such as 0.9f, and no arithmetic happens in between.
        return value != refuseValue;
    }
    Result validateMetadata(const String& key, const Variant& value) override
    {
        // The logged live text is the stored entry, not the candidate, so a validation that runs
        // before the store shows the old path beside the new one.
        log.push_back("validate " + key.toStdString() + " " + value.getString().toStdString() + liveMetadata(key));
        return refuseMetadata ? Result(false, String("File not found"), 0) : Result(true, String("OK"), 0);
    }
    void parameterChanging(int index, float value) override
    {
        log.push_back("changing " + std::to_string(index) + " " + number(value) + live(index));
    }
    void parameterChanged(int index, float value) override
    {
        // Same format as the changing line. For a set from 0.2 to 0.7 the two differ in the live
        // part: changing shows 0.2 and changed shows 0.7, which places the store between them.
        log.push_back("changed " + std::to_string(index) + " " + number(value) + live(index));
    }
    void defaultChanged(int index, float value) override
    {
        log.push_back("default " + std::to_string(index) + " " + number(value));
    }
    void rangeChanged(int index, const ParameterRange& range) override
    {
        // The end alone is logged, enough to tell a new range ending at 250 from the defined one
        // ending at 100.
        log.push_back("range " + std::to_string(index) + " " + number(range.end));
    }
    void referenceCommitted() override { log.push_back("committed"); }
    void metadataChanged(const String& key, const Variant& value) override
    {
        log.push_back("metadata " + key.toStdString() + " " + value.getString().toStdString() + liveMetadata(key));
    }

private:
    // Reads through the component's own getter while the hook is still running, so hooks must be
    // able to query the component in the middle of a set.
    std::string live(int index) const { return " (live " + number(getValue(index)) + ")"; }
    std::string liveMetadata(const String& key) const
    {
        return " (live " + getMetadata(key).getString().toStdString() + ")";
    }
};

class RecordingListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    // Holds a reference, not a copy, so listener lines land between the component's own lines in
    // call order. The component that owns the log must outlive the listener's use of it, hence
    // each test declares the component first.
    explicit RecordingListener(std::vector<std::string>& log_) : log(log_) {}
    void parameterChanged(ProgrammableComponent*, int index, float value) override
    {
        log.push_back("listener " + std::to_string(index) + " " + number(value));
    }
    void metadataChanged(ProgrammableComponent*, const String& key, const Variant& value) override
    {
        log.push_back("listener " + key.toStdString() + " " + value.getString().toStdString());
    }

private:
    std::vector<std::string>& log;
};

using Log = std::vector<std::string>;
}

TEST(ProgrammableComponentTest, SetParameterRunsItsHooksInOrder)
{
    RecordingComponent c;
    RecordingListener listener(c.log);
    c.addListener(&listener);
    // The second registration of the same listener must have no effect: the log below expects a
    // single listener line, and one removeListener call later is enough to silence it.
    c.addListener(&listener);

    EXPECT_TRUE(c.setParameter(1, 0.7f));
    EXPECT_EQ(c.log, (Log{"accept 1 0.7 (live 0.2)", "changing 1 0.7 (live 0.2)", "changed 1 0.7 (live 0.7)",
                          "listener 1 0.7"}));
    EXPECT_EQ(c.getValue(1), 0.7f);
    EXPECT_TRUE(c.getLiveProgram().isModified());
    // The reference program is not touched by live changes.
    EXPECT_EQ(c.getReferenceProgram().getParameterValue(1), 0.2f);
    EXPECT_EQ(c.getDefaultValue(1), 0.2f);

    c.removeListener(&listener);
    c.log.clear();
    c.setParameter(1, 0.1f);
    // Three lines remain without the listener: accept, changing and changed.
    EXPECT_EQ(c.log.size(), 3u);
}

TEST(ProgrammableComponentTest, RefusedAndLockedValuesCallNoChangeHook)
{
    RecordingComponent c;
    // Refusal comes from acceptParameterValue, so the accept line is still logged, but the chain
    // stops there and the live value keeps its start value of 0.5.
    c.refuseValue = 0.9f;
    EXPECT_FALSE(c.setParameter(0, 0.9f));
    EXPECT_EQ(c.log, (Log{"accept 0 0.9 (live 0.5)"}));
    EXPECT_EQ(c.getValue(0), 0.5f);

    c.log.clear();
    // A lock is checked earlier than acceptance: the set below returns false with an empty log,
    // whereas a refused value leaves an accept line. The flag is also visible in the live
    // program's spec.
    c.addParameterFlags(0, ParameterFlags::locked);
    EXPECT_EQ(c.getParameterFlags(0), ParameterFlags::locked);
    EXPECT_EQ(c.getLiveProgram().getParameterSpec(0).flags, ParameterFlags::locked);
    EXPECT_FALSE(c.setParameter(0, 0.1f));
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.getValue(0), 0.5f);
    // The plain setter obeys the same lock, even though -10 is inside the range of -80 to 0.
    EXPECT_FALSE(c.setPlainParameter(0, -10.0f));

    // Reapplying without force respects the lock; with force it runs the
    // chain without asking, and tells listeners only with notify.
    RecordingListener listener(c.log);
    c.addListener(&listener);
    EXPECT_FALSE(c.reapplyParameter(0, false, true));
    EXPECT_TRUE(c.log.empty());
    EXPECT_TRUE(c.reapplyParameter(0, true, false));
    EXPECT_EQ(c.log, (Log{"changing 0 0.5 (live 0.5)", "changed 0 0.5 (live 0.5)"}));
    c.log.clear();
    // Force skips the lock and the accept hook. The notify argument alone decides whether the
    // listener line is appended after changed.
    EXPECT_TRUE(c.reapplyParameter(0, true, true));
    EXPECT_EQ(c.log.back(), "listener 0 0.5");

    c.log.clear();
    // Parameter 2 is not locked, so an unforced reapply goes ahead, but it does ask
    // acceptParameterValue first. Live stays 0.3 throughout, as the value reapplied is the one
    // already stored.
    EXPECT_TRUE(c.reapplyParameter(2, false, false));
    EXPECT_EQ(c.log, (Log{"accept 2 0.3 (live 0.3)", "changing 2 0.3 (live 0.3)", "changed 2 0.3 (live 0.3)"}));
}

// A component that limits its values (here: to at most 0.6) has every stage
// of the setter see the limited value, and no store holds the one given.
TEST(ProgrammableComponentTest, LimitedValuesAreWhatTheSetterChecksStoresAndAnnounces)
{
    // Limiting comes first in the chain. Of the 0.9 passed in, only the limit line shows 0.9;
    // acceptance, both change hooks, the listener and the store see 0.6.
    struct LimitingComponent : RecordingComponent
    {
        float limitParameterValue(int index, float value) override
        {
            log.push_back("limit " + std::to_string(index) + " " + number(value));
            return value > 0.6f ? 0.6f : value;
        }
    } c;
    RecordingListener listener(c.log);
    c.addListener(&listener);

    EXPECT_TRUE(c.setParameter(2, 0.9f));
    EXPECT_EQ(c.log, (Log{"limit 2 0.9", "accept 2 0.6 (live 0.3)", "changing 2 0.6 (live 0.3)",
                          "changed 2 0.6 (live 0.6)", "listener 2 0.6"}));
    EXPECT_EQ(c.getLiveProgram().getParameterValue(2), 0.6f);

    // A limited value that is refused stores nothing.
    c.log.clear();
    // Matches the limited value and not the 0.8 passed in, so the refusal below proves that
    // acceptance judges the value after limiting.
    c.refuseValue = 0.6f;
    EXPECT_FALSE(c.setParameter(1, 0.8f));
    EXPECT_EQ(c.log, (Log{"limit 1 0.8", "accept 1 0.6 (live 0.2)"}));
    EXPECT_EQ(c.getValue(1), 0.2f);
}

// Indices outside the parameters are refused before any hook, and read as 0.
TEST(ProgrammableComponentTest, IndicesOutsideTheParametersAreRefused)
{
    RecordingComponent c;
    // With three parameters the valid indices are 0 to 2, so -1 and 3 are the nearest invalid ones
    // on each side. Even a forced reapply has to refuse them.
    for (int index : {-1, 3, 1000})
    {
        EXPECT_FALSE(c.setParameter(index, 0.5f)) << index;
        EXPECT_FALSE(c.reapplyParameter(index, true, true)) << index;
        EXPECT_EQ(c.getValue(index), 0.0f) << index;
        EXPECT_FALSE(c.hasParameter(index)) << index;
    }
    EXPECT_TRUE(c.log.empty());
    EXPECT_TRUE(c.hasParameter(0));
    EXPECT_TRUE(c.hasParameter(2));
}

TEST(ProgrammableComponentTest, PlainParametersUseTheReferenceRangeClamped)
{
    RecordingComponent c;
    // The range spans 80 units from -80, so -20 becomes (-20 + 80) / 80 = 0.75, and reading it
    // back as a plain value gives -20 again.
    EXPECT_TRUE(c.setPlainParameter(0, -20.0f));
    EXPECT_FLOAT_EQ(c.getValue(0), 0.75f);
    EXPECT_FLOAT_EQ(c.getPlainValue(0), -20.0f);
    // 12 lies above the range end of 0 and is clamped to it, which is 1.0 when normalised. The
    // call does not fail.
    c.setPlainParameter(0, 12.0f);
    EXPECT_FLOAT_EQ(c.getValue(0), 1.0f);
}

TEST(ProgrammableComponentTest, SetMetadataValidatesThenStoresThenAnnounces)
{
    RecordingComponent c;
    RecordingListener listener(c.log);
    c.addListener(&listener);

    // Validation still sees a.wav as the live path, while the metadata hook already sees b.wav, so
    // the store happens between the two.
    Result r = c.setMetadata(String("Path"), Variant("b.wav"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(c.log,
              (Log{"validate Path b.wav (live a.wav)", "metadata Path b.wav (live b.wav)", "listener Path b.wav"}));

    c.log.clear();
    // The message from validateMetadata is handed back to the caller unchanged, and b.wav stays
    // stored because no later step runs.
    c.refuseMetadata = true;
    r = c.setMetadata(String("Path"), Variant("c.wav"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "File not found");
    EXPECT_EQ(c.log, (Log{"validate Path c.wav (live b.wav)"}));
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "b.wav");

    c.log.clear();
    c.refuseMetadata = false;
    // The lock is answered before validation: the log stays empty and the message is the
    // component's own text, not one from validateMetadata.
    c.addMetadataFlags(String("Path"), ParameterFlags::locked);
    EXPECT_EQ(c.getMetadataFlags(String("Path")), ParameterFlags::locked);
    r = c.setMetadata(String("Path"), Variant("d.wav"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Metadata locked");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(c.log.empty());

    // Starts as a success so that the failure found afterwards must have been written by
    // checkMetadata. Path is still locked here, yet the answer is the validation message, so the
    // check does not consult the lock. It stores nothing.
    Result checked(true, String("OK"), 0);
    c.refuseMetadata = true;
    EXPECT_FALSE(c.checkMetadata(checked, String("Path"), Variant("e.wav")).ok);
    EXPECT_EQ(checked.message.toStdString(), "File not found");
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "b.wav");
}

TEST(ProgrammableComponentTest, SetMetadataOfAnUndefinedKeyChangesNothing)
{
    RecordingComponent c;
    RecordingListener listener(c.log);
    c.addListener(&listener);

    // A key that was never defined still gives a successful result as long as validation passes,
    // so callers can't take ok as proof that something was stored.
    const Result r = c.setMetadata(String("Cabinet"), Variant("4x12"));
    EXPECT_TRUE(r.ok);
    // Validated, but neither stored nor announced to the processor or the
    // listeners.
    EXPECT_EQ(c.log, (Log{"validate Cabinet 4x12 (live )"}));
    EXPECT_FALSE(c.getLiveProgram().hasMetadata(String("Cabinet")));
    EXPECT_FALSE(c.getLiveProgram().isModified());

    // The form with a result argument answers the same result through it.
    c.log.clear();
    // Starts as a failure so that ok turning true shows the argument was filled in. The address
    // comparison shows that the returned reference is the argument itself.
    Result out(false, String("unset"), 0);
    EXPECT_EQ(&c.setMetadata(out, String("Path"), Variant("q.wav")), &out);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "q.wav");
    EXPECT_EQ(c.log.size(), 3u);
}

TEST(ProgrammableComponentTest, SetDefaultChangesTheReferenceNotTheLiveValue)
{
    RecordingComponent c;
    // Moves the live value away from the old default of 0.2, so that live, old default and new
    // default are three different numbers.
    c.setParameter(1, 0.6f);
    c.log.clear();
    EXPECT_TRUE(c.setDefault(1, 0.4f));
    EXPECT_EQ(c.log, (Log{"accept 1 0.4 (live 0.6)", "default 1 0.4"}));
    EXPECT_EQ(c.getValue(1), 0.6f);
    EXPECT_EQ(c.getDefaultValue(1), 0.4f);
    EXPECT_EQ(c.getReferenceProgram().getParameterValue(1), 0.4f);
    // The live program carries its own copy of each default beside its value, and setDefault has
    // to update both programs.
    EXPECT_EQ(c.getLiveProgram().getParameterDefaultValue(1), 0.4f);

    // The lock is not consulted, acceptance is.
    c.addParameterFlags(1, ParameterFlags::locked);
    EXPECT_TRUE(c.setDefault(1, 0.45f));
    c.refuseValue = 0.3f;
    EXPECT_FALSE(c.setDefault(1, 0.3f));
    EXPECT_EQ(c.getDefaultValue(1), 0.45f);
}

TEST(ProgrammableComponentTest, RangeChangesReachBothPrograms)
{
    RecordingComponent c;
    // Stored values are normalised, so a new range leaves them alone and only the range hook runs,
    // with no accept or changed line.
    c.setParameterRange(1, ParameterRange(0.0f, 250.0f, ParameterRange::Linear, true, true));
    EXPECT_EQ(c.log, (Log{"range 1 250"}));
    EXPECT_EQ(c.getParameterRange(1).end, 250.0f);
    EXPECT_EQ(c.getLiveProgram().getParameterRange(1).end, 250.0f);
    EXPECT_EQ(c.getParameter(1).name.toStdString(), "Attack");
}

TEST(ProgrammableComponentTest, CommitAsReferenceMakesLiveValuesTheReference)
{
    RecordingComponent c;
    c.setParameter(0, 0.9f);
    c.setParameter(2, 0.1f);
    c.setMetadata(String("Path"), Variant("z.wav"));
    c.log.clear();
    // Copies live values and metadata into the reference, makes them the defaults in both programs
    // and clears the modified flag. It announces this with one hook call, not with one per
    // parameter.
    c.commitAsReference();
    EXPECT_EQ(c.log, (Log{"committed"}));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(c.getReferenceProgram().getParameterValue(i), c.getValue(i));
        EXPECT_EQ(c.getDefaultValue(i), c.getValue(i));
        EXPECT_EQ(c.getLiveProgram().getParameterDefaultValue(i), c.getValue(i));
    }
    EXPECT_EQ(c.getReferenceProgram().getMetadata(String("Path")).getString().toStdString(), "z.wav");
    EXPECT_EQ(c.getLiveProgram().getMetadataEntry(String("Path")).defaultValue.getString().toStdString(), "z.wav");
    EXPECT_FALSE(c.getLiveProgram().isModified());
}

TEST(ProgrammableComponentTest, LoadProgramWithoutSettersAnnouncesEverything)
{
    RecordingComponent c;
    // Entries are matched by name, not by position: Release sits at index 0 here but must land at
    // index 2 of the component. Unknown and Other have no counterpart and are dropped.
    Program p(String("Preset"), 2, String("Gate"));
    p.defineParameter(0, String("Release"), 0.8f, ParameterRange());
    p.defineParameter(1, String("Unknown"), 0.1f, ParameterRange());
    p.defineMetadata(String("Path"), Variant("p.wav"));
    p.defineMetadata(String("Other"), Variant("x"));

    // Without setters, values are stored with no accept or changing call, and then every parameter
    // is announced, including Threshold and Attack, which the preset doesn't mention.
    c.loadProgram(p, false);
    EXPECT_EQ(c.log, (Log{"changed 0 0.5 (live 0.5)", "changed 1 0.2 (live 0.2)", "changed 2 0.8 (live 0.8)",
                          "metadata Path p.wav (live p.wav)"}));
    EXPECT_FALSE(c.getLiveProgram().hasMetadata(String("Other")));

    c.log.clear();
    c.setParameter(2, 0.1f);
    c.log.clear();
    // Returns to the reference value of 0.3, not to the 0.8 loaded before, so loadProgram left the
    // reference alone. Four log lines are expected: three parameters and one metadata entry.
    c.loadReference();
    EXPECT_EQ(c.getValue(2), 0.3f);
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "a.wav");
    EXPECT_EQ(c.log.size(), 4u);
}

TEST(ProgrammableComponentTest, LoadProgramThroughSettersSkipsRefusedValues)
{
    RecordingComponent c;
    c.refuseValue = 0.9f;
    // Covers three cases at once: Threshold is refused at 0.9, Nothing matches no parameter, and
    // Attack is found at preset index 2 but set at component index 1.
    Program p(String("Preset"), 3, String("Gate"));
    p.defineParameter(0, String("Threshold"), 0.9f, ParameterRange());
    p.defineParameter(1, String("Nothing"), 0.4f, ParameterRange());
    p.defineParameter(2, String("Attack"), 0.6f, ParameterRange());
    p.defineMetadata(String("Path"), Variant("q.wav"));

    // Each match takes the normal setter chain, so one refused value is skipped and the load
    // carries on. Release, absent from the preset, gets no call at all, unlike a load without
    // setters.
    c.loadProgram(p, true);
    EXPECT_EQ(c.getValue(0), 0.5f);
    EXPECT_EQ(c.getValue(1), 0.6f);
    EXPECT_EQ(c.getMetadata(String("Path")).getString().toStdString(), "q.wav");
    EXPECT_EQ(c.log, (Log{"accept 0 0.9 (live 0.5)", "accept 1 0.6 (live 0.2)", "changing 1 0.6 (live 0.2)",
                          "changed 1 0.6 (live 0.6)", "validate Path q.wav (live a.wav)",
                          "metadata Path q.wav (live q.wav)"}));
}

TEST(ProgrammableComponentTest, ApplyAllParametersAnnouncesLiveValuesInOrder)
{
    RecordingComponent c;
    // Sends the stored values through the changed hooks without accept or changing, since nothing
    // new is being stored. Parameters come first in index order, then metadata.
    c.applyAllParameters();
    EXPECT_EQ(c.log, (Log{"changed 0 0.5 (live 0.5)", "changed 1 0.2 (live 0.2)", "changed 2 0.3 (live 0.3)",
                          "metadata Path a.wav (live a.wav)"}));
    EXPECT_EQ(c.getComponentName().toStdString(), "Gate");
    EXPECT_EQ(c.getLiveProgram().getModel().toStdString(), "Gate");
    EXPECT_EQ(c.getLiveProgram().getName().toStdString(), "Default");
    EXPECT_EQ(c.getNumParameters(), 3);
}
