/*
 * These tests drive a TestApplication through program, bank, metadata and host parameter changes,
 * then compare the hook calls it logged with an expected list. The order of log lines is the main
 * evidence: a parameter gives "host" then "apply", a metadata entry gives "validate" then
 * "metadata", and a finished selection ends with "selected". Setup calls write to the same log, so
 * a test clears it just before the step it measures. Undo history, control change bindings and
 * stored parameter values serve as further witnesses, and the last tests move values between a
 * second thread and the message thread.
 */
#include "support/TestApplication.h"

#include "core/JSON.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
// EXPECT is used because the fatal ASSERT macros need a function returning void. Bad JSON is
// therefore reported, but the test goes on with whatever value holds.
Variant parse(const char* json)
{
    Variant value;
    EXPECT_TRUE(JSON::parseJsonText(String(json), value).ok) << json;
    return value;
}

// The metadata keys of a program in its table order.
std::vector<std::string> metadataKeys(const Program& program)
{
    std::vector<std::string> keys;
    for (const auto& entry : program.getMetadataEntries())
        keys.push_back(entry.key.toStdString());
    return keys;
}

// Builds the log that applying a program must leave, parameters first and metadata after. A
// program with two parameters and the key Tempo gives host 0, apply 0, host 1, apply 1, validate
// Tempo, metadata Tempo.
std::vector<std::string> applyLog(const Program& program, const std::vector<std::string>& refused = {})
{
    std::vector<std::string> expected;
    for (int i = 0; i < program.getNumParameters(); ++i)
    {
        expected.push_back("host " + std::to_string(i));
        expected.push_back("apply " + std::to_string(i));
    }
    for (const auto& key : metadataKeys(program))
    {
        expected.push_back("validate " + key);
        // A refused key keeps its "validate" line and loses only the "metadata" line, because
        // validation runs before the value is handed on.
        if (std::find(refused.begin(), refused.end(), key) == refused.end())
            expected.push_back("metadata " + key);
    }
    return expected;
}

// GoogleTest builds a new fixture for each test, so a test starts with the bank "Factory" current
// and its first program, "Clean", selected.
class AudioApplicationTest : public ::testing::Test
{
protected:
    // Must stay declared before app: members are built in order and destroyed in reverse, so JUCE
    // is up before the application exists and goes down after it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
};
}

TEST_F(AudioApplicationTest, ApplyingAProgramRunsParametersThenMetadataThenBindingsThenClearsUndo)
{
    auto* handler = app->installHandler(PyrixTest::makeTemporaryFolder("apply") + "/bindings.json");
    app->current().setMetadata(PyrixTest::bindingsKey(),
                               parse("{ \"CC\" : [ { \"7\" : \"Gain\", \"Min\" : 0.0, \"Max\" : 1.0, "
                                     "\"Data\" : null, \"Tap\" : false } ] }"));
    // Puts one action in the undo history, so that the check for an empty history after applying
    // has something to prove.
    ASSERT_TRUE(app->setProgramMetadataUndoable(String("Tempo"), Variant(90.0)).ok);
    ASSERT_TRUE(app->getUndoRedoHandler().canUndo());
    std::vector<bool> bindingsLoadedAtMetadata;
    // Runs during the metadata step and records whether controller 7 is already bound. It captures
    // locals by reference, so it may only fire while this test body is running.
    app->metadataProbe = [&](const std::string&) {
        bindingsLoadedAtMetadata.push_back(handler->hasControlChangeBindings(7));
    };
    app->clearLog();
    // The Tempo change above already ran the metadata hook, so anything it recorded must go before
    // the sizes are compared below.
    app->undoEmptyAtMetadata.clear();

    app->applyCurrentProgram();

    EXPECT_EQ(app->log, applyLog(app->current()));
    // Bindings and the undo history come after every metadata entry.
    EXPECT_EQ(bindingsLoadedAtMetadata, std::vector<bool>(metadataKeys(app->current()).size(), false));
    // One false per key means the undo history still held the Tempo action while metadata was
    // being applied; only afterwards is it cleared.
    EXPECT_EQ(app->undoEmptyAtMetadata, std::vector<bool>(metadataKeys(app->current()).size(), false));
    EXPECT_TRUE(handler->hasControlChangeBindings(7));
    EXPECT_FALSE(app->getUndoRedoHandler().canUndo());
    EXPECT_NEAR(app->hostValue(0), 0.1f, 1e-6);
    EXPECT_NEAR(app->hostValue(1), 0.2f, 1e-6);
    EXPECT_NEAR(app->hostValue(2), 0.3f, 1e-6);
}

