/*
 * These GoogleTest cases drive a complete Processor and check that each kind of input reaches the
 * right part of its signal chain. Host parameters are set by index, program metadata and project
 * settings by key, and whole programs, banks, saved states and MIDI commands through their own
 * calls. The results are read back from the chain, the stored values and the current program.
 * Several effects are handed to the message thread, so tests run the message loop before checking
 * them. The play head and the default look-and-feel outlive a single test, so tests that change
 * them put them back or set their own start value.
 */
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "framework/ProcessingState.h"
#include "framework/juce_ext/StandaloneBasicAudioPlayHead.h"
#include "support/AppTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using AppTest::Processor;
namespace ProcessingState = Pyrix::ProcessingState;
using Pyrix::String;
using Pyrix::Variant;

namespace
{
// GoogleTest builds a new fixture for each test, so every test starts with a fresh processor on
// the default program. That program has the amplifier and cabinet lock on, which is why many tests
// switch the lock off first.
class ProcessorTest : public ::testing::Test
{
protected:
    // Declared before the processor on purpose: members are built in order and destroyed in
    // reverse, so JUCE's message machinery exists for the processor's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Processor> processor = AppTest::makeProcessorOnDefaultProgram();

    void set(int index, float value) { AppTest::setParameter(*processor, index, value); }
    // Reads the current program's copy of a text. The cabinet simulator holds its own copy under
    // the same key, read by cabText, and the two can differ, so tests choose which one they mean
    // or check both.
    std::string programText(const char* key) { return processor->getProgramMetadata(key).getString().toStdString(); }
    std::string cabText(const char* key)
    {
        return processor->getChain().getCabSimulator().getMetadata(key).getString().toStdString();
    }
    // Lets the message thread handle what is already queued. The tests themselves run on that
    // thread, so nothing posted to it happens until a test calls this or one of the other message
    // loop helpers.
    void pumpMessages() { PyrixTest::runMessageLoop(50); }
};

float value(const Pyrix::ProgrammableComponent& component, int index)
{
    return component.getValue(index);
}
}

// ---- Construction ----------------------------------------------------------------------------

TEST_F(ProcessorTest, StartsWithTheDefaultsOnABankDefault)
{
    EXPECT_EQ(processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE(processor->hasEditor());
    EXPECT_EQ(processor->createEditor(), nullptr);
    // The addresses are compared, not the contents: the processor must refer to the one shared
    // properties instance.
    EXPECT_EQ(&processor->getDescriptor(), &PluginProperties::getInstance());
    auto& banks = processor->getProgramBankAggregator();
    // The factory banks, then the tests' own bank "Default" (current).
    ASSERT_EQ(banks.getNumBanks(), 4);
    EXPECT_EQ(banks.getCurrentBank().getName().toStdString(), "Default");
    EXPECT_EQ(processor->getDefaultProgram().getName().toStdString(), "Default");
    EXPECT_TRUE(processor->getDefaultProgram().getModel().isNull());
    // This follows from the project setting "InputLevel", whose default 0.5 gives gain 2.0, and
    // not from a host parameter.
    EXPECT_EQ(processor->getChain().getInputGain(), 2.0f);
    EXPECT_EQ(processor->getChain().getOutputGain(), 1.0f);
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Mono);
    EXPECT_EQ(processor->getChain().getOversampler().getMaxFactor(), 8);
    EXPECT_EQ(processor->getChain().getOversampler().getNumProcessors(), 2);
    EXPECT_FALSE(processor->getUndoRedoHandler().canUndo());
    // Not the standalone program: the host supplies the play head.
    EXPECT_EQ(processor->getPlayHead(), nullptr);
}

// The default look-and-feel is one pointer for the whole process. Each part below first clears it,
// which makes JUCE fall back to its own look, and then builds a processor in a different
// situation: no window, a window open, and another thread.
TEST_F(ProcessorTest, EachConstructionMakesTheProductsLookAndFeelTheDefault)
{
    const auto isTheDefault = [] {
        return &juce::LookAndFeel::getDefaultLookAndFeel() == &RigdeckLookAndFeel::getInstance();
    };
    // As a host's new desktop would start: with JUCE's own look. With no
    // window open, the processor leaves it to the message thread's next run.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // An assertion rather than an expectation: if clearing did not work, the checks after it would
    // pass without proving anything.
    ASSERT_FALSE(isTheDefault());
    auto second = std::make_unique<Processor>();
    pumpMessages();
    EXPECT_TRUE(isTheDefault());

    // With a window open (the standalone program's), at once.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    {
        // The last argument keeps the window off the desktop, so nothing appears on screen. That
        // the window object exists is enough for the processor to set the look during its
        // construction, which is why no message loop runs before the check.
        juce::DocumentWindow window("window", juce::Colours::black, 0, false);
        auto third = std::make_unique<Processor>();
        EXPECT_TRUE(isTheDefault());
    }

    // A processor built on a host's thread has it done on the message thread.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    std::unique_ptr<Processor> fourth;
    // The message thread is blocked in join while the constructor runs, so a constructor that
    // waited for the message thread would hang here. The join also makes the pointer safe to read
    // afterwards.
    std::thread([&fourth] { fourth = std::make_unique<Processor>(); }).join();
    pumpMessages();
    EXPECT_TRUE(isTheDefault());
    // Puts JUCE's own look back, since the default is process-wide and would otherwise carry over
    // into the next test.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(ProcessorTest, TheStandaloneProgramGetsItsPlayHeadAndPresetTempo)
{
    // Opened before the processor is built, so that its construction already runs as in the
    // standalone program. The fixture's processor was built outside such a scope and has no play
    // head.
    AppTest::StandaloneScope standalone;
    auto& playHead = Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance();
    Processor inStandalone;
    EXPECT_EQ(inStandalone.getPlayHead(), &playHead);
    EXPECT_DOUBLE_EQ(playHead.getTempo(), 120.0);
    // Tempos are limited to the range 2 to 960: 1000 becomes 960 and 1 becomes 2. Integers are
    // taken as well as doubles, and a fraction such as 87.5 is kept.
    const std::pair<Variant, double> cases[] = {
        {Variant(1000.0), 960.0}, {Variant(1.0), 2.0}, {Variant(int32_t(90)), 90.0}, {Variant(87.5), 87.5}};
    for (const auto& [bpm, tempo] : cases)
    {
        ASSERT_TRUE(inStandalone.setProgramMetadata(MetadataKeys::presetBpm, bpm).ok);
        EXPECT_DOUBLE_EQ(playHead.getTempo(), tempo);
    }
    // The play head is a single shared instance, so the last tempo of the table, 87.5, would stay
    // in it for later tests.
    inStandalone.setProgramMetadata(MetadataKeys::presetBpm, Variant(120.0));
}

