// Loads the built VST3 bundle through JUCE's own VST3 hosting classes, as a
// JUCE-based host would: its description and class identity, channel
// layouts, the 92 parameters, rendering, automation in the middle of a block
// and a state round trip into a second instance.
#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "support/JuceVst3Host.h"
#include "support/PluckedStrings.h"
#include "support/PluginFiles.h"
#include "support/RenderDifference.h"
#include "UsageReportRows.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using PluginTest::JuceVst3Host;

juce::VST3PluginFormat& format()
{
    return JuceVst3Host::format();
}

juce::PluginDescription describe()
{
    juce::OwnedArray<juce::PluginDescription> types;
    format().findAllTypesForFile(types, PluginTest::vst3Bundle());
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> load(const juce::AudioChannelSet& in = juce::AudioChannelSet::stereo(),
                                                const juce::AudioChannelSet& out = juce::AudioChannelSet::stereo(),
                                                bool offline = false)
{
    juce::String error;
    auto instance = format().createInstanceFromDescription(describe(), rate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot load " << PluginTest::vst3Bundle() << ": " << error.toStdString();
        return nullptr;
    }
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    EXPECT_TRUE(instance->setBusesLayout(layout));
    // Offline: JUCE's hosting sets the VST3 offline process mode in the
    // processing setup, as a host does for an export.
    instance->setNonRealtime(offline);
    instance->prepareToPlay(rate, blockSize);
    return instance;
}

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance, const char* shownName)
{
    for (auto* p : instance.getParameters())
        if (p->getName(100) == shownName)
            return p;
    ADD_FAILURE() << "no parameter " << shownName;
    return nullptr;
}

// Renders the mono input (into every input channel) in host blocks of
// blockSize; a block is cut in two where splitAt falls inside it (a host
// applying automation at that sample), and before the cut's second part
// atSplit runs.
std::vector<std::vector<float>> render(juce::AudioPluginInstance& instance, const std::vector<float>& input,
                                       long splitAt = -1, const std::function<void()>& atSplit = {})
{
    const int inChannels = instance.getTotalNumInputChannels();
    const int outChannels = instance.getTotalNumOutputChannels();
    const int channels = std::max(inChannels, outChannels);
    std::vector<std::vector<float>> out(static_cast<std::size_t>(outChannels), std::vector<float>(input.size()));
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    auto run = [&](std::size_t pos, int n) {
        buffer.setSize(channels, n, false, false, true);
        buffer.clear();
        for (int c = 0; c < inChannels; ++c)
            buffer.copyFrom(c, 0, input.data() + pos, n);
        midi.clear();
        instance.processBlock(buffer, midi);
        for (int c = 0; c < outChannels; ++c)
            std::memcpy(out[static_cast<std::size_t>(c)].data() + pos, buffer.getReadPointer(c),
                        sizeof(float) * static_cast<std::size_t>(n));
    };
    for (std::size_t pos = 0; pos < input.size(); pos += blockSize)
    {
        const int n = static_cast<int>(std::min<std::size_t>(blockSize, input.size() - pos));
        if (splitAt > static_cast<long>(pos) && splitAt < static_cast<long>(pos) + n)
        {
            const int first = static_cast<int>(splitAt - static_cast<long>(pos));
            run(pos, first);
            atSplit();
            run(pos + static_cast<std::size_t>(first), n - first);
        }
        else
        {
            run(pos, n);
        }
    }
    return out;
}

double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return INFINITY;
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, static_cast<double>(std::abs(a[i] - b[i])));
    return m;
}

bool finiteAndAudible(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
    {
        if (!std::isfinite(x))
            return false;
        sum += static_cast<double>(x) * x;
    }
    return !v.empty() && std::sqrt(sum / static_cast<double>(v.size())) > 1e-3;
}
}

TEST(Vst3Host, TheBundleDescribesTheProduct)
{
    const juce::PluginDescription d = describe();
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_EQ(d.name, "VDK Sonavel - Corvane");
    EXPECT_EQ(d.manufacturerName, "Vardeck");
    EXPECT_EQ(d.version, "2.0.3");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
}

