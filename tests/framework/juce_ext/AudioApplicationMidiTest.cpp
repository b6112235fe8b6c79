/*
 * Feeds MIDI messages, commands, taps, learn requests and play heads to a TestApplication and
 * checks the host parameters, programs and call log that result. Many cases have two phases:
 * runBlock processes messages on a second thread, where bound parameter values take effect at
 * once, and runMessageLoop then runs what was left for the message thread, such as preset
 * commands, taps and listener calls. Checks between the two phases pin down which side does the
 * work, so their order matters. Bindings must reach the handler before the block that uses them.
 */
#include "support/TestApplication.h"

#include "core/File.h"
#include "core/JSON.h"
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
// A syntax error is reported together with the text, but EXPECT_TRUE does not stop the test, so
// the caller goes on with whatever the Variant then holds.
Variant parse(const std::string& json)
{
    Variant value;
    EXPECT_TRUE(JSON::parseJsonText(String(json), value).ok) << json;
    return value;
}

// Builds one binding as JSON text; the first key is the controller or program number and its value
// the target's name. element(7, "Gain", 0.2f, 0.8f) contains "Min" : 0.200000, because
// std::to_string writes six decimals. data is pasted in as raw JSON, so a text value would have to
// bring its own quotes.
std::string element(int number, const char* target, float minimum, float maximum, bool tap = false,
                    const char* data = "null")
{
    return "{ \"" + std::to_string(number) + "\" : \"" + target + "\", \"Min\" : " + std::to_string(minimum) +
           ", \"Max\" : " + std::to_string(maximum) + ", \"Data\" : " + data +
           ", \"Tap\" : " + (tap ? "true" : "false") + " }";
}

// The tests pass this binding straight to triggerMidiCommand, so no incoming message has to match
// its controller number 1. Only target and data tell one command from another.
MidiBinding command(int target, const Variant& data = Variant())
{
    return MidiBinding(MidiBinding::globalScope, target, MidiBinding::controlChange, 1, 0.0f, 1.0f, data, false);
}

// GoogleTest builds a new fixture object for each test, so an application, its handler and its
// bindings are not carried over from one test to the next. The constructor body can use app
// because the member initialisers have run by then.
class AudioApplicationMidiTest : public ::testing::Test
{
protected:
    AudioApplicationMidiTest()
    {
        folder = PyrixTest::makeTemporaryFolder("midi");
        // Installing the handler must not create the file: the test of a global learn starts by
        // checking that it does not exist.
        handler = app->installHandler(folder + "/bindings.json");
        app->applyCurrentProgram();
        prepare(2, 2);
    }

    // Each count becomes one bus with that many channels, so prepare(1, 2) is mono in and stereo
    // out. A failed ASSERT_TRUE returns from this function alone: prepareToPlay is skipped, but
    // the calling test goes on.
    void prepare(int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(inputs));
        layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(outputs));
        ASSERT_TRUE(app->setBusesLayout(layout));
        app->prepareToPlay(44100.0, 64);
    }

    // One block with the messages, on a thread of its own as a host's audio
    // thread would run it.
    void runBlock(const std::vector<juce::MidiMessage>& messages)
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        // Each message gets the next sample offset, 0, 1, 2 and so on, which keeps the list order
        // within the block. The block has 64 samples, so a list of more than 64 messages would run
        // past its end.
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent(message, position++);
        // The join keeps the buffers alive for as long as the thread uses them by reference. It
        // also means that the block is over when runBlock returns, so a test can read the results
        // without racing it.
        std::thread audio([&] { app->processBlock(buffer, midi); });
        audio.join();
    }

    // Joins the lists into one object and writes the comma only when both are present: an empty cc
    // with one pc element gives { "PC" : [ ... ] }.
    void globalBindings(const std::string& cc, const std::string& pc = "")
    {
        std::string json = "{ ";
        if (!cc.empty())
            json += "\"CC\" : [ " + cc + " ]";
        if (!pc.empty())
            json += std::string(cc.empty() ? "" : ", ") + "\"PC\" : [ " + pc + " ]";
        json += " }";
        ASSERT_TRUE(handler->readBindings(parse(json), false).ok) << json;
    }

    // Passing true to putBank makes the new bank the current one, which the next line counts on.
    // The index is set before applyCurrentProgram so that the parameters take the values of the
    // chosen program.
    void useBank(const std::vector<Program>& programs, int current)
    {
        auto& banks = app->getProgramBankAggregator();
        banks.putBank(PyrixTest::applicationBank("Commands", programs), true);
        banks.getCurrentBank().setCurrentProgramIndex(current);
        app->applyCurrentProgram();
    }

    // Both helpers send on MIDI channel 1. JUCE counts channels from 1 to 16, while controller and
    // program numbers start at 0.
    static juce::MidiMessage cc(int number, int value) { return juce::MidiMessage::controllerEvent(1, number, value); }
    static juce::MidiMessage pc(int number) { return juce::MidiMessage::programChange(1, number); }

    // Declared before app so that it is constructed first and destroyed last: the application
    // needs a message manager for its whole life.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
    // Comes from app->installHandler, so treat it as gone once app has been reset.
    MidiLearnHandler* handler = nullptr;
    std::string folder;
};

