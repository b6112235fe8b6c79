/*
 * Follows parameter values between the host parameters, the store's own records and the current
 * program. A value stored on the message thread reaches record and program at once; one from
 * another thread reaches the record and waits for flushPendingValues, unless discardPendingValues
 * drops it first. MIDI values change the host parameter and reach the application directly, while
 * other listeners wait for notifyPendingMidiValues. The fixture builds three host parameters from
 * a program before each test, and helper threads are joined before any check.
 */
#include "framework/juce_ext/ParameterValueStore.h"

#include "framework/Program.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace Pyrix;
using Pyrix::juce_ext::ParameterValueStore;

using PyrixTest::BareProcessor;

namespace
{
// Logs what a listener hears as "index=value" (values in hundredths).
class LoggingListener : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int index, float value) override
    {
        heard.push_back(std::to_string(index) + "=" + std::to_string(static_cast<int>(std::lround(value * 100))));
    }
    void parameterGestureChanged(int index, bool starting) override
    {
        heard.push_back(std::string(starting ? "begin " : "end ") + std::to_string(index));
    }

    // Values and gestures share one list, so a comparison also checks their order.
    std::vector<std::string> heard;
};

Program prototype()
{
    Program p(String("Default"), 3, String("Store"));
    const ParameterRange unit(0.0f, 1.0f, ParameterRange::Linear, true, true);
    p.defineParameter(0, String("Gain"), 0.5f, unit);
    p.defineParameter(1, String("Bass"), 0.5f, unit);
    p.defineParameter(2, String("Level"), 0.5f, unit);
    return p;
}

class ParameterValueStoreTest : public ::testing::Test
{
protected:
    ParameterValueStoreTest()
    {
        // These values differ from the prototype's default of 0.5, so the tests can tell a start
        // from the program from a start from the defaults. They must be set before the host
        // parameters are built.
        program.setValue(0, 0.1f);
        program.setValue(1, 0.2f);
        program.setValue(2, 0.3f);
        store.buildHostParameters(prototype(), &program);
    }

    // Runs f on a thread of its own, as an audio thread would.
    static void elsewhere(const std::function<void()>& f)
    {
        std::thread other(f);
        // Joining before the return means that f has finished and its writes are visible when the
        // test goes on to its checks.
        other.join();
    }

    BareProcessor processor;
    LoggingListener application;
    // Declared after the processor and the listener it refers to, so that it is destroyed before
    // them.
    ParameterValueStore store{processor, application};
    Program program = prototype();
};
}

TEST_F(ParameterValueStoreTest, HostParametersAndRecordsStartFromTheCurrentProgram)
{
    ASSERT_EQ(processor.getParameters().size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(store.getHostParameter(i), nullptr);
        EXPECT_FLOAT_EQ(store.getHostParameter(i)->getValue(), program.getParameterValue(i)) << i;
        EXPECT_FLOAT_EQ(store.getStoredValue(i), program.getParameterValue(i)) << i;
    }
    // One below the first index, one past the last and one far beyond: no parameter, and a stored
    // value of 0.
    for (int index : {-1, 3, 1000})
    {
        EXPECT_EQ(store.getHostParameter(index), nullptr) << index;
        EXPECT_EQ(store.getStoredValue(index), 0.0f) << index;
    }
    // The host parameters report to the application through the store.
    store.getHostParameter(2)->setValueNotifyingHost(0.75f);
    store.getHostParameter(2)->beginChangeGesture();
    store.getHostParameter(2)->endChangeGesture();
    EXPECT_EQ(application.heard, (std::vector<std::string>{"2=75", "begin 2", "end 2"}));
}

