/*
 * Pins down what a host sees of the plug-in's parameters and where each one leads. One table of 92
 * rows is checked against a bare prototype program, then against a live processor's parameter list
 * and its VST3 identifier map, so all three have to agree on index, identifier and texts. The
 * binder tests then follow a host index to the simulator parameter it drives, and back again for
 * the amp simulator. The last tests cover the product descriptor: its identity, its folders and
 * what it writes into a saved bank.
 */
#include "app/HostParameters.h"
#include "app/ParameterBindings.h"
#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "core/JSON.h"
#include "framework/ProgramBank.h"
#include "framework/juce_ext/StringConversions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// One expected host parameter; the members stand in the order in which the rows below initialise
// them.
struct Row
{
    // Used for every lookup, so a row is checked against the parameter it names and not against
    // its own position in the array.
    int index;
    // The identifier: the definition's name, the JUCE parameter ID and the entry in the VST3
    // compatibility map all have to equal it, and no two rows may share it.
    const char* name;
    // The display text, which the program keeps as its legacy name and the host gets from getName.
    // It need not be unique: several rows read "Unused".
    const char* shown;
    // A plain value that also serves as the normalised one, since every range runs linearly from 0
    // to 1.
    float defaultValue;
    // JUCE's parameter version hint: 1 up to index 78 and 2 from index 79 on.
    int hint;
};