TEST_F(ProcessorTest, ThePluginLeavesThePlayHeadToTheHost)
{
    auto& playHead = Pyrix::juce_ext::StandaloneBasicAudioPlayHead::getInstance();
    // Set explicitly so that the check does not depend on what an earlier test left in the shared
    // play head. The metadata change to 90 must then be stored in the program without moving this
    // 120.
    playHead.setTempo(120.0);
    ASSERT_TRUE(processor->setProgramMetadata(MetadataKeys::presetBpm, Variant(90.0)).ok);
    EXPECT_DOUBLE_EQ(playHead.getTempo(), 120.0);
}

TEST_F(ProcessorTest, ProgramAndProjectMetadataDefaults)
{
    std::vector<std::string> keys;
    for (const auto& entry : processor->getDefaultProgram().getMetadataEntries())
        keys.push_back(entry.key.toStdString());
    // The order of the entries is not part of the expectation, so they are sorted first. The
    // comparison is by character code, which puts "IRPath" before "InternalCabinet" because
    // capitals come before small letters.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"AmpCabinetLocked", "CabsLinkDistance", "CabsLinkHPF", "CabsLinkLPF",
                                              "IRPath", "IRPath2", "InternalCabinet", "InternalCabinet2",
                                              "MIDI Bindings", "Preset BPM", "Routing"}));
    const auto& program = processor->getDefaultProgram();
    EXPECT_EQ(program.getMetadata("InternalCabinet").getString().toStdString(), "Cab 1");
    EXPECT_EQ(program.getMetadata("InternalCabinet2").getString().toStdString(), "Cab 1");
    EXPECT_TRUE(program.getMetadata("IRPath").isString());
    EXPECT_EQ(program.getMetadata("IRPath").getString().toStdString(), "");
    EXPECT_TRUE(program.getMetadata("AmpCabinetLocked").getBool());
    EXPECT_FALSE(program.getMetadata("CabsLinkHPF").getBool());
    EXPECT_EQ(program.getMetadata("Routing").getString().toStdString(), "Mono");
    // The type is checked apart from the number, because an integer 120 would be a different kind
    // of stored value even though it names the same tempo.
    EXPECT_TRUE(program.getMetadata("Preset BPM").getType() == Variant::Type::Double);
    EXPECT_EQ(program.getMetadata("Preset BPM").getDouble(), 120.0);
    // The key is in the list above yet holds null, so a program without bindings still has the
    // entry.
    EXPECT_TRUE(program.getMetadata("MIDI Bindings").isNull());

    EXPECT_EQ(processor->getSessionMetadata("InputLevel").getDouble(), 0.5);
    EXPECT_FALSE(processor->getSessionMetadata("TunerMute").getBool());
    EXPECT_EQ(processor->getSessionMetadata("TunerFrequency").getDouble(), 440.0);
    EXPECT_EQ(processor->getSessionMetadata("TunerSensitivity").getDouble(), 0.5);
    EXPECT_TRUE(processor->getSessionMetadata("TunerMiniVisibility").isBool());
    EXPECT_EQ(processor->getSessionMetadata("GUIScalingFactor").getDouble(), 0.75);
    // Null means that no routing is locked. Once a text is set here, changes to the program's
    // "Routing" are refused.
    EXPECT_TRUE(processor->getSessionMetadata("RoutingLocked").isNull());
    EXPECT_EQ(processor->getSessionMetadata("ActiveView").getString().toStdString(), "Amp");
}

TEST_F(ProcessorTest, ProcessorRangesAndReferenceValues)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto& gate = processor->getChain().getNoiseGate(c);
        const auto& reference = gate.getReferenceProgram();
        EXPECT_FLOAT_EQ(gate.getPlainValue(2), 5.0f);
        EXPECT_FLOAT_EQ(gate.getPlainValue(3), 10.0f);
        EXPECT_FLOAT_EQ(reference.getParameterValue(1), 0.0f);
        // Reference programs hold values scaled to 0 to 1, while getPlainValue gives real units. A
        // plain 5 in the range 0.01 to 50 is 4.99 / 49.99, about 0.0998.
        EXPECT_NEAR(reference.getParameterValue(2), (5.0 - 0.01) / (50.0 - 0.01), 1e-6);
        // The same scaling for a plain 10 in the range 1 to 200: (10 - 1) / (200 - 1) is 9 / 199,
        // about 0.0452.
        EXPECT_NEAR(reference.getParameterValue(3), 9.0 / 199.0, 1e-6);
    }
    // The chain has three delays, one before the amplifier for each of its two channels and one
    // shared delay after it. The reverbs are laid out in the same way, so both loops cover all
    // three instances.
    for (auto* delay : {&processor->getChain().getPreDelay(0), &processor->getChain().getPreDelay(1),
                        &processor->getChain().getPostDelay()})
    {
        EXPECT_EQ(delay->getParameterRange(1).start, 1.0f);
        EXPECT_EQ(delay->getParameterRange(1).end, 2000.0f);
        EXPECT_EQ(delay->getReferenceProgram().getParameterValue(0), 0.0f);
    }
    for (auto* reverb : {&processor->getChain().getPreReverb(0), &processor->getChain().getPreReverb(1),
                         &processor->getChain().getPostReverb()})
    {
        const auto& reference = reverb->getReferenceProgram();
        EXPECT_EQ(reference.getParameterValue(0), 0.0f);
        EXPECT_EQ(reference.getParameterValue(5), 0.75f);
        EXPECT_EQ(reference.getParameterValue(1), 1.0f);
        EXPECT_DOUBLE_EQ(reverb->getDryLevel(), 1.5);
    }
    for (int c = 0; c < 2; ++c)
        for (auto* meter : {&processor->getChain().getInputMeter(c), &processor->getChain().getOutputMeter(c)})
        {
            EXPECT_EQ(meter->getTime(), 200.0f);
            // The expected value is a one-pole smoothing coefficient for 200 ms at 44100 Hz, the
            // rate in force before any prepareToPlay. The 1000 turns milliseconds into seconds:
            // 0.2 s is 8820 samples, and 1 - exp(-1 / 8820) is about 0.000113.
            EXPECT_NEAR(meter->getCoefficient(), 1.0 - std::exp(-1000.0 / (200.0 * 44100.0)), 1e-9);
        }
}

