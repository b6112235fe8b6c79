/*
 * Runs MidiBindingDispatcher against an owner that logs each request and a real MidiLearnHandler
 * that holds the bindings. A MIDI message given to dispatch is matched to its binding and becomes
 * a parameter value, a tap or a command on the owner. Commands and taps posted to the dispatcher
 * wait in a bounded queue until runJobs carries them out. Learning has its own order:
 * startLearning, then feedLearn with a message, then handlePendingLearnWork, which tells the
 * listener.
 */
#include "framework/juce_ext/MidiBindingDispatcher.h"

#include "core/JSON.h"
#include "framework/ProgramBank.h"
#include "support/TestApplication.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Pyrix;
using Pyrix::juce_ext::MidiBindingDispatcher;

namespace
{
std::string hundredths(float value)
{
    return std::to_string(static_cast<int>(std::lround(value * 100)));
}

// An owner that logs what the dispatcher asks of it. Commands and taps come
// back to the dispatcher's queue, as the application's do; three host
// parameters over the test prototype; a bank list with the test bank.
class RecordingOwner : public MidiBindingDispatcher::Owner
{
public:
    RecordingOwner()
    {
        // The order gives Gain index 0, Bass 1 and Level 2, as in the test prototype, since
        // bindings address parameters by index. All three start at 0.5.
        for (const char* name : {"Gain", "Bass", "Level"})
            parameters.push_back(std::make_unique<juce::AudioParameterFloat>(name, name, 0.0f, 1.0f, 0.5f));
        banks.putBank(PyrixTest::applicationBank("Factory", {PyrixTest::applicationProgram("A", 0.1f, 0.2f, 0.3f),
                                                             PyrixTest::applicationProgram("B", 0.4f, 0.5f, 0.6f),
                                                             PyrixTest::applicationProgram("C", 0.7f, 0.8f, 0.9f)}),
                      true);
    }

    void routeCommand(const MidiBinding& binding) override
    {
        log.push_back("command " + MidiBinding::commandName(binding.target).toStdString());
        // Posting only queues the command, so a test that never calls runJobs sees this log entry
        // and no change of program.
        if (dispatcher != nullptr)
            dispatcher->postCommand(binding);
    }
    // Logged only: the tests that need a queued tap call postTap themselves, with a time of their
    // choosing.
    void routeTap(const MidiBinding& binding) override { log.push_back("tap " + std::to_string(binding.target)); }
    void setParameterFromMidi(int index, float value) override
    {
        log.push_back("parameter " + std::to_string(index) + "=" + hundredths(value));
        // The value is really set because a bound program change compares against it to choose
        // between the two ends of its range.
        if (auto* parameter = getHostParameter(index))
            parameter->setValue(value);
    }
    juce::AudioProcessorParameter* getHostParameter(int index) const override
    {
        // The range test comes before the cast, since a negative index would turn into a huge
        // size_t. The owner keeps the parameter; callers get a plain pointer.
        return index >= 0 && index < static_cast<int>(parameters.size()) ? parameters[static_cast<size_t>(index)].get()
                                                                         : nullptr;
    }
    float getStoredParameterValue(int index) const noexcept override
    {
        auto* parameter = getHostParameter(index);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }
    ProgramBankAggregator& getProgramBanks() override { return banks; }
    Program* getCurrentProgram() override
    {
        // A negative bank index means that no bank is current, and then there is no program
        // either.
        return banks.getCurrentBankIndex() < 0 ? nullptr : banks.getCurrentBank().getCurrentProgram();
    }
    void discardPendingParameterValues() override
    {
        // Records the state of the program at the moment of the call, so the log proves that the
        // dispatcher reverted it before asking for the discard.
        const Program* program = getCurrentProgram();
        log.push_back("discard, leaving " + std::string(program != nullptr && !program->isModified()
                                                            ? "a reverted program"
                                                            : "a modified program"));
    }
    void selectProgram(int index, bool force) override
    {
        log.push_back("select " + std::to_string(index) + (force ? " forced" : ""));
        // Works on whichever bank is current now, so for a selection in another bank the
        // dispatcher must have switched banks before this call.
        banks.getCurrentBank().setCurrentProgramIndex(index);
    }

    // Null until the fixture's constructor sets it, because the dispatcher itself needs the owner
    // first.
    MidiBindingDispatcher* dispatcher = nullptr;
    std::vector<std::unique_ptr<juce::AudioParameterFloat>> parameters;
    ProgramBankAggregator banks{&PyrixTest::applicationDescriptor()};
    std::vector<std::string> log;
};

// Counts the binding changes it hears.
class CountingListener : public MidiBindingChangeListener
{
public:
    void programBindingsChanged(MidiLearnHandler*, const MidiBinding&, int) override { ++preset; }
    void globalBindingsChanged(MidiLearnHandler*, const MidiBinding&, int) override { ++global; }
    int preset = 0;
    int global = 0;
};

Variant parse(const std::string& json)
{
    Variant value;
    // A parse error fails the test and prints the text, but the function still returns the value
    // it has.
    EXPECT_TRUE(JSON::parseJsonText(String(json), value).ok) << json;
    return value;
}

class MidiBindingDispatcherTest : public ::testing::Test
{
protected:
    MidiBindingDispatcherTest()
    {
        owner.dispatcher = &dispatcher;
        folder = PyrixTest::makeTemporaryFolder("dispatcher");
        // The fixture keeps a plain pointer to the handler and never deletes it. Once another
        // handler is installed, this pointer must not be used again.
        handler = new MidiLearnHandler(PyrixTest::applicationPrototype(), String(folder + "/bindings.json"),
                                       PyrixTest::bindingsKey());
        dispatcher.setHandler(handler, &listener);
    }