TEST_F(AudioApplicationTest, NullPresetBindingsClearAndAMissingKeyKeepsThem)
{
    auto* handler = app->installHandler(PyrixTest::makeTemporaryFolder("clear") + "/bindings.json");
    ASSERT_TRUE(handler
                    ->loadProgramBindings(parse("{ \"CC\" : [ { \"9\" : \"Bass\", \"Min\" : 0.0, \"Max\" : 1.0, "
                                                "\"Data\" : null, \"Tap\" : false } ] }"))
                    .ok);
    app->applyCurrentProgram(); // "MIDI Bindings" is null in Clean
    // A null value under the key counts as an instruction to clear, which differs from the key
    // being absent, tested next.
    EXPECT_FALSE(handler->hasControlChangeBindings(9));

    // A bank whose programs lack the key keeps the bindings as they are.
    Program bare(String("Default"), 3, String("Corvane"));
    ProgramBank bank(String("Bare"), bare, &PyrixTest::applicationDescriptor());
    app->getProgramBankAggregator().putBank(bank, false);
    // The first half removed the binding, so it is loaded again; otherwise its survival could not
    // be shown.
    ASSERT_TRUE(handler
                    ->loadProgramBindings(parse("{ \"CC\" : [ { \"9\" : \"Bass\", \"Min\" : 0.0, \"Max\" : 1.0, "
                                                "\"Data\" : null, \"Tap\" : false } ] }"))
                    .ok);
    // Selecting with true applies the program of the new bank. It has no bindings key, so the
    // bindings step leaves controller 9 alone.
    app->selectBankByName(String("Bare"), true);
    EXPECT_TRUE(handler->hasControlChangeBindings(9));
}

TEST_F(AudioApplicationTest, RefusedMetadataIsSkippedAndStaysInTheProgram)
{
    app->refusedKeys = {"Cabinet"};
    app->clearLog();
    app->applyCurrentProgram();
    // The other keys still get both lines, so one refusal does not stop the run. The refused value
    // is skipped for this apply only and is not erased from the program.
    EXPECT_EQ(app->log, applyLog(app->current(), {"Cabinet"}));
    EXPECT_EQ(app->current().getMetadata(String("Cabinet")).getString().toStdString(), "4x12");
}

TEST_F(AudioApplicationTest, ProgramSelection)
{
    struct Case
    {
        const char* name;
        int index;
        bool force;
        bool acts;
    };
    // Selecting the current index without force is the only case that must do nothing. Force
    // repeats the apply for the same index, and a different index needs no force.
    const Case cases[] = {
        {"same program, not forced", 0, false, false},
        {"same program, forced", 0, true, true},
        {"other program", 2, false, true},
    };
    for (const auto& c : cases)
    {
        // A fresh application per case keeps the selection and undo history of one row out of the
        // next. The new one is built before the old one is destroyed, so two exist for a moment.
        app = std::make_unique<TestApplication>();
        ASSERT_TRUE(app->setProgramMetadataUndoable(String("Tempo"), Variant(100.0)).ok);
        app->clearLog();
        app->selectProgram(c.index, c.force);
        auto& bank = app->getProgramBankAggregator().getCurrentBank();
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.index) << c.name;
        if (!c.acts)
        {
            EXPECT_TRUE(app->log.empty()) << c.name;
            // The Tempo action survives because nothing was applied; in the acting cases below,
            // applying empties the history.
            EXPECT_TRUE(app->getUndoRedoHandler().canUndo()) << c.name;
            continue;
        }
        auto expected = applyLog(app->current());
        // "selected" comes after the whole apply sequence, so a listener reacting to it finds the
        // parameters and metadata already in place.
        expected.push_back("selected");
        EXPECT_EQ(app->log, expected) << c.name;
        EXPECT_FALSE(app->getUndoRedoHandler().canUndo()) << c.name;
        EXPECT_NEAR(app->hostValue(0), app->current().getParameterValue(0), 1e-6) << c.name;
    }
}