// ---- Dispatch --------------------------------------------------------------------------------

TEST_F(ProcessorTest, EachBoundParameterReachesItsProcessor)
{
    // Pairs a host parameter index with a function that fetches the value from the processor it
    // should have reached, scaled back to 0 to 1 so that it can be compared with what was set.
    struct Case
    {
        int index;
        // For parameters that feed several instances, the function also expects the instances to
        // agree before it returns one of them. One returned value therefore speaks for all of
        // them.
        std::function<float(Processor&)> readBack;
    };
    std::vector<Case> cases;
    // Entry i - 5 is the delay's own parameter for host index i, so index 6 goes to 1 and index 10
    // goes to 6, skipping 5. Entry 0 is a placeholder that the loop never reads.
    const int delayTargets[] = {-1, 1, 2, 3, 4, 6};
    // The target is captured by value in each lambda, because the lambdas run only after the loop
    // and its counter are gone.
    for (int i = 6; i <= 10; ++i)
        cases.push_back({i, [t = delayTargets[i - 5]](Processor& p) {
                             EXPECT_EQ(value(p.getChain().getPreDelay(0), t), value(p.getChain().getPostDelay(), t));
                             EXPECT_EQ(value(p.getChain().getPreDelay(1), t), value(p.getChain().getPostDelay(), t));
                             return value(p.getChain().getPostDelay(), t);
                         }});
    // Read with i - 12, so host indices 13, 14 and 15 go to reverb parameters 2, 3 and 9. As with
    // the delay table, entry 0 is never read.
    const int reverbTargets[] = {0, 2, 3, 9};
    for (int i = 13; i <= 15; ++i)
        cases.push_back({i, [t = reverbTargets[i - 12]](Processor& p) {
                             EXPECT_EQ(value(p.getChain().getPreReverb(0), t), value(p.getChain().getPostReverb(), t));
                             EXPECT_EQ(value(p.getChain().getPreReverb(1), t), value(p.getChain().getPostReverb(), t));
                             return value(p.getChain().getPostReverb(), t);
                         }});
    // The amplifier block maps straight through with an offset of 17: host index 17 is amplifier
    // parameter 0 and 67 is parameter 50. The overdrive model index lies inside this block but is
    // left out, since that parameter is only stored.
    for (int i = 17; i <= 67; ++i)
        if (i != HostParameters::odModel)
            cases.push_back({i, [t = i - 17](Processor& p) {
                                 EXPECT_EQ(p.getChain().getAmpSimulator(0).getValue(t),
                                           p.getChain().getAmpSimulator(1).getValue(t));
                                 return p.getChain().getAmpSimulator(1).getValue(t);
                             }});
    cases.push_back({68, [](Processor& p) { return value(p.getChain().getCabSimulator(), 0); }});
    cases.push_back({69, [](Processor& p) { return value(p.getChain().getCabSimulator(), 1); }});
    // The offset is 70 here, so indices 72 to 91 reach cabinet parameters 2 to 21. Parameters 0
    // and 1 come from indices 68 and 69 above, and indices 70 and 71 are not among the cases.
    for (int i = 72; i <= 91; ++i)
        cases.push_back({i, [t = i - 70](Processor& p) { return value(p.getChain().getCabSimulator(), t); }});
    // Halved because the gain is twice the parameter value; this brings it back to the scale of
    // the value that was set.
    cases.push_back({HostParameters::outputLevel, [](Processor& p) { return p.getChain().getOutputGain() / 2.0f; }});
    cases.push_back({HostParameters::noiseGateThreshold, [](Processor& p) {
                         EXPECT_EQ(value(p.getChain().getNoiseGate(0), 1), value(p.getChain().getNoiseGate(1), 1));
                         return value(p.getChain().getNoiseGate(1), 1);
                     }});

    // The "Amp Model" case selects cabinets too; keep it about the value.
    processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Two different values, so that a parameter which happens to hold one of them already, or
        // which moves only once, cannot pass by chance.
        for (float v : {0.37f, 0.81f})
        {
            set(c.index, v);
            EXPECT_FLOAT_EQ(c.readBack(*processor), v);
            EXPECT_FLOAT_EQ(processor->getStoredParameterValue(c.index), v);
            // The third place to agree: besides the audio processor and the processor's stored
            // value, the current program must hold the change, or saving the program would lose
            // it.
            EXPECT_FLOAT_EQ(
                processor->getProgramBankAggregator().getCurrentBank().getCurrentProgram()->getParameterValue(c.index),
                v);
        }
    }
    // The terms are delay, reverb, amplifier, cabinet, and then output level with gate threshold,
    // 82 in all. The count catches a loop bound changed by mistake, which would otherwise quietly
    // test fewer parameters.
    EXPECT_EQ(cases.size(), 5u + 3u + 50u + 22u + 2u);
}

TEST_F(ProcessorTest, UnroutedParametersAreStoredAndMoveNoProcessor)
{
    // Taken before the loop as a witness: if one of the indices below were sent to the amplifier
    // by mistake, this neighbouring value could move.
    const float ampBefore = processor->getChain().getAmpSimulator(0).getValue(1);
    for (int index : {HostParameters::inputLevel, HostParameters::tunerStatus, HostParameters::noiseGateStatus,
                      HostParameters::odModel, HostParameters::routing})
    {
        set(index, 0.23f);
        EXPECT_FLOAT_EQ(processor->getStoredParameterValue(index), 0.23f);
    }
    EXPECT_EQ(processor->getChain().getAmpSimulator(0).getValue(1), ampBefore);
    // The gain still comes from the project setting "InputLevel" and the routing mode from the
    // "Routing" text. The host parameters for input level and routing are stored without driving
    // either.
    EXPECT_EQ(processor->getChain().getInputGain(), 2.0f);
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Mono);
    EXPECT_EQ(value(processor->getChain().getTuner(), 0),
              processor->getChain().getTuner().getReferenceProgram().getParameterValue(0));
}