TEST_F(ParameterValueStoreTest, ValuesFromOtherThreadsReachTheProgramOnlyWhenFlushed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(ParameterValueStore&, Program&)> store;
        float recordBeforeFlush;
        float programBeforeFlush;
        bool pending;
        float programAfterFlush;
    };
    // The cases work on parameter 1, which starts at 0.2. The columns after the action give the
    // record and the program before the flush, whether values are pending, and the program after
    // the flush.
    const std::vector<Case> cases = {
        {"message thread: at once", [](ParameterValueStore& s, Program& p) { s.storeOnMessageThread(1, 0.6f, &p); },
         0.6f, 0.6f, false, 0.6f},
        {"other thread: at the flush",
         [](ParameterValueStore& s, Program&) { elsewhere([&] { s.storeFromOtherThread(1, 0.6f); }); }, 0.6f, 0.2f,
         true, 0.6f},
        {"other thread, then discarded",
         [](ParameterValueStore& s, Program&) {
             elsewhere([&] { s.storeFromOtherThread(1, 0.6f); });
             // Discarding touches neither the record, still 0.6, nor the pending state, still
             // true; what changes is that the flush leaves the program at 0.2.
             s.discardPendingValues();
         },
         0.6f, 0.2f, true, 0.2f},
        {"other thread, then the message thread",
         [](ParameterValueStore& s, Program& p) {
             elsewhere([&] { s.storeFromOtherThread(1, 0.6f); });
             // The newer value must win: the flush may not bring back the 0.6 that was waiting,
             // although the store still reports pending values.
             s.storeOnMessageThread(1, 0.4f, &p);
         },
         0.4f, 0.4f, true, 0.4f},
        {"not a number, either thread",
         [nan](ParameterValueStore& s, Program& p) {
             // Not a number is refused on both paths, so the record keeps 0.2 and nothing becomes
             // pending.
             s.storeOnMessageThread(1, nan, &p);
             elsewhere([&] { s.storeFromOtherThread(1, nan); });
         },
         0.2f, 0.2f, false, 0.2f},
        {"an index without a record",
         [](ParameterValueStore& s, Program& p) {
             // Neither 7 nor -1 has one of the three records, so both calls must pass without
             // effect.
             s.storeOnMessageThread(7, 0.9f, &p);
             elsewhere([&] { s.storeFromOtherThread(-1, 0.9f); });
         },
         0.2f, 0.2f, false, 0.2f},
    };
    for (const auto& c : cases)
    {
        // A processor, store and program of its own for each case, so that no pending value
        // carries over into the next.
        BareProcessor bare;
        LoggingListener listener;
        ParameterValueStore fresh(bare, listener);
        Program current = program;
        fresh.buildHostParameters(prototype(), &current);
        c.store(fresh, current);
        EXPECT_FLOAT_EQ(fresh.getStoredValue(1), c.recordBeforeFlush) << c.name;
        EXPECT_FLOAT_EQ(current.getParameterValue(1), c.programBeforeFlush) << c.name;
        EXPECT_EQ(fresh.hasPendingValues(), c.pending) << c.name;
        // Also runs in the cases with nothing pending, where it must leave the program alone.
        fresh.flushPendingValues(&current);
        EXPECT_FALSE(fresh.hasPendingValues()) << c.name;
        EXPECT_FLOAT_EQ(current.getParameterValue(1), c.programAfterFlush) << c.name;
        // The neighbours keep their starting values, so a flush writes nothing to parameters that
        // were not stored.
        EXPECT_FLOAT_EQ(current.getParameterValue(0), 0.1f) << c.name;
        EXPECT_FLOAT_EQ(current.getParameterValue(2), 0.3f) << c.name;
    }
}

TEST_F(ParameterValueStoreTest, AMidiValueIsHeardByTheApplicationAtOnceAndByOtherListenersOnceOnTheMessageThread)
{
    LoggingListener editor;
    store.getHostParameter(0)->addListener(&editor);

    elsewhere([&] {
        // The last argument tells whether the call comes from the message thread. With false,
        // listeners other than the application have to wait.
        store.setFromMidi(0, 0.4f, false);
        store.setFromMidi(0, 0.9f, false);
    });
    EXPECT_FLOAT_EQ(store.getHostParameter(0)->getValue(), 0.9f);
    EXPECT_EQ(application.heard, (std::vector<std::string>{"0=40", "0=90"}));
    EXPECT_TRUE(editor.heard.empty());

    // The latest value per parameter, once; the application does not hear it
    // a second time.
    store.notifyPendingMidiValues();
    EXPECT_EQ(editor.heard, (std::vector<std::string>{"0=90"}));
    EXPECT_EQ(application.heard.size(), 2u);
    // The first call used up the pending value, so a second one has nothing to deliver.
    store.notifyPendingMidiValues();
    EXPECT_EQ(editor.heard.size(), 1u);

    // On the message thread every listener hears it at once.
    store.setFromMidi(0, 0.2f, true);
    EXPECT_EQ(application.heard.back(), "0=20");
    EXPECT_EQ(editor.heard.back(), "0=20");

    // Nothing reaches anybody for a value that is not finite or a missing
    // parameter.
    store.setFromMidi(0, std::numeric_limits<float>::infinity(), false);
    store.setFromMidi(5, 0.5f, false);
    // Still the three entries 0=40, 0=90 and 0=20.
    EXPECT_EQ(application.heard.size(), 3u);
    EXPECT_FLOAT_EQ(store.getHostParameter(0)->getValue(), 0.2f);
    // The editor is local to this test while the parameter lives on in the fixture, so it must be
    // removed before it goes out of scope.
    store.getHostParameter(0)->removeListener(&editor);
}

TEST_F(ParameterValueStoreTest, RecordsGrowWithTheHostParameters)
{
    // Changes the record alone, so that a rebuild from the program's 0.1 or the host's value would
    // show.
    store.setStoredValue(0, 0.7f);
    // Enough records already: nothing changes.
    store.ensureRecords(&program);
    EXPECT_FLOAT_EQ(store.getStoredValue(0), 0.7f);

    // A parameter added later gets a record with its host value once the
    // records are ensured again.
    processor.addParameter(new juce::AudioParameterFloat("Extra", "Extra", 0.0f, 1.0f, 0.25f));
    EXPECT_EQ(store.getStoredValue(3), 0.0f);
    store.ensureRecords(&program);
    EXPECT_FLOAT_EQ(store.getStoredValue(3), 0.25f);
    // The existing records survive the growth with their values.
    EXPECT_FLOAT_EQ(store.getStoredValue(1), 0.2f);
    store.setStoredValue(3, 0.5f);
    EXPECT_FLOAT_EQ(store.getStoredValue(3), 0.5f);
}