// PresetStepping relies on the default gain of 0.3: it is the value that must come back when an
// unsaved change is dropped.
Program named(const char* name, float gain = 0.3f)
{
    return PyrixTest::applicationProgram(name, gain, 0.5f, 0.5f);
}

// A play head whose answer the test sets directly. An empty position stands for a host that has
// nothing to report at the moment.
class RecordedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};
}

// The log is emptied first because the fixture's constructor has already prepared the application
// once. After that the rate has to arrive before the block size.
TEST_F(AudioApplicationMidiTest, PrepareAndReleaseReachTheHooks)
{
    app->clearLog();
    app->prepareToPlay(48000.0, 256);
    app->releaseResources();
    EXPECT_EQ(app->log, (std::vector<std::string>{"rate 48000", "block size 256", "release"}));
}

// With two inputs both channels carry input and must be left as they are. With one input, channel
// 1 has no input behind it and has to be silent by the time the block starts.
TEST_F(AudioApplicationMidiTest, OutputsBeyondTheInputsAreClearedBeforeTheProduct)
{
    struct Case
    {
        int inputs;
        std::vector<bool> cleared;
    };
    for (const Case& c : {Case{2, {false, false}}, Case{1, {false, true}}})
    {
        prepare(c.inputs, 2);
        juce::AudioBuffer<float> buffer(2, 64);
        // Filling with 1.0 makes a channel that was not cleared stand out; with zeros it would
        // look cleared either way.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 1.0f, 64);
        juce::MidiBuffer midi;
        app->blockStartedCleared.clear();
        app->processBlock(buffer, midi);
        EXPECT_EQ(app->blockStartedCleared, c.cleared) << c.inputs << " inputs";
        EXPECT_TRUE(app->denormalsDisabledInBlock);
    }
    // The blocks above ran on this very thread, not through runBlock, so this reads the
    // floating-point mode that processBlock had changed and checks that it was put back.
    EXPECT_FALSE(juce::FloatVectorOperations::areDenormalsDisabled());
}

TEST_F(AudioApplicationMidiTest, ControlChangesScaleIntoTheBindingRange)
{
    // Bass has its Min above its Max, which turns the controller round: a higher value gives a
    // lower result.
    globalBindings(element(7, "Gain", 0.2f, 0.8f) + ", " + element(8, "Bass", 1.0f, 0.0f));
    struct Case
    {
        int controller;
        int value;
        int parameter;
        float expected;
    };
    // A value v gives Min + (Max - Min) * v / 127. Controller 7 at 64 gives 0.2 + 0.6 * 64 / 127,
    // about 0.502; controller 8 at 32 gives 1 - 32 / 127, about 0.748.
    const Case cases[] = {
        {7, 0, 0, 0.2f}, {7, 127, 0, 0.8f}, {7, 64, 0, 0.2f + 0.6f * 64.0f / 127.0f},
        {8, 0, 1, 1.0f}, {8, 127, 1, 0.0f}, {8, 32, 1, 1.0f - 32.0f / 127.0f},
    };
    for (const auto& c : cases)
    {
        runBlock({cc(c.controller, c.value)});
        // The host value and the stored value are due as soon as the block has ended. The current
        // program's own copy is checked only after the message loop has run.
        EXPECT_NEAR(app->hostValue(c.parameter), c.expected, 1e-6) << c.controller << " " << c.value;
        EXPECT_NEAR(app->getStoredParameterValue(c.parameter), c.expected, 1e-6);
        TestApplication::runMessageLoop();
        EXPECT_NEAR(app->current().getParameterValue(c.parameter), c.expected, 1e-6);
    }
    // Nothing bound on 9, and bound changes record no undo actions.
    runBlock({cc(9, 127)});
    EXPECT_NEAR(app->hostValue(2), 0.3f, 1e-6);
    EXPECT_EQ(app->getUndoRedoHandler().getNumActions(), 0);
}