TEST_F(ProcessorTest, NoiseGateThresholdSwitchesBothGates)
{
    set(HostParameters::noiseGateThreshold, 0.5f);
    for (int c = 0; c < 2; ++c)
    {
        // The threshold is spread evenly below zero: 0.5 gives -45, and 1.0 gives 0 in the last
        // check of this test.
        EXPECT_FLOAT_EQ(processor->getChain().getNoiseGate(c).getPlainValue(1), -45.0f);
        EXPECT_EQ(processor->getChain().getNoiseGate(c).getProcessingState(), ProcessingState::Active);
    }
    set(HostParameters::noiseGateThreshold, 0.0f);
    // The value 0 switches both gates off instead of setting the lowest threshold, so this
    // parameter is the gate's switch as well. The gate status parameter itself moves nothing.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(processor->getChain().getNoiseGate(c).getProcessingState(), ProcessingState::Bypassed);
    set(HostParameters::noiseGateThreshold, 1.0f);
    EXPECT_FLOAT_EQ(processor->getChain().getNoiseGate(0).getPlainValue(1), 0.0f);
}

TEST_F(ProcessorTest, DelayAndReverbStatusAndPosition)
{
    // Delay on, position exactly 0.5: after the amplifier.
    set(HostParameters::delayStatus, 0.0f);
    set(HostParameters::delayPosition, 0.5f);
    set(HostParameters::delayStatus, 1.0f);
    // The status was set to 0 first so that this 1 is a real change from off to on. Only the
    // instance chosen by the position gets the value; a position of exactly 0.5 already counts as
    // after the amplifier.
    EXPECT_EQ(value(processor->getChain().getPostDelay(), 0), 1.0f);
    EXPECT_EQ(value(processor->getChain().getPreDelay(0), 0), 0.0f);
    EXPECT_EQ(value(processor->getChain().getPreDelay(1), 0), 0.0f);
    // From on to on: nothing changes; the program stores the new value.
    processor->getChain().getPostDelay().setParameter(0, 0.25f);
    set(HostParameters::delayStatus, 0.7f);
    // The 0.25 was written straight into the delay as a marker. Going from 1.0 to 0.7 stays on the
    // on side, so nothing is sent and the marker survives.
    EXPECT_EQ(value(processor->getChain().getPostDelay(), 0), 0.25f);
    EXPECT_FLOAT_EQ(processor->getStoredParameterValue(HostParameters::delayStatus), 0.7f);

    // Position before the amplifier, with the status on.
    set(HostParameters::delayPosition, 0.2f);
    // Moving the position while the effect is on hands it over: the instances on the new side
    // become active and the one on the old side is bypassed, so that the effect is not heard
    // twice.
    EXPECT_EQ(processor->getChain().getPreDelay(0).getProcessingState(), ProcessingState::Active);
    EXPECT_EQ(processor->getChain().getPreDelay(1).getProcessingState(), ProcessingState::Active);
    EXPECT_EQ(processor->getChain().getPostDelay().getProcessingState(), ProcessingState::Bypassed);
    set(HostParameters::delayPosition, 0.9f);
    EXPECT_EQ(processor->getChain().getPreDelay(0).getProcessingState(), ProcessingState::Bypassed);
    EXPECT_EQ(processor->getChain().getPostDelay().getProcessingState(), ProcessingState::Active);

    // Reverb: the same rules with its own status and position.
    set(HostParameters::reverbStatus, 0.0f);
    set(HostParameters::reverbPosition, 0.1f);
    set(HostParameters::reverbStatus, 1.0f);
    EXPECT_EQ(value(processor->getChain().getPreReverb(0), 0), 1.0f);
    EXPECT_EQ(value(processor->getChain().getPostReverb(), 0), 0.0f);
    set(HostParameters::reverbPosition, 0.6f);
    EXPECT_EQ(processor->getChain().getPreReverb(1).getProcessingState(), ProcessingState::Bypassed);
    EXPECT_EQ(processor->getChain().getPostReverb().getProcessingState(), ProcessingState::Active);
    set(HostParameters::reverbStatus, 0.2f);
    // A status of 0.2 counts as off, and the change from on to off passes the raw value to the
    // instance at the current position.
    EXPECT_EQ(value(processor->getChain().getPostReverb(), 0), 0.2f);
    set(HostParameters::reverbPosition, 0.7f);
    // With the status off, a new position must not wake the effect. Compare the move to 0.6 above,
    // made while the status was on, which activated this same instance.
    EXPECT_EQ(processor->getChain().getPostReverb().getProcessingState(), ProcessingState::Bypassed);
}

// A program (here a state restored as a host restores it, which stores its
// values before it applies them) switches the delay and the reverb on as
// the single switches do: the instance at the position on, and the reverb
// starting silent instead of resuming the tail it had when it went off.
TEST_F(ProcessorTest, AProgramSwitchesTheEffectsOnAsTheSwitchesDo)
{
    set(HostParameters::stompsStatus, 1.0f);
    set(HostParameters::delayPosition, 0.9f);
    set(HostParameters::reverbPosition, 0.9f);
    set(HostParameters::reverbWetLevel, 1.0f);
    set(HostParameters::delayStatus, 1.0f);
    set(HostParameters::reverbStatus, 1.0f);
    // Two complete states are saved, one with both effects on and one with both off. Restoring
    // them later changes status and position together, unlike the single parameter changes of the
    // test above.
    juce::MemoryBlock on;
    processor->getStateInformation(on);
    set(HostParameters::delayStatus, 0.0f);
    set(HostParameters::reverbStatus, 0.0f);
    juce::MemoryBlock off;
    processor->getStateInformation(off);
    auto restore = [this](const juce::MemoryBlock& state) {
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    };

    // The reverb rings with noise, the program switches it off (its fade
    // out runs), then on again with silence at the input.
    restore(on);
    // The input must be loud enough and long enough to fill the reverb; without a real tail the
    // silence check at the end would prove nothing.
    AppTest::run(*processor, {AppTest::noise(24000, 0.3f, 7)}, {512});
    restore(off);
    AppTest::run(*processor, {std::vector<float>(4800, 0.0f)}, {512});
    restore(on);
    EXPECT_EQ(value(processor->getChain().getPostDelay(), 0), 1.0f);
    EXPECT_EQ(value(processor->getChain().getPostReverb(), 0), 1.0f);
    EXPECT_EQ(processor->getChain().getPostDelay().getProcessingState(), ProcessingState::Active);
    EXPECT_EQ(processor->getChain().getPostReverb().getProcessingState(), ProcessingState::Active);
    const auto out = AppTest::run(*processor, {std::vector<float>(9600, 0.0f)}, {512});
    float peak = 0.0f;
    for (const auto& channel : out)
        for (const float x : channel)
            peak = std::max(peak, std::fabs(x));
    // The input of this last run is silent, so anything clearly above zero would be the old tail
    // coming back. The limit 1e-4 is 80 dB below full scale and leaves room for tiny residues.
    EXPECT_LT(peak, 1e-4f);
}