TEST_F(AudioApplicationTest, BankSelection)
{
    // The false leaves the current bank as it is: "Extra" is listed at index 1 while "Factory"
    // stays current at index 0.
    app->getProgramBankAggregator().putBank(
        PyrixTest::applicationBank("Extra", {PyrixTest::applicationProgram("Solo", 0.9f, 0.9f, 0.9f)}), false);
    app->clearLog();

    app->selectBank(0, true); // already current, even with apply
    EXPECT_TRUE(app->log.empty());

    // Without apply the bank changes and "selected" is still logged, but the host keeps 0.1 from
    // "Clean" although "Solo" holds 0.9.
    app->selectBank(1, false);
    EXPECT_EQ(app->log, std::vector<std::string>{"selected"});
    EXPECT_EQ(app->getProgramBankAggregator().getCurrentBankIndex(), 1);
    EXPECT_NEAR(app->hostValue(0), 0.1f, 1e-6); // nothing applied

    app->clearLog();
    // Bank names match without regard to case, so "factory" finds "Factory".
    app->selectBankByName(String("factory"), true);
    auto expected = applyLog(app->current());
    expected.push_back("selected");
    EXPECT_EQ(app->log, expected);
    EXPECT_EQ(app->getProgramBankAggregator().getCurrentBankIndex(), 0);

    app->clearLog();
    // Unknown names leave the log empty, without even a "selected" line.
    app->selectBankByName(String("Nowhere"), true);
    app->selectProgramByName(String("Nothing"), true);
    EXPECT_TRUE(app->log.empty());

    app->selectProgramByName(String("Lead"), false);
    EXPECT_EQ(app->current().getName().toStdString(), "Lead");
}

