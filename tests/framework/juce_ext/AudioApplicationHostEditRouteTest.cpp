#include "support/TestApplication.h"

#include "core/JSON.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
// What the application hands to the host, as text.
class RecordingRoute : public juce_ext::HostEditRoute
{
public:
    void editGesture(int index, bool starting) override
    {
        log.push_back((starting ? "begin " : "end ") + std::to_string(index));
    }
    void editedValue(int index, float value, bool applied) override
    {
        std::ostringstream out;
        out << "value " << index << " " << value << (applied ? " applied" : " edit");
        log.push_back(out.str());
    }
    std::vector<std::string> log;
};

// The parameter's listeners besides the application: which threads told
// them of which values.
class ThreadRecordingListener : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int, float value) override
    {
        values.push_back(value);
        threads.push_back(juce::Thread::getCurrentThreadId());
    }
    void parameterGestureChanged(int, bool) override {}
    std::vector<float> values;
    std::vector<juce::Thread::ThreadID> threads;
};

bool logged(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

class AudioApplicationHostEditRouteTest : public ::testing::Test
{
protected:
    AudioApplicationHostEditRouteTest()
    {
        app->applyCurrentProgram();
        app->clearLog();
    }
    ~AudioApplicationHostEditRouteTest() override { app->setHostEditRoute(nullptr); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
    RecordingRoute route;
};
}

TEST_F(AudioApplicationHostEditRouteTest, AnEditGoesToTheRouteWithItsGestureAndWaitsForTheHost)
{
    struct Case
    {
        bool withRoute;
        std::vector<std::string> routeLog;
        float programValue; // Gain of the current program afterwards
    };
    for (const Case& c : {Case{true, {"begin 0", "value 0 0.9 edit", "end 0"}, 0.1f}, Case{false, {}, 0.9f}})
    {
        app->selectProgram(0, true);
        app->setHostEditRoute(c.withRoute ? &route : nullptr);
        route.log.clear();
        app->clearLog();

        app->gesture(0, 0.9f);

        EXPECT_EQ(route.log, c.routeLog) << "route " << c.withRoute;
        EXPECT_EQ(logged(app->log, "host 0"), !c.withRoute) << "route " << c.withRoute;
        EXPECT_FLOAT_EQ(app->current().getParameterValue(0), c.programValue) << "route " << c.withRoute;
        EXPECT_FLOAT_EQ(app->getStoredParameterValue(0), c.programValue) << "route " << c.withRoute;
        // The host parameter shows the turn either way (the editor's knob).
        EXPECT_FLOAT_EQ(app->hostValue(0), 0.9f);
    }
}

TEST_F(AudioApplicationHostEditRouteTest, TheHostsValueIsPlayedAndNotSentBack)
{
    app->setHostEditRoute(&route);

    // The editor's turn, then the host hands it back through its port.
    app->gesture(0, 0.9f);
    app->setParameterFromHost(0, 0.9f);
    EXPECT_TRUE(logged(app->log, "host 0"));
    EXPECT_FLOAT_EQ(app->current().getParameterValue(0), 0.9f);
    // A value the host sets itself (automation, its generic controls).
    app->setParameterFromHost(1, 0.65f);
    EXPECT_FLOAT_EQ(app->current().getParameterValue(1), 0.65f);
    EXPECT_FLOAT_EQ(app->hostValue(1), 0.65f);

    EXPECT_EQ(route.log, (std::vector<std::string>{"begin 0", "value 0 0.9 edit", "end 0"}));
}

TEST_F(AudioApplicationHostEditRouteTest, TheHostsValueFromItsProcessingThreadTakesNoListenerThere)
{
    app->setHostEditRoute(&route);
    ThreadRecordingListener listener;
    app->getHostParameter(2)->addListener(&listener);

    juce::Thread::ThreadID audioThread = nullptr;
    std::thread audio([&] {
        audioThread = juce::Thread::getCurrentThreadId();
        app->setParameterFromHost(2, 0.25f);
    });
    audio.join();

    // The processing has it at once; the other listeners have not heard yet.
    EXPECT_TRUE(logged(app->log, "host 2"));
    EXPECT_FLOAT_EQ(app->getStoredParameterValue(2), 0.25f);
    EXPECT_FLOAT_EQ(app->hostValue(2), 0.25f);
    EXPECT_TRUE(listener.values.empty());

    TestApplication::runMessageLoop();
    ASSERT_EQ(listener.values, std::vector<float>{0.25f});
    EXPECT_NE(listener.threads[0], audioThread);
    EXPECT_TRUE(route.log.empty()) << route.log.front();
    app->getHostParameter(2)->removeListener(&listener);
}

TEST_F(AudioApplicationHostEditRouteTest, AProgramIsPlayedAndEveryValueGoesToTheRouteAsApplied)
{
    app->setHostEditRoute(&route);

    app->selectProgram(2, false);

    EXPECT_EQ(route.log,
              (std::vector<std::string>{"value 0 0.7 applied", "value 1 0.8 applied", "value 2 0.9 applied"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(logged(app->log, "apply " + std::to_string(i))) << i;
    EXPECT_FLOAT_EQ(app->getStoredParameterValue(0), 0.7f);
}

TEST_F(AudioApplicationHostEditRouteTest, AValueMidiMovesOnTheAudioThreadGoesToTheRouteAsApplied)
{
    const std::string folder = PyrixTest::makeTemporaryFolder("route-midi");
    auto* handler = app->installHandler(folder + "/bindings.json");
    Variant bindings;
    ASSERT_TRUE(JSON::parseJsonText(String("{ \"CC\" : [ { \"7\" : \"Level\", \"Min\" : 0.0, \"Max\" : 1.0, "
                                           "\"Data\" : null, \"Tap\" : false } ] }"),
                                    bindings)
                    .ok);
    ASSERT_TRUE(handler->readBindings(bindings, false).ok);
    app->setHostEditRoute(&route);

    std::thread audio([&] { app->handleMidiMessage(juce::MidiMessage::controllerEvent(1, 7, 127)); });
    audio.join();
    EXPECT_FLOAT_EQ(app->hostValue(2), 1.0f);
    TestApplication::runMessageLoop();

    EXPECT_EQ(route.log, std::vector<std::string>{"value 2 1 applied"});
}