    static juce::MidiMessage cc(int number, int value) { return juce::MidiMessage::controllerEvent(1, number, value); }
    static juce::MidiMessage pc(int number) { return juce::MidiMessage::programChange(1, number); }

    // Declared before the dispatcher, which holds a reference to it; members are destroyed in
    // reverse, so the owner also outlives the dispatcher.
    RecordingOwner owner;
    MidiBindingDispatcher dispatcher{owner};
    CountingListener listener;
    MidiLearnHandler* handler = nullptr;
    std::string folder;
};
}

TEST_F(MidiBindingDispatcherTest, EachBoundMessageTakesTheRoadOfItsBinding)
{
    // The key of each entry is the controller or program number and its value names the target.
    // Bass has its range reversed, 0.9 to 0.1, to show that the toggle works by the higher and
    // lower end, not by field order.
    ASSERT_TRUE(handler
                    ->readBindings(parse(R"({ "CC" : [
        { "7" : "Gain", "Min" : 0.2, "Max" : 0.6, "Data" : null, "Tap" : false },
        { "8" : "Level", "Min" : 0, "Max" : 1000, "Data" : null, "Tap" : true },
        { "9" : "Preset - Next", "Min" : 0, "Max" : 1, "Data" : null, "Tap" : false } ],
      "PC" : [
        { "3" : "Bass", "Min" : 0.9, "Max" : 0.1, "Data" : null, "Tap" : false } ] })"),
                                   false)
                    .ok);
    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        std::vector<std::string> expected;
    };
    // The order matters: the two program changes build on each other's value of Bass. For
    // controller 7, value 127 gives 0.2 + 1 * 0.4 = 0.6 and value 0 gives 0.2.
    const std::vector<Case> cases = {
        {"control change over the range", cc(7, 127), {"parameter 0=60"}},
        {"control change at the bottom", cc(7, 0), {"parameter 0=20"}},
        {"tap", cc(8, 64), {"tap 2"}},
        {"command", cc(9, 127), {"command Preset - Next"}},
        {"unbound controller", cc(10, 127), {}},
        // Bass stands at 0.5: below the top of the range, so to the top...
        {"program change to the top", pc(3), {"parameter 1=90"}},
        // ...and from the top back to the bottom.
        {"program change back", pc(3), {"parameter 1=10"}},
        {"unbound program", pc(4), {}},
        {"neither", juce::MidiMessage::noteOn(1, 60, 1.0f), {}},
    };
    for (const auto& c : cases)
    {
        owner.log.clear();
        dispatcher.dispatch(c.message);
        EXPECT_EQ(owner.log, c.expected) << c.name;
    }
}