TEST(Vst3Host, TheClassIdentifierCarriesTheManufacturerAndPlugInCodes)
{
    const std::string library = PluginTest::vst3Bundle() + "/Contents/x86_64-linux/" +
                                std::filesystem::path(PluginTest::vst3Bundle()).stem().string() + ".so";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using Entry = bool (*)(void*);
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<Entry>(::dlsym(handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(::dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory>(::dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr);
    ASSERT_TRUE(moduleEntry(handle));
    Steinberg::IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    bool found = false;
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(i, &info), Steinberg::kResultOk);
        if (std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        found = true;
        EXPECT_STREQ(info.name, "VDK Sonavel - Corvane");
        // The component's identifier: a fixed first half, then the
        // manufacturer code and the plug-in code, most significant byte first.
        EXPECT_EQ(std::memcmp(info.cid + 8, "VDKTVDXQ", 8), 0);
    }
    EXPECT_TRUE(found);
    factory->release();
    moduleExit();
    ::dlclose(handle);
}

TEST(Vst3Host, MonoToMonoMonoToStereoAndStereoToStereoAreTheLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    const std::vector<Case> cases = {{Set::mono(), Set::mono(), true},
                                     {Set::mono(), Set::stereo(), true},
                                     {Set::stereo(), Set::stereo(), true},
                                     {Set::stereo(), Set::mono(), false}};
    juce::String error;
    auto instance = format().createInstanceFromDescription(describe(), rate, blockSize, error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    for (const Case& c : cases)
    {
        SCOPED_TRACE((c.in.getDescription() + " to " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(instance->checkBusesLayoutSupported(layout), c.supported);
    }
    // Each accepted layout processes: with the same guitar signal on every
    // input, every output channel carries the mono chain's sound (the
    // factory default program runs the mono road).
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 0.5);
    std::vector<float> monoChain;
    for (const Case& c : cases)
    {
        if (!c.supported)
            continue;
        SCOPED_TRACE((c.in.getDescription() + " to " + c.out.getDescription()).toStdString());
        auto loaded = load(c.in, c.out);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getTotalNumInputChannels(), c.in.size());
        EXPECT_EQ(loaded->getTotalNumOutputChannels(), c.out.size());
        const auto output = render(*loaded, input);
        ASSERT_EQ(output.size(), static_cast<std::size_t>(c.out.size()));
        if (monoChain.empty())
            monoChain = output[0];
        for (const auto& channel : output)
        {
            EXPECT_TRUE(finiteAndAudible(channel));
            // Equal to rounding: instances of the chain differ in the last
            // bit from run to run.
            EXPECT_LE(maxDifference(channel, monoChain), 1e-6);
        }
    }
}

TEST(Vst3Host, ListsThe92ParametersUnderTheirHostNames)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();
    // The product's 92, then what JUCE's VST3 wrapper adds: its bypass, its
    // program selector (over the program list) and, as VST3 has no MIDI
    // controller events, one stand-in parameter per MIDI channel and
    // controller (130 each), which the host cannot automate.
    ASSERT_EQ(parameters.size(), HostParameters::count + 2 + 16 * 130);
    for (int i = 0; i < HostParameters::count; ++i)
    {
        const HostParameters::Definition& d = HostParameters::table[static_cast<std::size_t>(i)];
        EXPECT_EQ(parameters[i]->getName(100), juce::String(d.legacyName != nullptr ? d.legacyName : d.name)) << i;
        EXPECT_TRUE(parameters[i]->isAutomatable()) << i;
    }
    EXPECT_EQ(parameters[HostParameters::count]->getName(100), "Bypass");
    EXPECT_EQ(parameters[HostParameters::count + 1]->getName(100), "Program");
    for (int i = HostParameters::count + 2; i < parameters.size(); ++i)
    {
        EXPECT_TRUE(parameters[i]->getName(100).startsWith("MIDI CC ")) << i;
        EXPECT_FALSE(parameters[i]->isAutomatable()) << i;
    }
}

TEST(Vst3Host, AutomationInTheMiddleOfABlockTakesEffectAtThatSample)
{
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.0);
    auto reference = load();
    auto automated = load();
    ASSERT_TRUE(reference != nullptr && automated != nullptr);
    juce::AudioProcessorParameter* output = parameterNamed(*automated, "Output");
    ASSERT_NE(output, nullptr);
    const float before = output->getValue();
    ASSERT_GT(before, 0.0f);

    const long at = 20 * blockSize + 200;
    const auto expected = render(*reference, input);
    const auto actual = render(*automated, input, at, [&] { output->setValueNotifyingHost(before * 0.5f); });
    EXPECT_FLOAT_EQ(output->getValue(), before * 0.5f);

    // The output level scales the end of the chain: the same sound up to the
    // automated sample; from that sample on the gain glides down (so the
    // change does not click) and is half within 80 ms.
    const long settled = at + static_cast<long>(0.08 * rate);
    for (std::size_t c = 0; c < expected.size(); ++c)
    {
        ASSERT_TRUE(finiteAndAudible(actual[c]));
        long firstDifferent = -1, mismatches = 0, outsideGlide = 0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const long position = static_cast<long>(i);
            const float full = expected[c][i];
            const float tolerance = 1e-6f * std::max(1.0f, std::abs(full));
            if (position >= at && position < settled)
            {
                // Between the old gain and the new one.
                const float a = std::abs(actual[c][i]);
                if (a > std::abs(full) + tolerance || a < 0.5f * std::abs(full) - tolerance)
                    ++outsideGlide;
                if (firstDifferent < 0 && std::abs(actual[c][i] - full) > tolerance)
                    firstDifferent = position;
                continue;
            }
            const float want = position < at ? full : full * 0.5f;
            if (std::abs(actual[c][i] - want) > tolerance)
            {
                if (firstDifferent < 0)
                    firstDifferent = position;
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "channel " << c << ", first at sample " << firstDifferent;
        EXPECT_EQ(outsideGlide, 0) << "channel " << c;
        EXPECT_GE(firstDifferent, at) << "channel " << c;
        EXPECT_LE(firstDifferent, at + 2) << "channel " << c;
    }
}

TEST(Vst3Host, AStateRestoredIntoASecondInstanceGivesIdenticalOutput)
{
    // Every instance renders offline (as for an export): the cabinet
    // responses and the hand-overs a locked amp model or a restored state
    // makes are completed at the block start, so the output does not depend
    // on the threads' timing. After the settings arrive, silence in blocks
    // with pauses in between lets the parameters glide to their values.
    const auto stereo = juce::AudioChannelSet::stereo();
    const std::vector<float> silence(512, 0.0f);
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.0);
    auto first = load(stereo, stereo, true);
    ASSERT_NE(first, nullptr);
    for (const auto& [name, value] : std::vector<std::pair<const char*, float>>{{"Amp Model", 0.9f},
                                                                                {"Amp 1 Gain", 0.8f},
                                                                                {"Delay Status", 1.0f},
                                                                                {"Delay Level", 0.6f},
                                                                                {"Output", 0.3f}})
        if (auto* p = parameterNamed(*first, name))
            p->setValueNotifyingHost(value);
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        render(*first, silence);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto second = load(stereo, stereo, true);
    auto third = load(stereo, stereo, true);
    auto untouched = load(stereo, stereo, true);
    ASSERT_TRUE(second != nullptr && third != nullptr && untouched != nullptr);
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    third->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    {
        render(*second, silence);
        render(*third, silence);
        render(*untouched, silence);
    }
    for (int i = 0; i < HostParameters::count; ++i)
        EXPECT_EQ(second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue()) << i;

    const auto a = render(*first, input);
    const auto b = render(*second, input);
    const auto c = render(*untouched, input);
    const auto d = render(*third, input);
    for (std::size_t ch = 0; ch < a.size(); ++ch)
    {
        EXPECT_TRUE(finiteAndAudible(a[ch]));
        EXPECT_EQ(maxDifference(b[ch], d[ch]), 0.0) << "channel " << ch << " differs between two restored instances";
        EXPECT_EQ(maxDifference(a[ch], b[ch]), 0.0)
            << "channel " << ch << " differs between the saving and a restored instance";
        EXPECT_GT(maxDifference(a[ch], c[ch]), 1e-3) << "the state carried none of the changed parameters";
    }
}

// A host that sets parameters after preparing and before the first block
// (restoring a session, automation from the first sample): offline the first
// block takes them as its starting state, with no model crossfade, no glide
// from the defaults and no cabinet fade, as when they were set before the
// preparation.
TEST(Vst3Host, ParametersSetBetweenThePreparationAndTheFirstBlockPlayAsIfSetBeforeIt)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 0.5);
    using Settings = std::vector<std::pair<const char*, float>>;
    // The SVT and the JCM800 with their own cabinets (locked).
    for (const Settings& settings :
         {Settings{{"Amp Model", 1.0f}}, Settings{{"Amp Model", 0.25f}, {"Amp 2 Gain", 0.9f}, {"Output", 0.3f}}})
    {
        SCOPED_TRACE(settings.front().second);
        auto setAll = [&settings](juce::AudioPluginInstance& instance) {
            for (const auto& [name, value] : settings)
                if (auto* p = parameterNamed(instance, name))
                    p->setValueNotifyingHost(value);
        };
        auto before = load(stereo, stereo, true);
        auto after = load(stereo, stereo, true);
        ASSERT_TRUE(before != nullptr && after != nullptr);
        setAll(*before);
        before->releaseResources();
        before->prepareToPlay(rate, blockSize);
        setAll(*after);
        const auto expected = render(*before, input);
        const auto actual = render(*after, input);
        for (std::size_t ch = 0; ch < expected.size(); ++ch)
        {
            EXPECT_TRUE(finiteAndAudible(expected[ch]));
            EXPECT_LT(PluginTest::differenceDb(actual[ch], expected[ch], 0.1, rate), -100.0)
                << "channel " << ch << ": the first 100 ms differ";
        }
    }
}