TEST_F(AudioApplicationTest, ProgramMetadataSetters)
{
    app->refusedKeys = {"Cabinet"};
    app->clearLog();
    // A refusal ends the call after validation: the old value stays, no undo action is recorded,
    // and the validator's message reaches the caller.
    const Result refused = app->setProgramMetadataUndoable(String("Cabinet"), Variant("2x12"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.toStdString(), "refused");
    EXPECT_EQ(app->log, std::vector<std::string>{"validate Cabinet"});
    EXPECT_EQ(app->getProgramMetadata(String("Cabinet")).getString().toStdString(), "4x12");
    EXPECT_FALSE(app->getUndoRedoHandler().canUndo());

    app->clearLog();
    EXPECT_TRUE(app->setProgramMetadataUndoable(String("Tempo"), Variant(140.0)).ok);
    // The extra parentheses keep the macro from splitting the list at its comma. Lists with a
    // single element do not need them.
    EXPECT_EQ(app->log, (std::vector<std::string>{"validate Tempo", "metadata Tempo"}));
    EXPECT_DOUBLE_EQ(app->getProgramMetadata(String("Tempo")).getDouble(), 140.0);
    // Exactly one action, since the refused Cabinet change added none. It keeps both ends of the
    // change, 120 to 140, which is what undoing and redoing need.
    ASSERT_EQ(app->getUndoRedoHandler().getNumActions(), 1);
    const auto& action = app->getUndoRedoHandler().getAction(0);
    EXPECT_EQ(action.name.getString().toStdString(), "Metadata");
    EXPECT_EQ(action.key.getString().toStdString(), "Tempo");
    EXPECT_DOUBLE_EQ(action.oldValue.getDouble(), 120.0);
    EXPECT_DOUBLE_EQ(action.newValue.getDouble(), 140.0);
}

TEST_F(AudioApplicationTest, SessionAndRuntimeMetadata)
{
    app->clearLog();
    EXPECT_TRUE(app->getSessionMetadata(String("View")).isNull());
    // Defining a value bypasses validation and hooks, whereas the set calls further down go
    // through both.
    app->defineSessionMetadata(String("View"), Variant("Amp"));
    app->defineRuntimeMetadata(String("Meter"), Variant(1));
    EXPECT_TRUE(app->log.empty()); // definitions run no hook
    EXPECT_EQ(app->getSessionMetadata(String("View")).getString().toStdString(), "Amp");
    EXPECT_EQ(app->getRuntimeMetadata(String("Meter")).getInt(), 1);

    EXPECT_TRUE(app->setSessionMetadata(String("Scale"), Variant(1.5)).ok); // never defined: added
    EXPECT_DOUBLE_EQ(app->getSessionMetadata(String("Scale")).getDouble(), 1.5);
    EXPECT_EQ(app->log, (std::vector<std::string>{"validate session Scale", "session Scale"}));

    // The refusal list holds the bare key, even though session log lines carry the word "session"
    // before it.
    app->refusedKeys = {"View"};
    EXPECT_FALSE(app->setSessionMetadata(String("View"), Variant("Cab")).ok);
    EXPECT_EQ(app->getSessionMetadata(String("View")).getString().toStdString(), "Amp");

    EXPECT_TRUE(app->setRuntimeMetadata(String("Meter"), Variant(2)).ok);
    EXPECT_EQ(app->getRuntimeMetadata(String("Meter")).getInt(), 2);
    // Reading an unknown key yields null instead of failing, as with "View" before it was defined.
    EXPECT_TRUE(app->getRuntimeMetadata(String("Absent")).isNull());
}

TEST_F(AudioApplicationTest, StoringADefaultProgramLandsInTheCurrentBankUnderTheUserName)
{
    auto& bank = app->getProgramBankAggregator().getCurrentBank();
    // The second pass stores another program named "Default". "User Preset 1" is taken by then, so
    // a number is appended to keep names in the bank distinct.
    for (const char* expectedName : {"User Preset 1", "User Preset 1 2"})
    {
        Program program = PyrixTest::applicationProgram("Default", 0.3f, 0.3f, 0.3f);
        program.setBankName(String("Default"));
        // Set so that the check below proves storing clears the flag: a user's stored program must
        // be writable even when it came from a read-only one.
        program.setReadOnly(true);
        app->storeProgramInBank(program);
        // Read through the current program, because storing also selects the new entry.
        const Program& stored = *bank.getCurrentProgram();
        EXPECT_EQ(stored.getName().toStdString(), expectedName);
        EXPECT_TRUE(stored.isStored());
        EXPECT_FALSE(stored.isReadOnly());
        EXPECT_EQ(stored.getBankName().toStdString(), "Factory");
    }
    // Three programs at the start plus the two stored here.
    EXPECT_EQ(bank.getNumPrograms(), 5);
}

TEST_F(AudioApplicationTest, StoringAKnownProgramCopiesOnlyItsValues)
{
    auto& bank = app->getProgramBankAggregator().getCurrentBank();
    // This pointer is read again after storing. That works because a program with a known name is
    // updated in place rather than replaced.
    Program* lead = bank.getProgram(2);
    lead->setReadOnly(true);
    lead->setCopyable(false);
    const int version = lead->getVersion();

    Program incoming = PyrixTest::applicationProgram("Lead", 0.05f, 0.06f, 0.07f);
    // A version that differs from the stored one shows that the version is not copied; with equal
    // numbers the last check would prove nothing.
    incoming.setBank(String("Factory"), version + 7);
    incoming.setMetadata(String("Cabinet"), Variant("1x10"));
    app->clearLog();
    app->storeProgramInBank(incoming);

    EXPECT_TRUE(app->log.empty()); // nothing applied
    EXPECT_EQ(bank.getNumPrograms(), 3);
    // Storing moves the selection from 0 to 2, yet the log is empty, so this path does not go
    // through the selection hook either.
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);
    EXPECT_FLOAT_EQ(lead->getParameterValue(0), 0.05f);
    EXPECT_EQ(lead->getMetadata(String("Cabinet")).getString().toStdString(), "1x10");
    EXPECT_TRUE(lead->isReadOnly());
    EXPECT_FALSE(lead->isCopyable());
    EXPECT_EQ(lead->getVersion(), version);
}