TEST_F(MidiBindingDispatcherTest, ACommandRunsOnlyWhenTheJobsRunAndLeavesTheProgramReverted)
{
    Program& left = *owner.getCurrentProgram();
    // Moves Gain away from its stored 0.1, so that the revert has something to undo.
    left.setValue(0, 0.99f);
    ASSERT_TRUE(left.isModified());

    MidiBinding next(MidiBinding::globalScope, MidiBinding::presetNext, MidiBinding::controlChange, 1, 0.0f, 1.0f,
                     Variant(), false);
    dispatcher.postCommand(next);
    EXPECT_TRUE(owner.log.empty());
    dispatcher.runJobs();
    // The order is the point: the program is reverted first, then pending values are discarded,
    // and only then is the next program, from 0 to 1, selected.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"discard, leaving a reverted program", "select 1"}));
    EXPECT_FLOAT_EQ(left.getParameterValue(0), 0.1f);

    // A user selection by name switches bank and program, forced.
    owner.log.clear();
    // Added without becoming current, so the command has to switch banks itself. The binding's
    // names "Default" and "default" match neither this bank nor its program, yet they must lead to
    // its program 0.
    owner.banks.putBank(PyrixTest::applicationBank("User Presets 1",
                                                   {PyrixTest::applicationProgram("User Preset 1", 0.5f, 0.5f, 0.5f)}),
                        false);
    MidiBinding user(MidiBinding::globalScope, MidiBinding::presetUserSelected, MidiBinding::controlChange, 2, 0.0f,
                     1.0f, parse(R"({ "Bank" : "Default", "Preset" : "default" })"), false);
    dispatcher.postCommand(user);
    dispatcher.runJobs();
    EXPECT_EQ(owner.banks.getCurrentBank().getName().toStdString(), "User Presets 1");
    EXPECT_EQ(owner.log, (std::vector<std::string>{"discard, leaving a reverted program", "select 0 forced"}));

    // Nothing is left to run.
    owner.log.clear();
    dispatcher.runJobs();
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(MidiBindingDispatcherTest, ATapSetsItsParameterFromTheIntervalWhenTheJobsRun)
{
    const MidiBinding tap(MidiBinding::globalScope, 2, MidiBinding::controlChange, 30, 0.0f, 1000.0f, Variant(), true);
    // Far from any other test's taps: the detector is shared by all.
    const std::int64_t start = juce::Time::currentTimeMillis() - 1'200'000;
    // Three taps at 0, 250 and 500 ms give an interval of 250 ms. Over the binding's range of 0 to
    // 1000 that is 250 / 1000 = 0.25, while the parameter stays at 0.5 until runJobs.
    for (int i = 0; i < 3; ++i)
        dispatcher.postTap(tap, start + 250 * i);
    EXPECT_FLOAT_EQ(owner.getHostParameter(2)->getValue(), 0.5f);
    dispatcher.runJobs();
    EXPECT_NEAR(owner.getHostParameter(2)->getValue(), 0.25f, 1e-6);
}

TEST_F(MidiBindingDispatcherTest, LearningGoesThroughTheHandlerAndTheProgramKeepsItsPresetBindings)
{
    // Scopes other than preset and global are not learned.
    MidiLearnRequest request;
    request.scope = 2;
    request.target.target = 1;
    dispatcher.startLearning(request);
    EXPECT_FALSE(handler->isLearning());

    request.scope = MidiBinding::presetScope;
    dispatcher.startLearning(request);
    ASSERT_TRUE(handler->isLearning());
    // A note is no bindable message, so learning goes on and nothing becomes pending.
    dispatcher.feedLearn(juce::MidiMessage::noteOn(1, 60, 1.0f), true);
    EXPECT_FALSE(handler->hasPendingWork());
    dispatcher.feedLearn(cc(21, 100), true);
    EXPECT_TRUE(handler->hasPendingWork());
    // Feeding the controller only notes the work; the listener hears of the new binding when the
    // pending work is handled.
    EXPECT_EQ(listener.preset, 0);
    dispatcher.handlePendingLearnWork();
    EXPECT_EQ(listener.preset, 1);
    EXPECT_TRUE(handler->hasControlChangeBindings(21));

    // The preset bindings go into the current program and come back from it.
    Program& program = *owner.getCurrentProgram();
    // Without a handler the call leaves the program's metadata as it was, here the null set by the
    // prototype.
    dispatcher.storeProgramBindings(nullptr);
    EXPECT_TRUE(program.getMetadata(PyrixTest::bindingsKey()).isNull());
    dispatcher.storeProgramBindings(handler);
    EXPECT_TRUE(program.getMetadata(PyrixTest::bindingsKey()).isObject());
    // Cleared so that the binding found after loading can only have come from the program's
    // metadata.
    handler->clearProgramBindings();
    ASSERT_FALSE(handler->hasControlChangeBindings(21));
    dispatcher.loadProgramBindings();
    EXPECT_TRUE(handler->hasControlChangeBindings(21));
    // Null metadata means a program without bindings: loading it must remove those of the program
    // before, not keep them.
    program.setMetadata(PyrixTest::bindingsKey(), Variant());
    dispatcher.loadProgramBindings();
    EXPECT_FALSE(handler->hasControlChangeBindings(21));

    // A new handler replaces the old one; null changes nothing.
    auto* second = new MidiLearnHandler(PyrixTest::applicationPrototype(), String(folder + "/second.json"),
                                        PyrixTest::bindingsKey());
    dispatcher.setHandler(second, &listener);
    EXPECT_EQ(dispatcher.getHandler(), second);
    dispatcher.setHandler(nullptr, &listener);
    EXPECT_EQ(dispatcher.getHandler(), second);
    dispatcher.startLearning(MidiBinding::globalScope, 0, 0.0f, 1.0f, Variant(), false, nullptr);
    EXPECT_TRUE(second->isLearning());
    dispatcher.stopLearning();
    EXPECT_FALSE(second->isLearning());
}

TEST_F(MidiBindingDispatcherTest, AFullQueueDropsTheNewJobAndCountsIt)
{
    const MidiBinding tap(MidiBinding::globalScope, 2, MidiBinding::controlChange, 30, 0.0f, 1000.0f, Variant(), true);
    // Fills the queue to its last place, and the count of 0 below shows that the whole capacity
    // can be used.
    for (int i = 0; i < MidiBindingDispatcher::jobCapacity; ++i)
        dispatcher.postTap(tap, 0);
    EXPECT_EQ(dispatcher.getNumDroppedJobs(), 0u);
    dispatcher.postCommand(MidiBinding(MidiBinding::globalScope, MidiBinding::presetNext, MidiBinding::controlChange, 1,
                                       0.0f, 1.0f, Variant(), false));
    EXPECT_EQ(dispatcher.getNumDroppedJobs(), 1u);
    dispatcher.runJobs();
    // The dropped command never ran.
    EXPECT_EQ(owner.banks.getCurrentBank().getCurrentProgramIndex(), 0);
}