TEST_F(ProcessorTest, StompsStatusIsTheMasterSwitchOfTheEffects)
{
    set(HostParameters::stompsStatus, 0.2f);
    // The list type is written out so that delay and reverb pointers convert to one base pointer
    // type, which a plain braced list could not work out from mixed types.
    for (Pyrix::AudioProcessor* effect : std::initializer_list<Pyrix::AudioProcessor*>{
             &processor->getChain().getPreDelay(0), &processor->getChain().getPreDelay(1),
             &processor->getChain().getPostDelay(), &processor->getChain().getPreReverb(0),
             &processor->getChain().getPreReverb(1), &processor->getChain().getPostReverb()})
        EXPECT_EQ(effect->getMasterState(), ProcessingState::Bypassed);
    set(HostParameters::stompsStatus, 0.5f);
    // The master state is kept apart from each effect's own processing state, so this switch does
    // not touch their individual on and off settings. As with the positions, exactly 0.5 already
    // counts as on.
    EXPECT_EQ(processor->getChain().getPostReverb().getMasterState(), ProcessingState::Active);
    EXPECT_EQ(processor->getChain().getPreDelay(0).getMasterState(), ProcessingState::Active);
}

TEST_F(ProcessorTest, OutputLevelIsTwiceTheValue)
{
    set(HostParameters::outputLevel, 0.0f);
    EXPECT_EQ(processor->getChain().getOutputGain(), 0.0f);
    set(HostParameters::outputLevel, 1.0f);
    EXPECT_EQ(processor->getChain().getOutputGain(), 2.0f);
    set(HostParameters::outputLevel, 0.5f);
    EXPECT_EQ(processor->getChain().getOutputGain(), 1.0f);
}

TEST_F(ProcessorTest, ALockedAmpModelSelectsTheMatchingCabinets)
{
    // The model value runs over six cabinets. The order matters for the end of the test: the last
    // case leaves "Cab 2", so a later model value of 0.0 would show up as "Cab 1" if the unlocked
    // cabinets still followed it.
    const std::pair<float, const char*> cases[] = {{0.0f, "Cab 1"}, {0.5f, "Cab 4"}, {1.0f, "Cab 6"}, {0.2f, "Cab 2"}};
    for (const auto& [model, cabinet] : cases)
    {
        SCOPED_TRACE(cabinet);
        // Parameters 1 and 11 are moved away from 0 first. Otherwise the checks that selecting a
        // cabinet resets them would pass without any reset.
        processor->getChain().getCabSimulator().setParameter(1, 0.9f);
        processor->getChain().getCabSimulator().setParameter(11, 0.9f);
        set(HostParameters::ampModel, model);
        EXPECT_EQ(cabText("InternalCabinet"), cabinet);
        EXPECT_EQ(cabText("InternalCabinet2"), cabinet);
        EXPECT_EQ(value(processor->getChain().getCabSimulator(), 1), 0.0f);
        EXPECT_EQ(value(processor->getChain().getCabSimulator(), 11), 0.0f);
        // Every selection must leave the processor running again; one left suspended would put out
        // no sound.
        EXPECT_FALSE(processor->isSuspended());
    }
    // Unlocked: the cabinets stay.
    processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
    set(HostParameters::ampModel, 0.0f);
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 2");
}

TEST_F(ProcessorTest, ALockedAmpModelFromAnotherThreadSelectsOnTheMessageThread)
{
    std::thread automation([this] { set(HostParameters::ampModel, 0.7f); });
    // This thread is the message thread and it is blocked here, so the selection cannot have run
    // before the next check. That makes the "Cab 4" expectation certain and not a matter of
    // timing.
    automation.join();
    // The default program ("Amp Model" 0.5, locked) put both on "Cab 4".
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 4") << "not on the automation thread";
    // The message thread's first run may also start the desktop for the
    // look-and-feel, which takes longer than one short pump on a loaded
    // machine.
    PyrixTest::runMessageLoopUntil([this] { return cabText("InternalCabinet") == "Cab 5"; }, 5000);
    // The wait above also ends when its time runs out, so the result is checked again here; a
    // selection that never came fails at this line.
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 5");
    EXPECT_EQ(cabText("InternalCabinet2"), "Cab 5");
}

TEST_F(ProcessorTest, OfflineALockedAmpModelFromAnotherThreadSelectsAtTheNextBlockStart)
{
    // An offline render must not depend on when the message thread runs: it
    // leaves the selection to the audio thread's next block.
    processor->setNonRealtime(true);
    // The offline mode is already set when the processor is prepared, and no block has run yet, so
    // the request made below stays pending until the first call to run.
    processor->setRateAndBufferSizeDetails(48000.0, 256);
    processor->prepareToPlay(48000.0, 256);
    std::thread automation([this] { set(HostParameters::ampModel, 0.7f); });
    automation.join();
    pumpMessages();
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 4") << "the message thread left it to the block";
    // A single block of 256 samples is enough, because the selection is made at the start of the
    // block and not after it.
    AppTest::run(*processor, {std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f)}, {256});
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 5");
    EXPECT_EQ(cabText("InternalCabinet2"), "Cab 5");
    EXPECT_FALSE(processor->isSuspended());

    // Back in real time, a deferred hand-over returns to the message thread.
    std::thread later([this] { set(HostParameters::ampModel, 0.9f); });
    later.join();
    pumpMessages();
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 5");
    processor->setNonRealtime(false);
    // The request was made while offline, but the mode changed before this block. The block must
    // leave it alone, since loading a cabinet belongs on the message thread in real time.
    AppTest::run(*processor, {std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f)}, {256});
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 5") << "not on the audio thread in real time";
    pumpMessages();
    // The model value 0.9 belongs to "Cab 6". This checks that the deferred request was carried
    // over and not dropped when the mode changed.
    EXPECT_NE(cabText("InternalCabinet"), "Cab 5");
}