// Spelled out in full and not built from HostParameters::table, so that a changed name, default or
// hint in the definitions fails a test instead of changing the expectation with it.
const Row expected[] = {
    {0, "Input Level", "Unused", 0.5f, 1},
    {1, "Tuner Status", "Unused", 0.5f, 1},
    {2, "Noise Gate Status", "Unused", 1.0f, 1},
    {3, "Noise Gate Threshold", "Gate", 0.0f, 1},
    {4, "Stomps Status", "Stomp Boxes Status", 0.5f, 1},
    {5, "Delay Status", "Delay Status", 0.5f, 1},
    {6, "Delay Delay Time", "Delay Time", 0.5f, 1},
    {7, "Delay Delay Tempo", "Delay Tempo", 0.5f, 1},
    {8, "Delay BPM Sync", "Delay BPM Sync", 0.5f, 1},
    {9, "Delay Feedback", "Delay Feedback", 0.5f, 1},
    {10, "Delay Mix", "Delay Level", 0.5f, 1},
    {11, "Delay Position", "Delay Position", 0.5f, 1},
    {12, "Reverb Status", "Reverb Status", 0.5f, 1},
    {13, "Reverb Wet Level", "Reverb Mix", 0.5f, 1},
    {14, "Reverb Pre Delay", "Reverb Pre Delay", 0.5f, 1},
    {15, "Reverb Time", "Reverb Decay", 0.5f, 1},
    {16, "Reverb Position", "Reverb Position", 0.5f, 1},
    {17, "OD Status", "Screamer Status", 0.5f, 1},
    {18, "OD Model", "Unused", 0.5f, 1},
    {19, "Amp Status", "Amp Status", 0.5f, 1},
    {20, "Amp Model", "Amp Model", 0.5f, 1},
    {21, "OD1 Drive", "Screamer Drive", 0.5f, 1},
    {22, "OD1 Tone", "Screamer Tone", 0.5f, 1},
    {23, "OD1 Level", "Screamer Gain", 0.5f, 1},
    {24, "Amp1 Mode", "Amp 1 Contour", 0.5f, 1},
    {25, "Amp1 Gain", "Amp 1 Gain", 0.5f, 1},
    {26, "Amp1 Bass", "Amp 1 Bass", 0.5f, 1},
    {27, "Amp1 Mids", "Amp 1 Middle", 0.5f, 1},
    {28, "Amp1 Treble", "Amp 1 Treble", 0.5f, 1},
    {29, "Amp1 Presence", "Amp 1 Presence", 0.5f, 1},
    {30, "Amp1 Volume", "Amp 1 Master", 0.5f, 1},
    {31, "Amp2 Mode", "Amp 2 Channel", 0.5f, 1},
    {32, "Amp2 Gain", "Amp 2 Gain", 0.5f, 1},
    {33, "Amp2 Bass", "Amp 2 Bass", 0.5f, 1},
    {34, "Amp2 Mids", "Amp 2 Mids", 0.5f, 1},
    {35, "Amp2 Treble", "Amp 2 Treble", 0.5f, 1},
    {36, "Amp2 Presence", "Amp 2 Presence", 0.5f, 1},
    {37, "Amp2 Volume", "Amp 2 Master", 0.5f, 1},
    {38, "Amp3 Mode", "Amp 3 Mode", 0.5f, 1},
    {39, "Amp3 Gain", "Amp 3 Gain", 0.5f, 1},
    {40, "Amp3 Bass", "Amp 3 Bass", 0.5f, 1},
    {41, "Amp3 Mids", "Amp 3 Mids", 0.5f, 1},
    {42, "Amp3 Treble", "Amp 3 Treble", 0.5f, 1},
    {43, "Amp3 Presence", "Amp 3 Presence", 0.5f, 1},
    {44, "Amp3 Volume", "Amp 3 Master", 0.5f, 1},
    {45, "Amp4 Mode", "Amp 4 Mode", 0.5f, 1},
    {46, "Amp4 Gain", "Amp 4 Gain", 0.5f, 1},
    {47, "Amp4 Bass", "Amp 4 Bass", 0.5f, 1},
    {48, "Amp4 Mids", "Amp 4 Mids", 0.5f, 1},
    {49, "Amp4 Treble", "Amp 4 Treble", 0.5f, 1},
    {50, "Amp4 Presence", "Amp 4 Presence", 0.5f, 1},
    {51, "Amp4 Volume", "Amp 4 Master", 0.5f, 1},
    {52, "Amp5 Mode", "Amp 5 Mode", 0.5f, 1},
    {53, "Amp5 Gain", "Amp 5 Gain", 0.5f, 1},
    {54, "Amp5 Bass", "Amp 5 Bass", 0.5f, 1},
    {55, "Amp5 Mids", "Amp 5 Mids", 0.5f, 1},
    {56, "Amp5 Treble", "Amp 5 Treble", 0.5f, 1},
    {57, "Amp5 Presence", "Amp 5 Presence", 0.5f, 1},
    {58, "Amp5 Volume", "Amp 5 Master", 0.5f, 1},
    {59, "Amp6 Mode", "Amp 6 Mode", 0.5f, 1},
    {60, "Amp6 Gain", "Amp 6 Volume", 0.5f, 1},
    {61, "Amp6 UltraLow", "Amp 6 Ultra Low", 0.5f, 1},
    {62, "Amp6 UltraHigh", "Amp 6 Ultra High", 0.5f, 1},
    {63, "Amp6 Bass", "Amp 6 Bass", 0.5f, 1},
    {64, "Amp6 Mids", "Amp 6 Midrange", 0.5f, 1},
    {65, "Amp6 Midrange", "Amp 6 Midrange Mode", 0.5f, 1},
    {66, "Amp6 Treble", "Amp 6 Treble", 0.5f, 1},
    {67, "Amp6 Volume", "Amp 6 Master V", 0.5f, 1},
    {68, "Cab Status", "Cab Status", 0.5f, 1},
    {69, "Cab Model", "Unused", 0.0f, 1},
    {70, "Routing", "Unused", 0.5f, 1},
    {71, "Output Level", "Output", 0.5f, 1},
    {72, "Cab Mic X", "Cab 1 Mic X", 0.3f, 1},
    {73, "Cab Mic Y", "Cab 1 Mic Y", 0.5f, 1},
    {74, "Cab Mic Z", "Cab 1 Mic Distance", 0.0f, 1},
    {75, "Cab Mic W", "Cab 1 Mic Angle", 0.0f, 1},
    {76, "Cab HPF", "Cab 1 HPF", 0.0f, 1},
    {77, "Cab LPF", "Cab 1 LPF", 1.0f, 1},
    {78, "Cab Resonance", "Cab 1 Resonance", 0.0f, 1},
    {79, "Cab Phase", "Cab 1 Phase", 0.0f, 2},
    {80, "Cab Level", "Cab 1 Level", 0.5f, 2},
    {81, "Cab2 Model", "Unused", 0.0f, 2},
    {82, "Cab2 Mic X", "Cab 2 Mic X", 0.3f, 2},
    {83, "Cab2 Mic Y", "Cab 2 Mic Y", 0.5f, 2},
    {84, "Cab2 Mic Z", "Cab 2 Mic Distance", 0.0f, 2},
    {85, "Cab2 Mic W", "Cab 2 Mic Angle", 0.0f, 2},
    {86, "Cab2 HPF", "Cab 2 HPF", 0.0f, 2},
    {87, "Cab2 LPF", "Cab 2 LPF", 1.0f, 2},
    {88, "Cab2 Resonance", "Cab 2 Resonance", 0.0f, 2},
    {89, "Cab2 Phase", "Cab 2 Phase", 0.0f, 2},
    {90, "Cab2 Level", "Cab 2 Level", 0.5f, 2},
    {91, "Balance", "Cabs Balance", 0.0f, 2},
};