namespace
{
// A listener of one host parameter, as an editor or a host's wrapper is:
// records what it hears and on which thread.
class RecordingParameterListener : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int index, float value) override
    {
        // The thread has to be noted during the call, as it cannot be told afterwards. The vector
        // has no lock, so read it only when no other thread can be calling, as after runBlock has
        // joined its thread.
        heard.push_back({index, value, juce::MessageManager::getInstance()->isThisTheMessageThread()});
    }
    void parameterGestureChanged(int, bool) override {}

    struct Heard
    {
        int index;
        float value;
        bool onMessageThread;
    };
    std::vector<Heard> heard;
};
}

TEST_F(AudioApplicationMidiTest, BoundValuesAreHeardAtOnceAndReachOtherListenersOnTheMessageThread)
{
    // A controller and a program change, each bound to a parameter.
    globalBindings(element(7, "Gain", 0.0f, 1.0f), element(3, "Level", 0.0f, 1.0f));
    app->baseListener = true;
    RecordingParameterListener gain;
    RecordingParameterListener level;
    app->getHostParameter(0)->addListener(&gain);
    app->getHostParameter(2)->addListener(&level);
    app->clearLog();

    // The latest of several values in one block is what the listeners hear;
    // the program change toggles Level (0.3 in Clean) to the top of its range.
    runBlock({cc(7, 10), cc(7, 127), pc(3)});
    // The processing and the host parameters have the values at once...
    EXPECT_EQ(app->log, (std::vector<std::string>{"host 0", "apply 0", "host 0", "apply 0", "host 2", "apply 2"}));
    // Both values of controller 7 went through, as the two pairs for parameter 0 in the log show.
    // The last one stays: 127 / 127 is 1.0.
    EXPECT_NEAR(app->hostValue(0), 1.0f, 1e-6);
    EXPECT_NEAR(app->hostValue(2), 1.0f, 1e-6);
    // ...and a state saved now holds them.
    juce::MemoryBlock state;
    // Taken before the message loop has run, so the state has to include values that the message
    // thread has not dealt with yet.
    app->getStateInformation(state);
    {
        TestApplication restored;
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_NEAR(restored.hostValue(0), 1.0f, 1e-6);
        EXPECT_NEAR(restored.hostValue(2), 1.0f, 1e-6);
    }
    // The other listeners hear nothing on the audio thread.
    EXPECT_TRUE(gain.heard.empty());
    EXPECT_TRUE(level.heard.empty());

    TestApplication::runMessageLoop();
    // Two messages, one call: what waits for the message thread is the latest value of the
    // parameter, not a queue of its changes.
    ASSERT_EQ(gain.heard.size(), 1u);
    EXPECT_NEAR(gain.heard[0].value, 1.0f, 1e-6);
    EXPECT_TRUE(gain.heard[0].onMessageThread);
    ASSERT_EQ(level.heard.size(), 1u);
    EXPECT_NEAR(level.heard[0].value, 1.0f, 1e-6);
    EXPECT_TRUE(level.heard[0].onMessageThread);
    // The application's own listener is not run a second time for them.
    EXPECT_EQ(app->log.size(), 6u);
    EXPECT_NEAR(app->current().getParameterValue(0), 1.0f, 1e-6);
    EXPECT_NEAR(app->current().getParameterValue(2), 1.0f, 1e-6);

    // Nothing more is sent later, and changes from the message thread still
    // reach every listener at once.
    TestApplication::runMessageLoop();
    EXPECT_EQ(gain.heard.size(), 1u);
    // The test's own thread is the message thread, so this value is heard before the call returns,
    // with no message loop in between.
    app->getHostParameter(0)->setValueNotifyingHost(0.25f);
    ASSERT_EQ(gain.heard.size(), 2u);
    EXPECT_NEAR(gain.heard[1].value, 0.25f, 1e-6);
    EXPECT_EQ(app->log.back(), "apply 0");
    // The listeners are locals and the application outlives them, so they must be removed before
    // the test ends or the parameters would keep dangling pointers.
    app->getHostParameter(0)->removeListener(&gain);
    app->getHostParameter(2)->removeListener(&level);
}