// ---- Program metadata ------------------------------------------------------------------------

TEST_F(ProcessorTest, ProgramMetadataValidationMessages)
{
    struct Case
    {
        const char* key;
        Variant value;
        const char* message; // null: accepted
    };
    // Keys are matched exactly, so "routing" is just an unknown key and is accepted like "Not A
    // Key". "Cab 64" is the last cabinet name that exists. The tempo 5000 is accepted here
    // although the play head limits what it uses to 960, and the link switches insist on a boolean
    // while the cabinet lock does not.
    const Case cases[] = {
        {"Routing", Variant("anything"), nullptr},
        {"routing", Variant("x"), nullptr},
        {"InternalCabinet", Variant(true), "Cab1Model metadata value must be a string or null"},
        {"InternalCabinet2", Variant(int32_t(3)), "Cab2Model metadata value must be a string or null"},
        {"InternalCabinet", Variant("Cab 64"), nullptr},
        {"InternalCabinet", Variant("Cab 65"), "Cabinet named 'Cab 65' does not exist"},
        {"IRPath", Variant(""), nullptr},
        {"IRPath2", Variant(""), nullptr},
        {"CabsLinkDistance", Variant(true), nullptr},
        {"CabsLinkDistance", Variant(0.0), "CabsLinkDistance metadata value must be a boolean value"},
        {"CabsLinkHPF", Variant(int32_t(1)), "CabsLinkHPF metadata value must be a boolean value"},
        {"CabsLinkLPF", Variant("true"), "CabsLinkLPF metadata value must be a boolean value"},
        {"Preset BPM", Variant(int32_t(90)), nullptr},
        {"Preset BPM", Variant(87.5), nullptr},
        {"Preset BPM", Variant(5000.0), nullptr},
        {"Preset BPM", Variant("120"), "PresetBPM metadata value must be a numeric value"},
        {"AmpCabinetLocked", Variant("yes"), nullptr},
        {"MIDI Bindings", Variant(int32_t(4)), nullptr},
        {"Not A Key", Variant(1.0), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const Pyrix::Result result = processor->setProgramMetadata(c.key, c.value);
        // The cases share one processor and run in order, so an accepted value stays in the
        // program for the cases after it.
        EXPECT_EQ(result.ok, c.message == nullptr) << result.message.toStdString();
        EXPECT_EQ(result.message.toStdString(), c.message != nullptr ? c.message : "OK");
    }
    EXPECT_EQ(programText("InternalCabinet"), "Cab 64") << "a refused value is not stored";

    // With the routing locked, every change of "Routing" is refused, even one to the locked value
    // itself. The small-letter key below still passes because it is a different entry.
    ASSERT_TRUE(processor->setSessionMetadata("RoutingLocked", Variant("Stereo")).ok);
    for (const char* routing : {"Stereo", "Mono"})
    {
        const Pyrix::Result result = processor->setProgramMetadata("Routing", Variant(routing));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message.toStdString(), "Routing Locked");
    }
    EXPECT_TRUE(processor->setProgramMetadata("routing", Variant("Mono")).ok);
}

TEST_F(ProcessorTest, RoutingTextsSetTheRoutingMode)
{
    // The order matters, because some cases only show that the mode before them is kept: null and
    // a number leave Stereo in place. A text that matches no mode exactly, such as "stereo", falls
    // back to Mono, which is mode 0.
    const std::pair<Variant, int> cases[] = {
        {Variant("Mono/Stereo"), 1}, {Variant("Stereo"), 2}, {Variant("stereo"), 0},
        {Variant("Stereo"), 2},      {Variant(""), 2},       {Variant(), 2},
        {Variant(int32_t(2)), 2},    {Variant("Mono"), 0}};
    for (const auto& [text, mode] : cases)
    {
        processor->setProgramMetadata(MetadataKeys::routing, text);
        EXPECT_EQ(processor->getChain().getRoutingMode(), mode);
    }
}

TEST_F(ProcessorTest, SwitchingTheLockOnMovesBothCabinetsToTheAmpModel)
{
    // Unlocked first, so that the cabinets can be moved away from the amplifier model. Switching
    // the lock on then has something to correct.
    processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
    set(HostParameters::ampModel, 0.5f);
    set(HostParameters::cabModel, 0.8f);
    set(HostParameters::cab2Model, 0.8f);
    processor->setProgramMetadata(MetadataKeys::internalCabinet, Variant("Cab 30"));
    // Emptied so that the count of actions below covers only the switching of the lock and not the
    // preparation.
    processor->getUndoRedoHandler().clear();

    ASSERT_TRUE(processor->setProgramMetadataUndoable(MetadataKeys::ampCabinetLocked, Variant(true)).ok);
    EXPECT_EQ(programText("InternalCabinet"), "Cab 4");
    EXPECT_EQ(programText("InternalCabinet2"), "Cab 4");
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 4");
    EXPECT_EQ(cabText("InternalCabinet2"), "Cab 4");
    // Choosing a cabinet sets its model parameter back to 0. The host parameter is checked too, so
    // that a host shows the same value that the cabinet simulator uses and the program stores.
    EXPECT_EQ(processor->getHostParameter(HostParameters::cabModel)->getValue(), 0.0f);
    EXPECT_EQ(processor->getHostParameter(HostParameters::cab2Model)->getValue(), 0.0f);
    EXPECT_EQ(value(processor->getChain().getCabSimulator(), 1), 0.0f);
    EXPECT_EQ(processor->getStoredParameterValue(HostParameters::cab2Model), 0.0f);
    // Two cabinet names, then the lock itself.
    EXPECT_EQ(processor->getUndoRedoHandler().getNumActions(), 3);
    // The lock is the program's only: the cabinet simulator's own stays off.
    EXPECT_FALSE(processor->getChain().getCabSimulator().getMetadata("AmpLock").getBool());

    // Off: nothing moves.
    processor->setProgramMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
    set(HostParameters::ampModel, 1.0f);
    // Without the lock the model value 1.0 selects nothing; with it, both names would have gone to
    // "Cab 6".
    EXPECT_EQ(programText("InternalCabinet"), "Cab 4");
}