class HostParametersTest : public ::testing::Test
{
protected:
    // Constructed before each test body and destroyed after it, so a processor local to the body
    // lives and dies while JUCE is initialised. The tests that create no processor use plain TEST
    // without it.
    juce::ScopedJuceInitialiser_GUI juce;
};
}

// Needs no processor: a failure here lies in the definitions themselves, while one in the next
// test alone points at how the processor hands them to the host.
TEST(HostParameterTable, NinetyTwoDistinctDefinitionsOnThePrototype)
{
    ASSERT_EQ(std::size(expected), 92u);
    Pyrix::Program prototype("Default", 92, Pyrix::String());
    HostParameters::defineAll(prototype);
    ASSERT_EQ(prototype.getNumParameters(), 92);
    // A set keeps one copy of equal names, so its final size of 92 proves the names distinct. As
    // each parameter's name is compared with its row, that holds for the prototype too.
    std::set<std::string> names;
    for (const Row& row : expected)
    {
        SCOPED_TRACE(row.name);
        const auto* parameter = prototype.getParameter(row.index);
        EXPECT_EQ(parameter->name.toStdString(), row.name);
        EXPECT_EQ(prototype.getParameterLegacyName(row.index).toStdString(), row.shown);
        // Exact comparison is right here: the value is expected to be stored unchanged, with no
        // arithmetic that could round it. A fresh prototype also has its current value equal to
        // its default.
        EXPECT_EQ(parameter->value, row.defaultValue);
        EXPECT_EQ(parameter->defaultValue, row.defaultValue);
        EXPECT_EQ(parameter->spec.versionHint, row.hint);
        EXPECT_FALSE(parameter->spec.metaFlag);
        EXPECT_EQ(parameter->spec.kind, 1);
        EXPECT_EQ(parameter->spec.decimals, 2);
        EXPECT_EQ(parameter->spec.unit.toStdString(), "");
        // The range from 0 to 1 without a curve makes plain and normalised values the same number:
        // the 0.3 of "Cab Mic X" is 0.3 to the host as well. The later tests rely on this when
        // they compare the two directly.
        EXPECT_EQ(parameter->spec.range.start, 0.0f);
        EXPECT_EQ(parameter->spec.range.end, 1.0f);
        EXPECT_EQ(parameter->spec.range.curveType, Pyrix::ParameterRange::Linear);
        EXPECT_EQ(parameter->spec.range.skew, 0.0f);
        EXPECT_EQ(parameter->spec.range.pivot, 0.0f);
        // Both ends have to belong to the range because defaults sit on them, such as 0.0 for the
        // gate threshold and 1.0 for "Cab LPF".
        EXPECT_TRUE(parameter->spec.range.includesStart);
        EXPECT_TRUE(parameter->spec.range.includesEnd);
        names.insert(row.name);
    }
    EXPECT_EQ(names.size(), 92u);
}