TEST_F(AudioApplicationMidiTest, AProgramAppliedBeforeTheMessageThreadRanIsWhatListenersHearLast)
{
    globalBindings(element(7, "Gain", 0.0f, 1.0f));
    RecordingParameterListener gain;
    app->getHostParameter(0)->addListener(&gain);
    runBlock({cc(7, 127)});
    app->selectProgram(1, true); // "Crunch", gain 0.4
    ASSERT_FALSE(gain.heard.empty());
    // Selecting the program delivers the waiting 1.0 first and the program's 0.4 after it. The
    // other way round, a listener would be left showing 1.0 while the parameter stands at 0.4.
    EXPECT_NEAR(gain.heard.front().value, 1.0f, 1e-6);
    EXPECT_NEAR(gain.heard.back().value, 0.4f, 1e-6);
    const size_t heard = gain.heard.size();
    // Whatever the block left for the message thread runs here and must not send the old 1.0
    // again.
    TestApplication::runMessageLoop();
    EXPECT_EQ(gain.heard.size(), heard);
    EXPECT_NEAR(app->hostValue(0), 0.4f, 1e-6);
    app->getHostParameter(0)->removeListener(&gain);
}

TEST_F(AudioApplicationMidiTest, PresetBindingsHideGlobalOnes)
{
    globalBindings(element(7, "Gain", 0.0f, 1.0f));
    // Both scopes bind controller 7, but to different parameters. Gain staying at 0.1 shows that
    // the preset binding replaces the global one for that controller and does not run beside it.
    ASSERT_TRUE(handler->loadProgramBindings(parse("{ \"CC\" : [ " + element(7, "Bass", 0.0f, 1.0f) + " ] }")).ok);
    runBlock({cc(7, 127)});
    EXPECT_NEAR(app->hostValue(0), 0.1f, 1e-6);
    EXPECT_NEAR(app->hostValue(1), 1.0f, 1e-6);
}

TEST_F(AudioApplicationMidiTest, ProgramChangesToggleBetweenTheEndsOfTheRange)
{
    globalBindings("", element(3, "Level", 0.0f, 1.0f) + ", " + element(4, "Bass", 0.9f, 0.1f));
    struct Case
    {
        int program;
        int parameter;
        float start;
        std::vector<float> after;
    };
    // A value at one end goes to the other. From in between, both rows go to the higher number:
    // 0.5 in the range 0 to 1 goes to 1.0, and 0.2 in the reversed range goes to 0.9, which is its
    // Min.
    const Case cases[] = {
        {3, 2, 1.0f, {0.0f, 1.0f, 0.0f}},
        {3, 2, 0.5f, {1.0f, 0.0f}},
        {4, 1, 0.9f, {0.1f, 0.9f}},
        {4, 1, 0.2f, {0.9f, 0.1f}},
    };
    for (const auto& c : cases)
    {
        // Each row sets its own start, because the row before it leaves its last value behind.
        app->getHostParameter(c.parameter)->setValueNotifyingHost(c.start);
        for (float expected : c.after)
        {
            // No message loop runs between these blocks, so each program change has to start from
            // the value that the previous block set.
            runBlock({pc(c.program)});
            EXPECT_NEAR(app->hostValue(c.parameter), expected, 1e-6) << c.program << " from " << c.start;
        }
        TestApplication::runMessageLoop();
        EXPECT_NEAR(app->current().getParameterValue(c.parameter), c.after.back(), 1e-6);
    }
}