TEST_F(ProcessorTest, ARefusedCabinetKeepsThePreviousOneAndResumesProcessing)
{
    // The lock is on here, yet a cabinet named directly is accepted. The lock acts when the
    // amplifier model changes, when it is switched on and when a program is applied, not on every
    // change of name.
    processor->setProgramMetadata(MetadataKeys::internalCabinet, Variant("Cab 12"));
    EXPECT_FALSE(processor->setProgramMetadata(MetadataKeys::internalCabinet, Variant("Cab 99")).ok);
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 12");
    // The refusal must leave by a path that resumes processing too; otherwise one wrong name would
    // silence the processor.
    EXPECT_FALSE(processor->isSuspended());
}

TEST_F(ProcessorTest, ApplyingAProgramSetsRoutingCabinetsLockAndTempo)
{
    auto& bank = processor->getProgramBankAggregator().getCurrentBank();
    Pyrix::Program program(processor->getDefaultProgram());
    program.setName("Stereo Rig");
    program.setMetadata(MetadataKeys::routing, Variant("Stereo"));
    program.setMetadata(MetadataKeys::ampCabinetLocked, Variant(false));
    program.setMetadata(MetadataKeys::internalCabinet, Variant("Cab 17"));
    program.setMetadata(MetadataKeys::internalCabinet2, Variant("Cab 33"));
    program.setMetadata(MetadataKeys::presetBpm, Variant(96.0));
    program.setValue(HostParameters::ampModel, 0.9f);
    bank.putProgram(program, false);

    // Copied from the first program, so it still names "Cab 17" and "Cab 33" and has the amplifier
    // model at 0.9. Finding "Cab 6" later can then only come from the lock.
    Pyrix::Program locked(program);
    locked.setName("Locked");
    locked.setMetadata(MetadataKeys::routing, Variant("Mono/Stereo"));
    locked.setMetadata(MetadataKeys::ampCabinetLocked, Variant(true));
    bank.putProgram(locked, false);

    // From a locked program to an unlocked one: its "Amp Model" moves no
    // cabinet, so its own names stay.
    processor->selectProgramByName("Stereo Rig", true);
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Stereo);
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 17");
    EXPECT_EQ(cabText("InternalCabinet2"), "Cab 33");
    EXPECT_FLOAT_EQ(processor->getChain().getAmpSimulator(0).getValue(3), 0.9f);

    // Locked: whatever the program names, both cabinets follow "Amp Model".
    processor->selectProgramByName("Locked", true);
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::MonoStereo);
    EXPECT_EQ(cabText("InternalCabinet"), "Cab 6");
    EXPECT_EQ(cabText("InternalCabinet2"), "Cab 6");
    // The cabinets that the lock selected are written back into the program as well, so its names
    // match what is heard.
    EXPECT_EQ(programText("InternalCabinet2"), "Cab 6");
    // Applying a program is not an undoable step, even though it changes metadata and cabinets on
    // the way.
    EXPECT_FALSE(processor->getUndoRedoHandler().canUndo());
}

TEST_F(ProcessorTest, ApplyingAProgramIsNoEditOfIt)
{
    // Applying writes what follows from the program back into it (the
    // cabinets a locked amplifier model selects, the preset MIDI bindings):
    // that is no unsaved edit, and an edit made before stays one.
    auto& banks = processor->getProgramBankAggregator();
    for (int b = 0; b < banks.getNumBanks(); ++b)
    {
        processor->setCurrentBank(b);
        auto& bank = banks.getCurrentBank();
        // At most four programs of each bank are tried, which keeps the test short while still
        // covering every bank.
        for (int p = 0; p < std::min(bank.getNumPrograms(), 4); ++p)
        {
            SCOPED_TRACE(bank.getName().toStdString() + " / " + bank.getProgram(p)->getName().toStdString());
            processor->selectProgram(p, true);
            EXPECT_FALSE(bank.getCurrentProgram()->isModified());
        }
    }
    // The loop has left the last bank current, so this is the program applied last. Its value is
    // changed directly on the program, which marks it as edited without going through the
    // processor.
    auto& current = *banks.getCurrentBank().getCurrentProgram();
    current.setValue(HostParameters::ampModel, 0.9f);
    ASSERT_TRUE(current.isModified());
    // Selecting the same index applies the edited program again. The edit mark must survive, or
    // the user's unsaved change would look as if it had been saved.
    processor->selectProgram(banks.getCurrentBank().getCurrentProgramIndex(), true);
    EXPECT_TRUE(current.isModified());
}

// ---- Per-project settings --------------------------------------------------------------------

TEST_F(ProcessorTest, InputLevelSetsTheInputGainWithinItsRange)
{
    // Gain is 2 times a factor that runs from -12 dB at level 0 to +12 dB at level 1. For 0.75
    // that is +6 dB, or 2 x 1.9953 = 3.9905. Levels outside 0 to 1 are limited, so 2.0 acts as 1.0
    // and -3.0 as 0.0.
    const std::pair<Variant, float> cases[] = {
        {Variant(0.5), 2.0f},     {Variant(1.0), 7.9621f},  {Variant(int32_t(1)), 7.9621f}, {Variant(0.0), 0.5024f},
        {Variant(0.25), 1.0024f}, {Variant(0.75), 3.9905f}, {Variant(2.0), 7.9621f},        {Variant(-3.0), 0.5024f}};
    for (const auto& [level, gain] : cases)
    {
        processor->setSessionMetadata(MetadataKeys::inputLevel, level);
        EXPECT_NEAR(processor->getChain().getInputGain(), gain, 1e-4);
    }
    // The last table entry left the gain at 0.5024. Had the text been read as a number, the gain
    // would now be 2.0, so the check can tell the two apart.
    processor->setSessionMetadata(MetadataKeys::inputLevel, Variant("0.5"));
    EXPECT_NEAR(processor->getChain().getInputGain(), 0.5024f, 1e-4) << "a text changes nothing";
    // The stored value is the clamped one, so a saved project holds it.
    processor->setSessionMetadata(MetadataKeys::inputLevel, Variant(5.0));
    EXPECT_EQ(processor->getSessionMetadata(MetadataKeys::inputLevel).getDouble(), 1.0);
}