TEST_F(HostParametersTest, TheHostSeesNinetyTwoFloatParametersInIndexOrder)
{
    VDKSonavelXQAudioApplication processor;
    // The host starts from the current program (the artist's first factory
    // program in a fresh home).
    const Pyrix::Program& current = *processor.getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    const auto& parameters = processor.getParameters();
    // Fatal, because the rows index into this list below.
    ASSERT_EQ(parameters.size(), 92);
    int unused = 0;
    int programmed = 0;
    for (const Row& row : expected)
    {
        SCOPED_TRACE(row.name);
        // The list holds base class pointers, while the identifier and the range are members of
        // the derived parameter types. The cast gives null for any other type, hence the fatal
        // check before the first use.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(parameters[row.index]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), juce::String(row.name));
        EXPECT_EQ(parameter->getVersionHint(), row.hint);
        // The argument is the maximum length; 1000 is far above the longest text, so nothing is
        // cut off.
        EXPECT_EQ(parameter->getName(1000), juce::String(row.shown));
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());
        EXPECT_EQ(parameter->getLabel(), juce::String());
        EXPECT_EQ(parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ(parameter->range.start, 0.0f);
        EXPECT_EQ(parameter->range.end, 1.0f);
        // The host's default is the table's default whatever program is
        // current; the value is the current program's.
        EXPECT_FLOAT_EQ(parameters[row.index]->getDefaultValue(), row.defaultValue);
        // Read through the base pointer because AudioParameterFloat keeps its override of getValue
        // private. The host gets a normalised value, which the 0 to 1 range makes comparable with
        // the program's own.
        EXPECT_FLOAT_EQ(parameters[row.index]->getValue(), current.getParameterValue(row.index));
        if (current.getParameterValue(row.index) != row.defaultValue)
            ++programmed;
        // Converted to a string so that the characters are compared; == on two const char pointers
        // would compare addresses.
        if (std::string(row.shown) == "Unused")
            ++unused;
    }
    // The rows 0, 1, 2, 18, 69, 70 and 81. They keep their places in the list so that the indices
    // after them do not move.
    EXPECT_EQ(unused, 7);
    // The factory program differs from the table, so defaults and values are
    // told apart above.
    EXPECT_GT(programmed, 0);
    // Two texts that differ from their identifiers, "Amp6 Volume" and "Noise Gate Threshold",
    // stated without the table.
    EXPECT_EQ(parameters[67]->getName(100), "Amp 6 Master V");
    EXPECT_EQ(parameters[3]->getName(100), "Gate");
}

TEST_F(HostParametersTest, AValueTextHasTwoDecimals)
{
    VDKSonavelXQAudioApplication processor;
    auto* parameter = processor.getParameters()[25];
    // Takes a normalised value, as a host sends it. Index 25 is "Amp1 Gain", and its 0 to 1 range
    // leaves 0.37 as it is.
    parameter->setValueNotifyingHost(0.37f);
    EXPECT_EQ(parameter->getCurrentValueAsText().trim(), "0.37");
    // Read straight after the change with no message loop run in between, so the processor's own
    // copy has to be updated within the call.
    EXPECT_FLOAT_EQ(processor.getStoredParameterValue(25), 0.37f);
}

TEST_F(HostParametersTest, TheClientExtensionsListEveryIdentifierByIndex)
{
    VDKSonavelXQAudioApplication first;
    VDKSonavelXQAudioApplication second;
    auto* extensions = first.getVST3ClientExtensions();
    // Asking twice gives the same object, while the next check shows that each processor has its
    // own.
    EXPECT_EQ(extensions, first.getVST3ClientExtensions());
    EXPECT_NE(static_cast<void*>(extensions), static_cast<void*>(second.getVST3ClientExtensions()));
    const Steinberg::TUID zeros = {};
    const auto ids = extensions->getCompatibleParameterIds(zeros);
    ASSERT_EQ(ids.size(), 92u);
    // The map's key is the parameter's index as a 32-bit number and its value the identifier. at()
    // throws on a missing key, so a gap fails the test rather than adding an empty entry.
    for (const Row& row : expected)
        EXPECT_EQ(ids.at(static_cast<std::uint32_t>(row.index)), juce::String(row.name));
}

// ---- Binders ---------------------------------------------------------------------------