TEST(Vst3Host, EverythingThePlugInWritesIsInTheTemporaryHome)
{
    const PluginTest::FolderSnapshot bundle(PluginTest::vst3Bundle());
    {
        auto instance = load();
        ASSERT_NE(instance, nullptr);
        render(*instance, PluginTest::pluckedStrings(rate, 0.25));
    }
    EXPECT_EQ(bundle.changes(), "") << "the bundle changed";
    PluginTest::expectFactoryBanksInTemporaryHome();
}

TEST(Vst3Host, TheProgramListIsTheFactoryPrograms)
{
    // The product's own list, from a processor of this process.
    const std::unique_ptr<VDKSonavelXQAudioApplication> product(
        static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    ASSERT_NE(product, nullptr);
    const FactoryProgramList& factory = product->getFactoryPrograms();
    ASSERT_EQ(factory.size(), 45);

    auto instance = load();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getNumPrograms(), factory.size());
    std::set<juce::String> names;
    for (int i = 0; i < factory.size(); ++i)
    {
        EXPECT_EQ(instance->getProgramName(i), juce::String::fromUTF8(factory.getDisplayName(i).c_str())) << i;
        EXPECT_TRUE(names.insert(instance->getProgramName(i)).second) << "repeated " << instance->getProgramName(i);
    }
    EXPECT_EQ(instance->getProgramName(0), "Corvane: 01 XQ Amp 1");
    EXPECT_EQ(instance->getProgramName(44), "Derrowin: 07 Night Walk");
    EXPECT_EQ(instance->getCurrentProgram(), factory.getDefaultIndex());
}

// A host that has the system's SQLite loaded before the plug-in (Audacity
// links it): the plug-in renders, and its usage reports reach its own
// encrypted report database, closed in a row of the block's rate and length
// when the instance ends.
TEST(Vst3Host, RendersAndWritesItsUsageReportsInAHostThatLoadedTheSystemsSqliteFirst)
{
    if (!PluginTest::loadSystemSqliteBefore(PluginTest::sharedObjectIn(PluginTest::vst3Bundle())))
        GTEST_SKIP() << "the plug-in was loaded before: this test needs a process of its own";
    const std::vector<float> block = PluginTest::pluckedStrings(rate, blockSize / rate);
    {
        auto instance = load();
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(PluginTest::renderUntilReportsAreTaken(
            [&] {
                for (const auto& channel : render(*instance, block))
                    ASSERT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return std::isfinite(x); }));
            },
            30000));
    }
    PluginTest::expectTheLastUsageReportRowClosed(48000, 512);
}