TEST_F(AudioApplicationMidiTest, AProgramChangeBoundToAParameterAndACommandDoesBothInSetOrder)
{
    // Two elements share program number 5, and both must act on a single message. Level starts at
    // 1.0 below so that the toggle shows as a move to 0.0.
    globalBindings("", element(5, "Level", 0.0f, 1.0f) + ", " + element(5, "Preset - Next", 0.0f, 1.0f));
    app->getHostParameter(2)->setValueNotifyingHost(1.0f);
    runBlock({pc(5)});
    EXPECT_NEAR(app->hostValue(2), 0.0f, 1e-6);
    // The command runs on the message thread.
    EXPECT_EQ(app->current().getName().toStdString(), "Clean");
    TestApplication::runMessageLoop();
    EXPECT_EQ(app->current().getName().toStdString(), "Crunch");
    // The toggled value stayed with the program it was made for; the command
    // dropped it as an unsaved change of the program it left.
    EXPECT_FLOAT_EQ(app->getProgramBankAggregator().getCurrentBank().getProgram(0)->getParameterValue(2), 0.3f);
}

TEST_F(AudioApplicationMidiTest, PresetStepping)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> programs;
        int current;
        int command;
        int expected;
    };
    // Stepping passes over programs named Default, whatever the letter case, and wraps at both
    // ends. In the first row index 1 is a Default, so next goes from 0 on to 2; in the fourth,
    // previous wraps from 0 to 2, a default, and goes on down to 1. With no other program to
    // reach, the index stays.
    const Case cases[] = {
        {"next skips Default", {"A", "Default", "B"}, 0, MidiBinding::presetNext, 2},
        {"next wraps", {"A", "B", "C"}, 2, MidiBinding::presetNext, 0},
        {"previous wraps", {"A", "B", "C"}, 0, MidiBinding::presetPrevious, 2},
        {"previous skips Default", {"A", "B", "default"}, 0, MidiBinding::presetPrevious, 1},
        {"next around to itself", {"A", "Default"}, 0, MidiBinding::presetNext, 0},
        {"all Default", {"Default", "DEFAULT"}, 1, MidiBinding::presetNext, 1},
        {"one program", {"A"}, 0, MidiBinding::presetPrevious, 0},
        {"from a Default program", {"Default", "B"}, 0, MidiBinding::presetNext, 1},
    };
    for (const auto& c : cases)
    {
        std::vector<Program> programs;
        // The programs go in under distinct names, slot 0, slot 1 and so on, and get their real
        // names below. The row "all Default" would otherwise hand the bank two names that differ
        // only in case.
        for (size_t i = 0; i < c.programs.size(); ++i)
            programs.push_back(named(("slot " + std::to_string(i)).c_str()));
        useBank(programs, c.current);
        // Renamed in place: a bank may hold several programs named alike.
        auto& commandBank = app->getProgramBankAggregator().getCurrentBank();
        for (size_t i = 0; i < c.programs.size(); ++i)
            commandBank.getProgram(static_cast<int>(i))->setName(String(c.programs[i]));
        // The expected indexes hold only if the bank kept one entry for each name in the row.
        ASSERT_EQ(commandBank.getNumPrograms(), static_cast<int>(c.programs.size())) << c.name;
        // An unsaved change of the current program.
        app->getHostParameter(0)->setValueNotifyingHost(0.99f);
        app->clearLog();

        app->triggerMidiCommand(command(c.command));
        EXPECT_TRUE(app->log.empty()) << c.name; // posted, not run
        TestApplication::runMessageLoop();

        auto& bank = app->getProgramBankAggregator().getCurrentBank();
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.expected) << c.name;
        Program* left = bank.getProgram(c.current);
        if (c.expected == c.current)
        {
            // Staying put keeps the unsaved change, heard and stored alike.
            EXPECT_TRUE(app->log.empty()) << c.name;
            EXPECT_FLOAT_EQ(left->getParameterValue(0), 0.99f) << c.name;
            EXPECT_NEAR(app->hostValue(0), 0.99f, 1e-6) << c.name;
        }
        else
        {
            EXPECT_FLOAT_EQ(left->getParameterValue(0), 0.3f) << c.name; // reverted
            EXPECT_NEAR(app->hostValue(0), 0.3f, 1e-6) << c.name;
            EXPECT_FALSE(app->log.empty()) << c.name;
            EXPECT_EQ(app->log.back(), "selected") << c.name;
        }
    }
}