TEST(ParameterBindings, EveryBoundIndexLandsOnItsTargetInExactlyOneBinder)
{
    TunerParameterBindings tuner;
    NoiseGateParameterBindings gate;
    DelayParameterBindings delay;
    ReverbParameterBindings reverb;
    AmpSimParameterBindings amp;
    CabSimParameterBindings cab;
    // The position in this array is the binder number used in the expected pairs: 0 is the tuner,
    // 4 the amp simulator and 5 the cabinets.
    const Pyrix::ParameterBinder* binders[] = {&tuner, &gate, &delay, &reverb, &amp, &cab};

    // source -> (binder, target)
    std::map<int, std::pair<int, int>> expectedTargets = {
        {1, {0, 0}},  {2, {1, 0}},  {3, {1, 1}},  {5, {2, 0}},  {6, {2, 1}},  {7, {2, 2}},  {8, {2, 3}}, {9, {2, 4}},
        {10, {2, 6}}, {12, {3, 0}}, {13, {3, 2}}, {14, {3, 3}}, {15, {3, 9}}, {68, {5, 0}}, {69, {5, 1}}};
    // Sources 17 to 67 go to the amp simulator in one unbroken run, target = source - 17: "Amp1
    // Presence" at 29 lands on 12.
    for (int k = 0; k <= 50; ++k)
        expectedTargets[17 + k] = {4, k};
    // Sources 72 to 91 continue after the cabinet targets 0 and 1, which 68 and 69 take. As 70 and
    // 71 are not bound, the offset changes from 68 to 70: "Cab Level" at 80 lands on 10.
    for (int k = 0; k < 20; ++k)
        expectedTargets[72 + k] = {5, 2 + k};

    // Goes through all 92 sources, the unbound ones too, so a binding nobody expects is found as
    // well as a missing one.
    for (int source = 0; source < 92; ++source)
    {
        SCOPED_TRACE(source);
        int owners = 0;
        for (int b = 0; b < 6; ++b)
        {
            if (!binders[b]->hasSourceIndex(source))
                continue;
            ++owners;
            // Has to come before the lookups below: operator[] would insert an absent source and
            // so falsify the later count and size checks.
            ASSERT_TRUE(expectedTargets.count(source));
            EXPECT_EQ(b, expectedTargets[source].first);
            EXPECT_EQ(binders[b]->getTargetIndex(source), expectedTargets[source].second);
        }
        // Catches a source claimed by two binders, which the checks inside the loop could each
        // pass.
        EXPECT_EQ(owners, expectedTargets.count(source) ? 1 : 0);
    }
    // 15 listed pairs, 51 amp simulator sources and 20 cabinet sources; the six indices below make
    // up the rest of the 92.
    EXPECT_EQ(expectedTargets.size(), 86u);
    for (int unbound : {0, 4, 11, 16, 70, 71})
        EXPECT_EQ(expectedTargets.count(unbound), 0u);
    // The cabinet binder also maps by name: one name changes on the way, the other passes through
    // as it is.
    EXPECT_EQ(cab.getTargetName("AmpCabinetLocked").toStdString(), "AmpLock");
    EXPECT_EQ(cab.getTargetName("IRPath2").toStdString(), "IRPath2");
    EXPECT_EQ(cab.getNumNameBindings(), 5);
}

// A product parameter in the amp simulator's block, found by the simulator's
// own names for it, is the host parameter of that name, and its binding
// reaches that simulator parameter.
TEST(ParameterBindings, TheAmpSimulatorsNamedParametersAreTheHostParametersOfTheirNames)
{
    struct Route
    {
        const char* hostName;
        int simulatorIndex;
    };
    // Samples from the pedal, the model selector and several amps. The sixth amp uses the bass
    // constants because its controls differ from the others': it has Ultra Low, Ultra High and a
    // midrange mode.
    const Route routes[] = {
        {"OD Status", AmpSimulator::odStatus},
        {"Amp Model", AmpSimulator::ampModel},
        {"OD1 Level", AmpSimulator::od1Level},
        {"Amp1 Mode", AmpSimulator::modelParameter(AmpSimulator::uberschallModel, AmpSimulator::guitarMode)},
        {"Amp2 Gain", AmpSimulator::modelParameter(AmpSimulator::jcm800Model, AmpSimulator::guitarGain)},
        {"Amp4 Presence", AmpSimulator::modelParameter(AmpSimulator::superReverbModel, AmpSimulator::guitarPresence)},
        {"Amp5 Volume", AmpSimulator::modelParameter(AmpSimulator::bassmanModel, AmpSimulator::guitarVolume)},
        {"Amp6 Mode", AmpSimulator::modelParameter(AmpSimulator::svtModel, AmpSimulator::bassMode)},
        {"Amp6 UltraHigh", AmpSimulator::modelParameter(AmpSimulator::svtModel, AmpSimulator::bassUltraHigh)},
        {"Amp6 Volume", AmpSimulator::modelParameter(AmpSimulator::svtModel, AmpSimulator::bassVolume)},
    };
    AmpSimParameterBindings amp;
    for (const Route& route : routes)
    {
        SCOPED_TRACE(route.hostName);
        const int host = HostParameters::ampSimulatorParameter(route.simulatorIndex);
        // Fatal bounds, since the result indexes the table and the binder next.
        ASSERT_GE(host, HostParameters::firstAmpSimulatorParameter);
        ASSERT_LE(host, HostParameters::lastAmpSimulatorParameter);
        // The round trip alone would not notice an offset that is wrong in both directions;
        // comparing the name ties the index to the intended control.
        EXPECT_STREQ(HostParameters::table[static_cast<size_t>(host)].name, route.hostName);
        ASSERT_TRUE(amp.hasSourceIndex(host));
        // The way back: the helper went from simulator to host, the binder goes from host to
        // simulator. "Amp2 Gain" is host 32 and simulator 15.
        EXPECT_EQ(amp.getTargetIndex(host), route.simulatorIndex);
    }
}