TEST_F(AudioApplicationTest, StoringIntoAnotherListedBankMakesItCurrent)
{
    app->getProgramBankAggregator().putBank(
        PyrixTest::applicationBank("Extra", {PyrixTest::applicationProgram("Solo", 0.9f, 0.9f, 0.9f)}), false);
    Program incoming = PyrixTest::applicationProgram("Fresh", 0.2f, 0.2f, 0.2f);
    // The lower case name still finds "Extra". No program there is called "Fresh", so it is added
    // and becomes current along with its bank.
    incoming.setBankName(String("extra"));
    app->storeProgramInBank(incoming);
    auto& banks = app->getProgramBankAggregator();
    EXPECT_EQ(banks.getCurrentBankIndex(), 1);
    EXPECT_EQ(banks.getCurrentBank().getCurrentProgram()->getName().toStdString(), "Fresh");
    EXPECT_TRUE(banks.getCurrentBank().getCurrentProgram()->isStored());
}

TEST_F(AudioApplicationTest, TheHostSeesOneProgramNamedDefault)
{
    EXPECT_EQ(app->getNumPrograms(), 1);
    EXPECT_EQ(app->getCurrentProgram(), 0);
    // The host's program calls are accepted and ignored. Index 2 is valid in the bank, so the
    // unchanged bank index below shows that host programs and bank programs are kept apart.
    app->setCurrentProgram(2);
    app->changeProgramName(0, "Other");
    EXPECT_EQ(app->getCurrentProgram(), 0);
    EXPECT_EQ(app->getProgramName(0), juce::String("Default"));
    // An index beyond the single program gives the same name, not an empty one.
    EXPECT_EQ(app->getProgramName(5), juce::String("Default"));
    EXPECT_EQ(app->getProgramBankAggregator().getCurrentBank().getCurrentProgramIndex(), 0);
    EXPECT_EQ(app->getName(), juce::String("Corvane"));
    EXPECT_TRUE(app->acceptsMidi());
    EXPECT_FALSE(app->producesMidi());
    EXPECT_EQ(app->getTailLengthSeconds(), 0.0);
}

TEST_F(AudioApplicationTest, ChecksAndEvents)
{
    app->getProgramBankAggregator().putBank(
        PyrixTest::applicationBank("Extra", {PyrixTest::applicationProgram("Solo", 0.9f, 0.9f, 0.9f)}), false);
    app->clearLog();
    EXPECT_EQ(app->checkAllBanks(), 2);
    EXPECT_EQ(app->log, (std::vector<std::string>{"validate bank Factory", "validate bank Extra"}));

    // Sets the caller's flag on destruction, which makes the release of the payload visible to the
    // test.
    struct Payload : Event::Payload
    {
        explicit Payload(bool& released_) : released(released_) {}
        ~Payload() override { released = true; }
        bool& released;
    };
    bool released = false;
    {
        // The payload is passed as a raw pointer and the test never deletes it. The event is a
        // temporary that ends with this statement, and by the check after the block the payload
        // must be gone, even though the event was refused.
        const Result result = app->handleEvent(Event(String("Refresh"), new Payload(released)));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.message.toStdString(), "Unsupported eventRefresh");
    }
    EXPECT_TRUE(released);

    app->clearLog();
    app->resetProcessors();
    EXPECT_EQ(app->log, std::vector<std::string>{"reset"});
}