TEST_F(AudioApplicationMidiTest, UserSelectedPreset)
{
    auto& banks = app->getProgramBankAggregator();
    // Passing false adds the bank without making it current, so the first row starts in Factory.
    banks.putBank(PyrixTest::applicationBank("User Presets 1", {named("Warm", 0.2f), named("User Preset 1", 0.6f)}),
                  false);
    struct Case
    {
        const char* name;
        const char* data;
        const char* bank;
        const char* program;
    };
    // The rows build on one another. The first four must leave Factory and Clean alone, the fifth
    // moves to the user bank, and the last has to get back to Factory. Bank and preset names match
    // without regard to letter case, and "default" for both leads to the user bank and its user
    // preset.
    const Case cases[] = {
        {"not an object", "[ \"x\" ]", "Factory", "Clean"},
        {"no preset text", "{ \"Bank\" : \"Factory\", \"Preset\" : 3 }", "Factory", "Clean"},
        {"unknown bank", "{ \"Bank\" : \"Nowhere\", \"Preset\" : \"Lead\" }", "Factory", "Clean"},
        {"unknown program", "{ \"Bank\" : \"Factory\", \"Preset\" : \"Nothing\" }", "Factory", "Clean"},
        {"default names", "{ \"Bank\" : \"default\", \"Preset\" : \"default\" }", "User Presets 1", "User Preset 1"},
        {"by name", "{ \"Bank\" : \"factory\", \"Preset\" : \"lead\" }", "Factory", "Lead"},
    };
    for (const auto& c : cases)
    {
        app->triggerMidiCommand(command(MidiBinding::presetUserSelected, parse(c.data)));
        TestApplication::runMessageLoop();
        EXPECT_EQ(banks.getCurrentBank().getName().toStdString(), c.bank) << c.name;
        EXPECT_EQ(app->current().getName().toStdString(), c.program) << c.name;
        // Shows that the program was also applied: selecting it without applying would leave the
        // old gain in the host parameter.
        EXPECT_NEAR(app->hostValue(0), app->current().getParameterValue(0), 1e-6) << c.name;
    }
}

TEST_F(AudioApplicationMidiTest, TapsSetTheTargetFromTheAverageInterval)
{
    const MidiBinding tap(MidiBinding::globalScope, 2, MidiBinding::controlChange, 30, 0.0f, 1000.0f, Variant(), true);
    // Well before now, so that later wall-clock taps start a new sequence.
    const std::int64_t start = juce::Time::currentTimeMillis() - 600'000;
    // Taps at 0, 500 and 1000 ms are 500 ms apart on average, which in the binding's range of 0 to
    // 1000 is 0.5.
    for (int i = 0; i < 3; ++i)
        app->postTapAt(tap, start + 500 * i);
    TestApplication::runMessageLoop();
    EXPECT_NEAR(app->hostValue(2), 0.5f, 1e-6);

    app->getHostParameter(2)->setValueNotifyingHost(0.25f);
    // The last tap was at start + 1000, so this one comes 4000 ms later. So long a gap must not
    // count as an interval, and the 0.25 set by hand stays.
    app->postTapAt(tap, start + 1000 + 4000);
    TestApplication::runMessageLoop();
    EXPECT_NEAR(app->hostValue(2), 0.25f, 1e-6);
}