// ---- Descriptor -------------------------------------------------------------------------

TEST(PluginPropertiesTest, IdentityAndDataFolders)
{
    const PluginProperties& properties = PluginProperties::getInstance();
    EXPECT_EQ(&properties, &PluginProperties::getInstance());
    // The four characters packed into one integer with the first in the highest byte, giving
    // 0x56445851.
    EXPECT_EQ(properties.getPluginCode(), ('V' << 24) | ('D' << 16) | ('X' << 8) | 'Q');
    EXPECT_EQ(properties.getName().toStdString(), "VDK Sonavel - Corvane");
    EXPECT_EQ(properties.getDisplayName().toStdString(), "VDK Sonavel - Corvane");
    EXPECT_EQ(properties.getDescription().toStdString(), "VDK Sonavel - Corvane");
    EXPECT_EQ(properties.getVendor().toStdString(), "Vardeck");
    EXPECT_EQ(properties.getVersionNumber(), 2030);
    EXPECT_EQ(properties.getVersionString(0).toStdString(), "2.0.3");
    // The argument selects the form: 0 gives three parts, 1 adds the fourth, matching the four
    // digits of the version number 2030.
    EXPECT_EQ(properties.getVersionString(1).toStdString(), "2.0.3.0");
    EXPECT_EQ(properties.getBuild().toStdString(), "165");
    EXPECT_EQ(properties.getVersionText().toStdString(), "2.0.3");
    EXPECT_EQ(properties.getParameterCount(), 92);
    EXPECT_EQ(properties.getFullName().toStdString(), "VDK Sonavel - Corvane v2.0.3 x86_64");

    // Looked up at run time, so the expected paths follow the home directory the tests run in.
    const std::string documents = Pyrix::File::specialLocationPath(Pyrix::File::userDocuments).toStdString();
    EXPECT_EQ(properties.getBanksFolder().getPath().toStdString(), documents + "/VDK/Sonavel/Corvane/Banks");
    // Compares addresses: the free function has to hand out the descriptor's own folder object,
    // not an equal copy.
    EXPECT_EQ(&banksFolderPath(), &properties.getBanksFolder());
    EXPECT_EQ(properties.getGlobalMidiBindingsFile().getPath().toStdString(),
              documents + "/VDK/Sonavel/Corvane/GlobalMidiBindings.rdmb");
    EXPECT_EQ(properties.getUserGuideFile().getPath().toStdString(),
              documents + "/VDK/Sonavel/Corvane/Manual/VDK Sonavel Corvane User Guide.pdf");
    const std::string data = Pyrix::File::specialLocationPath(Pyrix::File::commonApplicationData).toStdString();
    EXPECT_EQ(properties.getResourcesFolder().getPath().toStdString(), data + "/VDK/Sonavel/Corvane/Resources");
    EXPECT_EQ(properties.getResourceArchiveExtension().toStdString(), "rsc");
    EXPECT_EQ(properties.getMidiBindingsFileExtension().toStdString(), "rdmb");
    // rfind with position 0 can match only at the start, which makes this a test for a prefix: the
    // documents folder has to lie in the temporary home.
    EXPECT_EQ(documents.rfind(PyrixTest::temporaryHome(), 0), 0u) << "tests never touch the real home";
}

TEST(PluginPropertiesTest, ABankOfTheProductNamesTheProductInItsApplicationObject)
{
    Pyrix::Program prototype("Default", 92, Pyrix::String());
    HostParameters::defineAll(prototype);
    // The descriptor passed here is where the bank takes the name, vendor and version of its
    // application object from.
    Pyrix::ProgramBank bank("Mine", prototype, &PluginProperties::getInstance());
    Pyrix::Variant json(Pyrix::Variant::Type::Object);
    bank.toJson(json);
    const std::string text = Pyrix::JSON::toJsonText(json).toStdString();
    // Matches the serialised text literally, so the order of the keys and the spaces around colons
    // and braces count as well as the values.
    EXPECT_NE(text.find("\"Application\" : { \"Name\" : \"VDK Sonavel - Corvane\", \"Vendor\" : \"Vardeck\", "
                        "\"Version\" : \"2.0.3\" }"),
              std::string::npos)
        << text;
}