TEST_F(AudioApplicationTest, TheBaseListenerStoresThenApplies)
{
    app->baseListener = true;
    app->clearLog();
    // With the base listener on, one host change stores the value in the program, marks the
    // program as modified and then applies it.
    app->getHostParameter(1)->setValueNotifyingHost(0.9f);
    EXPECT_EQ(app->log, (std::vector<std::string>{"host 1", "apply 1"}));
    EXPECT_FLOAT_EQ(app->current().getParameterValue(1), 0.9f);
    EXPECT_TRUE(app->current().isModified());
}

TEST_F(AudioApplicationTest, ANonFiniteValueFromTheHostIsNeverStored)
{
    app->baseListener = true;
    // Gives the parameter a known finite value, so the checks can tell a rejected value from an
    // overwritten one.
    app->getHostParameter(1)->setValueNotifyingHost(0.4f);
    // Through the base listener and through one that only stores.
    for (bool base : {true, false})
    {
        // NaN and infinity each run with both listeners, four rounds in all. The host callback
        // still arrives, but the program and the stored value both stay at 0.4.
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            app->baseListener = base;
            app->clearLog();
            app->getHostParameter(1)->setValueNotifyingHost(bad);
            EXPECT_EQ(app->log, std::vector<std::string>{"host 1"}); // never applied
            EXPECT_FLOAT_EQ(app->current().getParameterValue(1), 0.4f);
            EXPECT_FLOAT_EQ(app->getStoredParameterValue(1), 0.4f);
        }
    }
}

TEST_F(AudioApplicationTest, KnowsTheMessageThreadFromAnyOther)
{
    EXPECT_TRUE(app->onMessageThread());
    // Starts as true so that false can only come from the thread. Joining before the read makes a
    // plain bool enough.
    bool elsewhere = true;
    std::thread([&] { elsewhere = app->onMessageThread(); }).join();
    EXPECT_FALSE(elsewhere);
    // A value stored on the message thread is in the program at once.
    app->getHostParameter(0)->setValueNotifyingHost(0.66f);
    EXPECT_FLOAT_EQ(app->current().getParameterValue(0), 0.66f);
}

TEST_F(AudioApplicationTest, ValuesFromAnotherThreadReachTheProgramOnTheMessageThread)
{
    app->applyCurrentProgram();
    std::thread audio([this] { app->getHostParameter(0)->setValueNotifyingHost(0.77f); });
    audio.join();
    // The other thread never wrote into the program.
    EXPECT_FLOAT_EQ(app->current().getParameterValue(0), 0.1f);
    // The stored value changes at once on the calling thread, while the program waits for the
    // message thread. Between the join and the message loop the two differ on purpose: 0.77
    // against 0.1.
    EXPECT_FLOAT_EQ(app->getStoredParameterValue(0), 0.77f);
    TestApplication::runMessageLoop();
    EXPECT_FLOAT_EQ(app->current().getParameterValue(0), 0.77f);
}

TEST_F(AudioApplicationTest, ValuesFromAnotherThreadStayWithTheProgramTheyWereMadeFor)
{
    app->applyCurrentProgram();
    std::thread audio([this] { app->getHostParameter(0)->setValueNotifyingHost(0.77f); });
    audio.join();
    // The switch happens while 0.77 is still waiting for the message thread. It must end up in
    // program 0, where it was made, and must not leak into program 1, which keeps its own 0.4.
    app->selectProgram(1, false);
    TestApplication::runMessageLoop();
    auto& bank = app->getProgramBankAggregator().getCurrentBank();
    EXPECT_FLOAT_EQ(bank.getProgram(0)->getParameterValue(0), 0.77f);
    EXPECT_FLOAT_EQ(bank.getProgram(1)->getParameterValue(0), 0.4f);
    EXPECT_FLOAT_EQ(app->getStoredParameterValue(0), 0.4f);
}