TEST_F(ProcessorTest, GuiScalingFactorIsKeptBetweenHalfAndOne)
{
    processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant(3.0));
    EXPECT_EQ(processor->getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble(), 1.0);
    processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant(0.1));
    EXPECT_EQ(processor->getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble(), 0.5);
    // Numbers outside the range are pulled to its nearest end, but a text is refused with an error
    // and the stored value stays.
    EXPECT_FALSE(processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant("big")).ok);
    EXPECT_EQ(processor->getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble(), 0.5);
    // A NaN slips through ordinary range comparisons, since each of them is false. If it were
    // stored, the next check would fail, because NaN is not equal to any number.
    processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant(std::nan("")));
    EXPECT_EQ(processor->getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble(), 0.5);
}

TEST_F(ProcessorTest, RoutingLockAndTunerSettings)
{
    processor->setSessionMetadata(MetadataKeys::routingLocked, Variant("Stereo"));
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Stereo);
    // Null lifts the lock but leaves the mode that the lock had set. The misspelt text after it
    // does change the mode, falling back to Mono as it does for a program's routing.
    processor->setSessionMetadata(MetadataKeys::routingLocked, Variant());
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Stereo);
    processor->setSessionMetadata(MetadataKeys::routingLocked, Variant("stereo"));
    EXPECT_EQ(processor->getChain().getRoutingMode(), Processor::Mono);

    processor->setSessionMetadata(MetadataKeys::tunerFrequency, Variant(int32_t(432)));
    EXPECT_NEAR(processor->getChain().getTuner().getCalibrationFrequency(), 432.0, 0.01);
    processor->setSessionMetadata(MetadataKeys::tunerFrequency, Variant(440.0));
    EXPECT_NEAR(processor->getChain().getTuner().getCalibrationFrequency(), 440.0, 0.01);
    processor->setSessionMetadata(MetadataKeys::tunerSensitivity, Variant(0.25));
    EXPECT_FLOAT_EQ(value(processor->getChain().getTuner(), 2), 0.25f);

    // The tuner has to be switched on first, because the mute setting only decides whether a
    // running tuner reports Muted or Active.
    processor->getChain().getTuner().setParameter(0, 1.0f);
    processor->setSessionMetadata(MetadataKeys::tunerMute, Variant(true));
    EXPECT_EQ(processor->getChain().getTuner().getProcessingState(), ProcessingState::Muted);
    processor->setSessionMetadata(MetadataKeys::tunerMute, Variant(false));
    EXPECT_EQ(processor->getChain().getTuner().getProcessingState(), ProcessingState::Active);
}

TEST_F(ProcessorTest, SetCurrentBankAppliesItsProgramOnlyOnAChange)
{
    auto& banks = processor->getProgramBankAggregator();
    Pyrix::ProgramBank other("Other", processor->getDefaultProgram(), &PluginProperties::getInstance());
    // An output level of 0.25 makes a gain of 0.5, which differs from the gain of 1.0 now in use,
    // so the check below shows that the other bank's program was really applied.
    other.getCurrentProgram()->setValue(HostParameters::outputLevel, 0.25f);
    banks.putBank(other, false);
    // This undoable edit is a marker. Choosing the bank that is already current must keep it,
    // while a real change of bank applies another program and clears the undo history.
    processor->setProgramMetadataUndoable(MetadataKeys::cabsLinkHPF, Variant(true));
    processor->setCurrentBank(banks.getCurrentBankIndex());
    EXPECT_TRUE(processor->getUndoRedoHandler().canUndo());
    processor->setCurrentBank(banks.indexOfBank("Other"));
    EXPECT_EQ(processor->getChain().getOutputGain(), 0.5f);
    EXPECT_FALSE(processor->getUndoRedoHandler().canUndo());
}

// ---- MIDI commands -----------------------------------------------------------------------------

TEST_F(ProcessorTest, TapTempoSetsThePresetTempoInTheStandaloneProgramOnly)
{
    const Pyrix::MidiBinding tap(1, Pyrix::MidiBinding::tapTempo, Pyrix::MidiBinding::controlChange, 20, 0.0f, 1.0f,
                                 Variant(), false);
    for (int i = 0; i < 3; ++i)
        processor->triggerMidiCommand(tap);
    // Taps are queued for the message thread, so without this run the tempo would be unchanged for
    // the wrong reason and the check would prove nothing.
    pumpMessages();
    EXPECT_EQ(processor->getProgramMetadata(MetadataKeys::presetBpm).getDouble(), 120.0) << "the plug-in ignores taps";

    // Opened long after the processor was built, so whether taps count cannot have been fixed at
    // construction.
    AppTest::StandaloneScope standalone;
    // Three taps within a few milliseconds: the fastest tempo.
    for (int i = 0; i < 3; ++i)
        processor->triggerMidiCommand(tap);
    pumpMessages();
    // A tempo of 960 means 62.5 ms between beats. The taps come much faster than that, so the
    // result is held at the upper limit.
    EXPECT_EQ(processor->getProgramMetadata(MetadataKeys::presetBpm).getDouble(), 960.0);
    EXPECT_TRUE(processor->getUndoRedoHandler().canUndo());
}

// The result is simply to get through: both commands are delivered with no editor to show or hide,
// and handling them must not crash.
TEST_F(ProcessorTest, TunerToggleWithoutAnEditorDoesNothing)
{
    const Pyrix::MidiBinding toggle(1, Pyrix::MidiBinding::tunerShowHide, Pyrix::MidiBinding::controlChange, 21, 0.0f,
                                    1.0f, Variant(), false);
    processor->triggerMidiCommand(toggle);
    processor->triggerMidiCommand(toggle);
    pumpMessages();
    SUCCEED();
}

TEST_F(ProcessorTest, QueuedCommandsDoNotOutliveTheProcessor)
{
    const Pyrix::MidiBinding tap(1, Pyrix::MidiBinding::tapTempo, Pyrix::MidiBinding::controlChange, 20, 0.0f, 1.0f,
                                 Variant(), false);
    AppTest::StandaloneScope standalone;
    processor->triggerMidiCommand(tap);
    processor->getHostParameter(HostParameters::ampModel);
    // With the lock on, a model change from another thread leaves a cabinet selection waiting for
    // the message thread. Together with the tap above, two different kinds of pending work exist
    // when the processor goes away.
    std::thread([this] { set(HostParameters::ampModel, 0.9f); }).join();
    // Destroyed before the message loop runs, so the pending work is delivered, if at all, after
    // its target is gone. The test passes if nothing touches the destroyed processor during the
    // run that follows.
    processor.reset();
    pumpMessages();
    SUCCEED();
}