TEST_F(AudioApplicationMidiTest, TapBindingsPostATapForEveryControlValue)
{
    globalBindings(element(30, "Level", 0.0f, 1000.0f, true));
    app->getHostParameter(2)->setValueNotifyingHost(0.7f);
    // The controller value plays no part for a tap binding: 0 counts as a tap just as 127 and 5
    // do.
    runBlock({cc(30, 0), cc(30, 127), cc(30, 5)});
    EXPECT_NEAR(app->hostValue(2), 0.7f, 1e-6); // nothing on the audio thread
    TestApplication::runMessageLoop();
    // Three taps within a few milliseconds: a short interval, near 0.
    EXPECT_LT(app->hostValue(2), 0.05f);
}

TEST_F(AudioApplicationMidiTest, LearningTakesTheFirstControlOrProgramChangeAndIgnoresNotes)
{
    app->startMidiLearn(MidiBinding::presetScope, 1, 0.0f, 1.0f, Variant(), false, nullptr);
    ASSERT_TRUE(handler->isLearning());
    // The note comes first and must not end the learning. Controller 21 ends it within this block,
    // so controller 22 finds nothing left to learn and no binding of its own.
    runBlock({juce::MidiMessage::noteOn(1, 60, 0.8f), cc(21, 100), cc(22, 50)});

    EXPECT_FALSE(handler->isLearning());
    EXPECT_NEAR(app->hostValue(1), 0.2f, 1e-6); // the learned message is not dispatched
    TestApplication::runMessageLoop();

    // The third argument is the target, 1 as in startMidiLearn, and the fourth is the number that
    // was learned.
    const MidiBinding* learned = handler->findBinding(MidiBinding::presetScope, MidiBinding::controlChange, 1, 21);
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(handler->findBinding(MidiBinding::presetScope, MidiBinding::controlChange, 1, 22), nullptr);
    // 60 is the number of the note above, which must not have turned up as a controller binding.
    EXPECT_FALSE(handler->hasControlChangeBindings(60));
    // The preset binding travels in the current program.
    EXPECT_TRUE(app->current().getMetadata(PyrixTest::bindingsKey()).isObject());

    // Bound now: the next message moves the parameter.
    runBlock({cc(21, 127)});
    EXPECT_NEAR(app->hostValue(1), 1.0f, 1e-6);
}

TEST_F(AudioApplicationMidiTest, AGlobalLearnSavesTheBindingsFileOnTheMessageThread)
{
    const File file(String(folder + "/bindings.json"));
    // A file that was already there would make the checks below meaningless, so the test stops
    // here.
    ASSERT_FALSE(file.isExistingFile());
    MidiLearnRequest request;
    // Scope 1 of a request ends up as a global binding, as the last check shows.
    request.scope = 1;
    request.target.target = 0;
    app->midiLearnRequested(request);
    ASSERT_TRUE(handler->isLearning());
    runBlock({pc(9)});
    EXPECT_FALSE(file.isExistingFile()); // not written by the audio thread
    TestApplication::runMessageLoop();
    EXPECT_TRUE(file.isExistingFile());
    EXPECT_NE(handler->findBinding(MidiBinding::globalScope, MidiBinding::programChange, 0, 9), nullptr);
}

TEST_F(AudioApplicationMidiTest, LearnRequestsOfOtherScopesAndMissingHandlersDoNothing)
{
    MidiLearnRequest request;
    request.scope = 2;
    app->midiLearnRequested(request);
    EXPECT_FALSE(handler->isLearning());

    // This application has had no handler installed. Each call below has to return without one,
    // and Gain must stay at 0.1.
    TestApplication bare;
    bare.midiLearnRequested(request);
    bare.startMidiLearn(0, 1, 0.0f, 1.0f, Variant(), false, nullptr);
    bare.feedMidiLearn(cc(1, 1), true);
    bare.handleMidiMessage(cc(1, 1));
    bare.stopMidiLearn();
    TestApplication::runMessageLoop();
    EXPECT_NEAR(bare.hostValue(0), 0.1f, 1e-6);

    app->startMidiLearn(0, 1, 0.0f, 1.0f, Variant(), false, nullptr);
    app->stopMidiLearn();
    EXPECT_FALSE(handler->isLearning());
}

TEST_F(AudioApplicationMidiTest, JobsPostedForADeletedApplicationDoNothing)
{
    app->triggerMidiCommand(command(MidiBinding::presetNext));
    app->postTapAt(MidiBinding(1, 2, 0, 30, 0.0f, 1000.0f, Variant(), true), 5'000'000'000'000);
    runBlock({}); // nothing pending from the block itself
    // Sets the parameter away from the message thread, so that any work this leaves for the
    // message thread is still waiting when the application goes.
    std::thread audio([this] { app->getHostParameter(0)->setValueNotifyingHost(0.5f); });
    audio.join();
    // Only the application goes; juceInitialiser is still alive, so the message loop can run the
    // jobs that were posted before.
    app.reset();
    TestApplication::runMessageLoop(); // must neither crash nor touch freed memory
    SUCCEED();
}

TEST_F(AudioApplicationMidiTest, PlayPosition)
{
    // Nothing read yet: every field zero.
    EXPECT_EQ(app->getPlayPosition().bpm, 0.0);
    EXPECT_EQ(app->getPlayPosition().timeSigNumerator, 0);
    EXPECT_EQ(app->getPlayPosition().timeSigDenominator, 0);

    app->setPlayHead(&Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance());
    const auto& standalone = app->getPlayPosition();
    EXPECT_EQ(standalone.bpm, 120.0);
    EXPECT_EQ(standalone.timeSigNumerator, 4);
    EXPECT_EQ(standalone.timeSigDenominator, 4);
    EXPECT_EQ(standalone.timeInSamples, 0);
    EXPECT_FALSE(standalone.isPlaying);

    // The product sets the standalone tempo (from "Preset BPM" or a tap).
    auto& standaloneHead = Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance();
    standaloneHead.setTempo(93.5);
    EXPECT_EQ(app->getPlayPosition().bpm, 93.5);
    // The standalone head reports no time signature and no sample position, so the 4/4 and the 0
    // read above were filled in by the application.
    const auto reported = standaloneHead.getPosition();
    ASSERT_TRUE(reported.hasValue());
    EXPECT_FALSE(reported->getTimeSignature().hasValue());
    EXPECT_FALSE(reported->getTimeInSamples().hasValue());
    // The head is a single shared instance, so a tempo left at 93.5 would carry over into other
    // tests of the same run.
    standaloneHead.setTempo(120.0);
    EXPECT_EQ(app->getPlayPosition().bpm, 120.0);

    RecordedPlayHead host;
    juce::AudioPlayHead::PositionInfo info;
    // The values differ from the standalone ones, 93 against 120 and 3/8 against 4/4, so a field
    // left over from the earlier reading shows up.
    info.setBpm(93.0);
    info.setTimeSignature(juce::AudioPlayHead::TimeSignature{3, 8});
    info.setTimeInSamples(4410);
    info.setTimeInSeconds(0.1);
    info.setPpqPosition(2.5);
    info.setLoopPoints(juce::AudioPlayHead::LoopPoints{1.0, 5.0});
    info.setIsPlaying(true);
    info.setIsLooping(true);
    host.position = info;
    app->setPlayHead(&host);
    const auto& position = app->getPlayPosition();
    EXPECT_EQ(position.bpm, 93.0);
    EXPECT_EQ(position.timeSigNumerator, 3);
    EXPECT_EQ(position.timeSigDenominator, 8);
    EXPECT_EQ(position.timeInSamples, 4410);
    EXPECT_EQ(position.timeInSeconds, 0.1);
    EXPECT_EQ(position.ppqPosition, 2.5);
    EXPECT_EQ(position.ppqLoopStart, 1.0);
    EXPECT_EQ(position.ppqLoopEnd, 5.0);
    EXPECT_TRUE(position.isPlaying);
    EXPECT_TRUE(position.isLooping);
    EXPECT_FALSE(position.isRecording);

    // A play head without a position leaves the record as it was.
    host.position = {};
    EXPECT_EQ(app->getPlayPosition().bpm, 93.0);
    // The play head is a local that the application outlives, so its pointer has to be taken back
    // first.
    app->setPlayHead(nullptr);
}
