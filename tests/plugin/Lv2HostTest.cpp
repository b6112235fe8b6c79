// Loads the built LV2 bundle by its URI through lilv, the way LV2 hosts do,
// with the feature sets hosts pass (Ardour's and jalv's, Audacity's 8-byte
// options, only the URID map): ports, control ports, presets, rendering at
// several rates, block sizes and channel connections, and a saved state
// restored into a second instance.
#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "app/presets/FactoryBanks.h"
#include "framework/juce_ext/HostParameterBuilder.h"
#include "support/PluckedStrings.h"
#include "support/HighBandPeak.h"
#include "support/Lv2Bundle.h"
#include "support/PluginFiles.h"
#include "support/RenderDifference.h"
#include "UsageReportRows.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using PluginTest::UridMap;

// The world of the bundle: LV2_PATH names only the build's LV2 folder, so
// the plug-in is found by its URI as an installed one would be.
class World
{
public:
    World()
    {
        world = PluginTest::loadBundleWorld(plugin);
        // lilv reads a plug-in's data files on first use of the plug-in;
        // the queries on the world below need them read.
        if (plugin != nullptr)
            lilv_node_free(lilv_plugin_get_name(plugin));
    }
    ~World()
    {
        for (LilvNode* n : nodes)
            lilv_node_free(n);
        lilv_world_free(world);
    }

    const LilvNode* node(const char* uri)
    {
        nodes.push_back(lilv_new_uri(world, uri));
        return nodes.back();
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

private:
    std::vector<LilvNode*> nodes;
};

World& world()
{
    static World instance;
    return instance;
}

// What a host passes at instantiation.
enum class HostFeatures
{
    // URID map and unmap, options (4-byte integer block lengths), bounded
    // block length: what Ardour and jalv pass.
    full,
    // The block-length options as 8-byte integers, as Audacity passes them.
    wideOptions,
    // Only the URID map.
    mapOnly,
    // Nothing at all, as lv2apply.
    none
};

// Which of the optional audio ports a host connects.
struct Connections
{
    bool rightInput = true;
    bool rightOutput = true;
};

// One plug-in instance with its ports connected, fed in fixed blocks.
class Instance
{
public:
    // controlsBeforeActivation: port values a host (lv2apply) sets after
    // connecting the ports and before activating the instance.
    Instance(double rate, int maxBlock, HostFeatures host = HostFeatures::full, Connections connections = {},
             const std::vector<std::pair<std::string, float>>& controlsBeforeActivation = {})
        : sampleRate(static_cast<float>(rate)), maxBlockLength(maxBlock), wideMaxBlockLength(maxBlock)
    {
        auto& m = UridMap::get();
        const LV2_URID atomInt = m.map(LV2_ATOM__Int);
        const LV2_URID atomFloat = m.map(LV2_ATOM__Float);
        if (host == HostFeatures::wideOptions)
            options = {
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__minBlockLength), sizeof(int64_t), atomInt,
                 &wideMinBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int64_t), atomInt,
                 &wideMaxBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_PARAMETERS__sampleRate), sizeof(float), atomFloat, &sampleRate},
                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        else
            options = {
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), atomInt,
                 &minBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), atomInt,
                 &maxBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atomInt,
                 &maxBlockLength},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_BUF_SIZE__sequenceSize), sizeof(int32_t), atomInt, &sequenceSize},
                {LV2_OPTIONS_INSTANCE, 0, m.map(LV2_PARAMETERS__sampleRate), sizeof(float), atomFloat, &sampleRate},
                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        features[0] = {LV2_URID__map, &m.mapFeature};
        features[1] = {LV2_URID__unmap, &m.unmapFeature};
        features[2] = {LV2_OPTIONS__options, options.data()};
        features[3] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const int count = host == HostFeatures::none ? 0 : host == HostFeatures::mapOnly ? 1 : 4;
        for (int i = 0; i < count; ++i)
            featureList[i] = &features[i];
        featureList[count] = nullptr;

        World& w = world();
        instance = lilv_plugin_instantiate(w.plugin, rate, featureList);
        if (instance == nullptr)
            return;
        const uint32_t n = lilv_plugin_get_num_ports(w.plugin);
        controls.assign(n, 0.0f);
        inputs.reserve(2);
        outputs.reserve(2);
        for (uint32_t i = 0; i < n; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
            const bool isInput = lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__InputPort));
            const bool optional = lilv_port_has_property(w.plugin, port, w.node(LV2_CORE__connectionOptional));
            if (lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__AudioPort)))
            {
                if (optional && !(isInput ? connections.rightInput : connections.rightOutput))
                    continue;
                auto& list = isInput ? inputs : outputs;
                list.emplace_back(static_cast<std::size_t>(maxBlock), 0.0f);
                lilv_instance_connect_port(instance, i, list.back().data());
            }
            else if (lilv_port_is_a(w.plugin, port, w.node(LV2_ATOM__AtomPort)))
            {
                auto& buffer = isInput ? atomIn : atomOut;
                buffer.assign(static_cast<std::size_t>(sequenceSize) / sizeof(uint64_t), 0);
                lilv_instance_connect_port(instance, i, buffer.data());
            }
            else
            {
                LilvNode* def = nullptr;
                lilv_port_get_range(w.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
                lilv_instance_connect_port(instance, i, &controls[i]);
                symbols[lilv_node_as_string(lilv_port_get_symbol(w.plugin, port))] = i;
            }
        }
        setControls(controlsBeforeActivation);
        lilv_instance_activate(instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }

    bool valid() const { return instance != nullptr; }
    std::size_t numInputs() const { return inputs.size(); }
    std::size_t numOutputs() const { return outputs.size(); }

    // Sets the port designated lv2:freeWheeling, as a host does for an export
    // faster than real time (JUCE's wrapper makes it the processor's
    // non-realtime flag); false when the plug-in has no such port.
    bool setFreewheeling(bool on)
    {
        World& w = world();
        const LilvPort* port =
            lilv_plugin_get_port_by_designation(w.plugin, w.node(LV2_CORE__InputPort), w.node(LV2_CORE__freeWheeling));
        if (port == nullptr)
            return false;
        controls[lilv_port_get_index(w.plugin, port)] = on ? 1.0f : 0.0f;
        return true;
    }

    // Sets control input ports by symbol, as a host does (they take effect
    // with the next block).
    void setControls(const std::vector<std::pair<std::string, float>>& values)
    {
        for (const auto& [symbol, value] : values)
        {
            ASSERT_TRUE(symbols.count(symbol)) << symbol;
            controls[symbols.at(symbol)] = value;
        }
    }
    float control(const std::string& symbol) const { return controls[symbols.at(symbol)]; }
    float* controlBuffer(const std::string& symbol) { return &controls[symbols.at(symbol)]; }

    // Renders mono input (both inputs get it) in blocks of blockSize; returns
    // the outputs interleaved by channel: result[c][i].
    std::vector<std::vector<float>> render(const std::vector<float>& input, int blockSize)
    {
        std::vector<std::vector<float>> result(outputs.size(), std::vector<float>(input.size()));
        for (std::size_t pos = 0; pos < input.size(); pos += static_cast<std::size_t>(blockSize))
        {
            const auto n = std::min<std::size_t>(static_cast<std::size_t>(blockSize), input.size() - pos);
            for (auto& in : inputs)
                std::copy(input.begin() + static_cast<std::ptrdiff_t>(pos),
                          input.begin() + static_cast<std::ptrdiff_t>(pos + n), in.begin());
            prepareAtoms();
            lilv_instance_run(instance, static_cast<uint32_t>(n));
            for (std::size_t c = 0; c < outputs.size(); ++c)
                std::copy(outputs[c].begin(), outputs[c].begin() + static_cast<std::ptrdiff_t>(n),
                          result[c].begin() + static_cast<std::ptrdiff_t>(pos));
        }
        return result;
    }

    LilvInstance* raw() const { return instance; }
    const LV2_Feature* const* featureArray() const { return featureList; }

private:
    void prepareAtoms()
    {
        auto& m = UridMap::get();
        if (!atomIn.empty())
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init(&forge, &m.mapFeature);
            lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn.data()),
                                      atomIn.size() * sizeof(uint64_t));
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head(&forge, &sequence, 0);
            lv2_atom_forge_pop(&forge, &sequence);
        }
        if (!atomOut.empty())
        {
            auto* out = reinterpret_cast<LV2_Atom*>(atomOut.data());
            out->size = static_cast<uint32_t>(atomOut.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
            out->type = m.map(LV2_ATOM__Chunk);
        }
    }

    float sampleRate;
    int32_t minBlockLength = 1;
    int32_t maxBlockLength;
    int64_t wideMinBlockLength = 1;
    int64_t wideMaxBlockLength;
    int32_t sequenceSize = 65536;
    std::vector<LV2_Options_Option> options;
    LV2_Feature features[4];
    const LV2_Feature* featureList[5];
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<uint64_t> atomIn, atomOut;
    std::vector<float> controls;
    std::map<std::string, uint32_t> symbols;
};

// The control port symbol of a host parameter: the Turtle name of its
// identifier.
std::string symbolOf(const char* id)
{
    return Pyrix::juce_ext::HostParameterBuilder::turtleName(id).toStdString();
}

bool allFinite(const std::vector<std::vector<float>>& out)
{
    for (const auto& channel : out)
        for (float v : channel)
            if (!std::isfinite(v))
                return false;
    return true;
}

double rms(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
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

// The index of the first sample where a and b differ (their size when none).
std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

std::vector<std::string> objects(const LilvNode* subject, const char* predicate)
{
    World& w = world();
    std::vector<std::string> result;
    LilvNodes* found = lilv_world_find_nodes(w.world, subject, w.node(predicate), nullptr);
    LILV_FOREACH(nodes, i, found)
    result.emplace_back(lilv_node_as_string(lilv_nodes_get(found, i)));
    lilv_nodes_free(found);
    return result;
}
}

TEST(Lv2Host, TheBundleIsFoundByItsUriWithTheProductsIdentity)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr) << "no plug-in " << PluginTest::lv2Uri() << " in " << PluginTest::lv2Folder();
    EXPECT_EQ(std::string(PluginTest::lv2Uri()).rfind("https://", 0), 0u);
    LilvNode* name = lilv_plugin_get_name(w.plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "VDK Sonavel - Corvane");
    lilv_node_free(name);
}

TEST(Lv2Host, PortsAreStereoAudioMidiInAndNoMidiOut)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    int audioIn = 0, audioOut = 0, midiIn = 0, midiOut = 0;
    bool latency = false;
    const uint32_t n = lilv_plugin_get_num_ports(w.plugin);
    for (uint32_t i = 0; i < n; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
        const bool isInput = lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__InputPort));
        if (lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__AudioPort)))
            ++(isInput ? audioIn : audioOut);
        if (lilv_port_supports_event(w.plugin, port, w.node(LV2_MIDI__MidiEvent)))
            ++(isInput ? midiIn : midiOut);
        if (lilv_port_has_property(w.plugin, port, w.node(LV2_CORE__reportsLatency)))
            latency = true;
    }
    EXPECT_EQ(audioIn, 2);
    EXPECT_EQ(audioOut, 2);
    EXPECT_EQ(midiIn, 1);
    EXPECT_EQ(midiOut, 0);
    EXPECT_TRUE(latency);
}

TEST(Lv2Host, The92ParametersAreControlPortsNamedAsHostsShowThemWithTheFactoryDefaultsProgramsValues)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    // The values a fresh instance starts with: the factory default program.
    const std::unique_ptr<VDKSonavelXQAudioApplication> product(
        static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    ASSERT_NE(product, nullptr);
    const FactoryProgramList& factory = product->getFactoryPrograms();
    const Pyrix::Program& defaults = factory.get(factory.getDefaultIndex()).program;

    std::map<std::string, const LilvPort*> controlInputs;
    const uint32_t n = lilv_plugin_get_num_ports(w.plugin);
    for (uint32_t i = 0; i < n; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
        if (lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__ControlPort)) &&
            lilv_port_is_a(w.plugin, port, w.node(LV2_CORE__InputPort)) &&
            !lilv_port_has_property(w.plugin, port, w.node(LV2_CORE__toggled)))
            controlInputs[lilv_node_as_string(lilv_port_get_symbol(w.plugin, port))] = port;
    }
    ASSERT_EQ(controlInputs.size(), static_cast<std::size_t>(HostParameters::count));

    const std::regex turtleName("[A-Za-z_][A-Za-z0-9_]*");
    for (int index = 0; index < HostParameters::count; ++index)
    {
        const HostParameters::Definition& d = HostParameters::table[static_cast<std::size_t>(index)];
        SCOPED_TRACE(d.name);
        const std::string symbol = symbolOf(d.name);
        EXPECT_TRUE(std::regex_match(symbol, turtleName)) << symbol;
        ASSERT_TRUE(controlInputs.count(symbol));
        const LilvPort* port = controlInputs.at(symbol);
        // The name hosts show: the legacy name, but never the legacy
        // "Unused": there the parameter's own name.
        LilvNode* name = lilv_port_get_name(w.plugin, port);
        const std::string shown =
            d.legacyName != nullptr && std::string(d.legacyName) != "Unused" ? d.legacyName : d.name;
        EXPECT_EQ(lilv_node_as_string(name), shown);
        EXPECT_NE(lilv_node_as_string(name), std::string("Unused"));
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(w.plugin, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        // Exactly the program's value, so that a host setting the defaults
        // changes nothing.
        EXPECT_EQ(lilv_node_as_float(def), defaults.getParameterValue(index));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    const std::vector<std::pair<const char*, const char*>> examples = {{"Input Level", "Input_Level"},
                                                                       {"OD1 Drive", "OD1_Drive"},
                                                                       {"Delay BPM Sync", "Delay_BPM_Sync"},
                                                                       {"Balance", "Balance"}};
    for (const auto& [id, symbol] : examples)
        EXPECT_TRUE(controlInputs.count(symbol)) << id;
    // The seven legacy "Unused" ones under their own names.
    for (const char* own :
         {"Input Level", "Tuner Status", "Noise Gate Status", "OD Model", "Cab Model", "Routing", "Cab2 Model"})
    {
        LilvNode* name = lilv_port_get_name(w.plugin, controlInputs.at(symbolOf(own)));
        EXPECT_STREQ(lilv_node_as_string(name), own);
        lilv_node_free(name);
    }
}

TEST(Lv2Host, AChangedControlPortMovesItsParameter)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> silence(512, 0.0f);
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.0);
    Instance reference(rate, 512), changed(rate, 512);
    ASSERT_TRUE(reference.valid() && changed.valid());
    reference.render(silence, 512);
    changed.render(silence, 512);
    // The output level scales the end of the chain.
    const float level = changed.control("Output_Level");
    ASSERT_GT(level, 0.0f);
    changed.setControls({{"Output_Level", level * 0.5f}});
    for (int i = 0; i < 40; ++i)
    {
        reference.render(silence, 512);
        changed.render(silence, 512);
    }
    const auto a = reference.render(input, 512);
    const auto b = changed.render(input, 512);
    ASSERT_GT(rms(a[0]), 1e-3);
    // Half the output level in the product's level law is a clear drop.
    EXPECT_LT(rms(b[0]), 0.9 * rms(a[0]));
    EXPECT_GT(rms(b[0]), 1e-4);
}

TEST(Lv2Host, RendersFiniteSoundIdenticallyForBlocksOf64And512AtEachRate)
{
    ASSERT_NE(world().plugin, nullptr);
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        const std::vector<float> input = PluginTest::pluckedStrings(rate, 2.0);
        Instance small(rate, 64), large(rate, 512);
        ASSERT_TRUE(small.valid() && large.valid());
        ASSERT_EQ(small.numInputs(), 2u);
        ASSERT_EQ(small.numOutputs(), 2u);
        const auto a = small.render(input, 64);
        const auto b = large.render(input, 512);
        EXPECT_TRUE(allFinite(a));
        EXPECT_TRUE(allFinite(b));
        for (std::size_t c = 0; c < a.size(); ++c)
        {
            EXPECT_GT(rms(a[c]), 1e-3) << "channel " << c;
            // Equal to rounding (below -120 dB): instances of the chain differ
            // in the last bit from run to run.
            EXPECT_LE(maxDifference(a[c], b[c]), 1e-6) << "channel " << c << " differs between blocks of 64 and 512";
        }
    }
}

TEST(Lv2Host, TwoFreshInstancesRenderIdenticallyInRealTimeAndFreewheeling)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.0);
    for (const bool freewheeling : {false, true})
        for (const int block : {64, 512, 4096})
        {
            SCOPED_TRACE(::testing::Message() << "block " << block << (freewheeling ? ", freewheeling" : ""));
            std::vector<std::vector<float>> outputs[2];
            for (auto& output : outputs)
            {
                Instance instance(rate, block);
                ASSERT_TRUE(instance.valid());
                ASSERT_TRUE(instance.setFreewheeling(freewheeling));
                output = instance.render(input, block);
            }
            ASSERT_TRUE(allFinite(outputs[0]));
            for (std::size_t c = 0; c < outputs[0].size(); ++c)
            {
                EXPECT_GT(rms(outputs[0][c]), 1e-3) << "channel " << c;
                EXPECT_EQ(maxDifference(outputs[0][c], outputs[1][c]), 0.0)
                    << "channel " << c << " differs from sample " << firstDifference(outputs[0][c], outputs[1][c]);
            }
        }
}

// lv2apply and lv2file set the controls given on their command line before
// they activate the instance, and run in real time (freewheel 0): a model
// with another cabinet, taken at the first block, would fade its cabinet in
// whenever the render worker delivered it.
TEST(Lv2Host, ControlsSetBeforeActivationPlayFromTheFirstBlockIdenticallyInEveryRun)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.0);
    const std::vector<std::vector<std::pair<std::string, float>>> cases = {
        {{symbolOf("Amp Model"), 0.25f}},
        {{symbolOf("Amp Model"), 1.0f}, {symbolOf("OD1 Drive"), 0.9f}, {symbolOf("Cab Mic X"), 0.2f}},
    };
    for (const auto& controls : cases)
    {
        SCOPED_TRACE(::testing::Message() << controls.front().first << " " << controls.front().second);
        std::vector<std::vector<float>> outputs[3];
        for (auto& output : outputs)
        {
            Instance instance(rate, 512, HostFeatures::full, {}, controls);
            ASSERT_TRUE(instance.valid());
            ASSERT_TRUE(instance.setFreewheeling(&output == &outputs[2]));
            output = instance.render(input, 512);
        }
        // The third ran freewheeling: offline blocks wait for every hand-over,
        // so it is the settled sound the real-time runs must give as well.
        ASSERT_TRUE(allFinite(outputs[0]));
        for (std::size_t c = 0; c < outputs[0].size(); ++c)
            for (int run = 1; run < 3; ++run)
                EXPECT_EQ(maxDifference(outputs[0][c], outputs[run][c]), 0.0)
                    << "run " << run << ", channel " << c << " differs from sample "
                    << firstDifference(outputs[0][c], outputs[run][c]);
    }
}

namespace
{
// The instance's state as a host saves it (no files).
LilvState* savedState(Instance& instance)
{
    World& w = world();
    const std::string scratch = PluginTest::temporaryFolder("lv2-first-block");
    return lilv_state_new_from_instance(
        w.plugin, instance.raw(), &UridMap::get().mapFeature, scratch.c_str(), scratch.c_str(), scratch.c_str(),
        scratch.c_str(),
        [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
            *size = 0;
            *type = 0;
            return nullptr;
        },
        nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, instance.featureArray());
}

// Restores a state as hosts do: its properties, then its port values.
void restoreState(LilvState* state, Instance& instance)
{
    lilv_state_restore(
        state, instance.raw(),
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
            if (size == sizeof(float) && type == UridMap::get().map(LV2_ATOM__Float))
                *static_cast<Instance*>(data)->controlBuffer(symbol) = *static_cast<const float*>(value);
        },
        &instance, 0, instance.featureArray());
}
}

// A host that restores a session or applies automation from the first
// sample sets the controls after activating and before the first block (a
// valid LV2 order), also after a deactivation, and restores a state there:
// the first block takes them as the starting state, with
// no model crossfade, no glide from the defaults and no cabinet fade.
// Freewheeling, what is pending (the cabinets' responses) is completed
// before the first sample, so the render equals one whose controls were set
// before the activation; in real time nothing that needs the render worker
// is asked for, and the same holds.
TEST(Lv2Host, ControlsSetBetweenActivationAndTheFirstBlockPlayAsIfSetBeforeTheActivation)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 0.5);
    using Controls = std::vector<std::pair<std::string, float>>;
    struct Case
    {
        const char* name;
        Controls controls;
        bool freewheeling;
    };
    // The SVT and the JCM800 bring their own cabinets (locked, the factory
    // default program's setting).
    const std::vector<Case> cases = {
        {"SVT", {{symbolOf("Amp Model"), 1.0f}}, true},
        {"JCM800", {{symbolOf("Amp Model"), 0.25f}}, true},
        {"JCM800 with drive, delay, reverb and levels",
         {{symbolOf("Amp Model"), 0.25f},
          {symbolOf("Amp2 Gain"), 0.9f},
          {symbolOf("OD1 Drive"), 0.8f},
          {symbolOf("Cab Mic X"), 0.7f},
          {symbolOf("Delay Status"), 1.0f},
          {symbolOf("Delay Mix"), 0.6f},
          {symbolOf("Reverb Status"), 1.0f},
          {symbolOf("Output Level"), 0.3f},
          {symbolOf("Input Level"), 0.7f}},
         true},
        {"gains, delay and levels in real time",
         {{symbolOf("Amp1 Gain"), 0.9f},
          {symbolOf("Amp1 Bass"), 0.1f},
          {symbolOf("OD Status"), 0.0f},
          {symbolOf("Delay Status"), 1.0f},
          {symbolOf("Delay Mix"), 0.6f},
          {symbolOf("Output Level"), 0.3f}},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance before(rate, 512, HostFeatures::full, {}, c.controls);
        ASSERT_TRUE(before.valid());
        ASSERT_TRUE(before.setFreewheeling(c.freewheeling));
        LilvState* state = savedState(before);
        ASSERT_NE(state, nullptr);
        const auto expected = before.render(input, 512);
        ASSERT_GT(rms(expected[0]), 1e-3);

        // Activated, then set.
        Instance after(rate, 512);
        ASSERT_TRUE(after.valid());
        ASSERT_TRUE(after.setFreewheeling(c.freewheeling));
        after.setControls(c.controls);
        const auto fresh = after.render(input, 512);

        // Deactivated after playing, activated again, then set.
        Instance again(rate, 512);
        ASSERT_TRUE(again.valid());
        ASSERT_TRUE(again.setFreewheeling(c.freewheeling));
        again.render(input, 512);
        lilv_instance_deactivate(again.raw());
        lilv_instance_activate(again.raw());
        again.setControls(c.controls);
        const auto reactivated = again.render(input, 512);

        // Activated, then a state with these controls restored.
        Instance restored(rate, 512);
        ASSERT_TRUE(restored.valid());
        ASSERT_TRUE(restored.setFreewheeling(c.freewheeling));
        restoreState(state, restored);
        lilv_state_free(state);
        const auto fromState = restored.render(input, 512);

        for (const auto& [what, output] : {std::pair{"set after the activation", &fresh},
                                           std::pair{"set after a deactivation and activation", &reactivated},
                                           std::pair{"restored after the activation", &fromState}})
            for (std::size_t ch = 0; ch < output->size(); ++ch)
                EXPECT_LT(PluginTest::differenceDb((*output)[ch], expected[ch], 0.1, rate), -100.0)
                    << what << ", channel " << ch << ": the first 100 ms differ";
    }
}

TEST(Lv2Host, ASavedStateRestoredIntoASecondInstanceGivesIdenticalOutput)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    const double rate = 48000.0;
    // Every instance renders offline (freewheeling, as for an export): the
    // cabinet responses and the hand-overs a locked amp model or a restored
    // state makes are completed at the block start, so the output does not
    // depend on the threads' timing. After the settings arrive, silence in
    // blocks with pauses in between lets the parameters glide to their values.
    const std::vector<float> silence(512, 0.0f);
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 1.5);
    auto& m = UridMap::get();

    Instance first(rate, 512);
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(first.setFreewheeling(true));
    // The settings arrive with the second block on every instance (the
    // restored ones take the state after one block, as the offline flag comes
    // with a block), so all of them run the same time line.
    first.render(silence, 512);
    first.setControls({{symbolOf("Amp Model"), 0.9f},
                       {symbolOf("Amp1 Gain"), 0.8f},
                       {symbolOf("Delay Status"), 1.0f},
                       {symbolOf("Delay Mix"), 0.6f},
                       {symbolOf("Output Level"), 0.3f}});
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        first.render(silence, 512);

    const std::string scratch = PluginTest::temporaryFolder("lv2-state");
    LilvState* saved = lilv_state_new_from_instance(
        w.plugin, first.raw(), &m.mapFeature, scratch.c_str(), scratch.c_str(), scratch.c_str(), scratch.c_str(),
        [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
            *size = 0;
            *type = 0;
            return nullptr;
        },
        nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, first.featureArray());
    ASSERT_NE(saved, nullptr);
    // Through its text form, as a host's project file keeps it.
    char* text = lilv_state_to_string(w.world, &m.mapFeature, &m.unmapFeature, saved, "urn:pyrix:state", nullptr);
    ASSERT_NE(text, nullptr);
    LilvState* restored = lilv_state_new_from_string(w.world, &m.mapFeature, text);
    ASSERT_NE(restored, nullptr);

    Instance second(rate, 512);
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(second.setFreewheeling(true));
    // Running offline already, as an instance is when an export starts: the
    // state is then applied within the restore call.
    second.render(silence, 512);
    lilv_state_restore(restored, second.raw(), nullptr, nullptr, 0, second.featureArray());
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        second.render(silence, 512);

    // A third instance restored from the same text.
    Instance third(rate, 512);
    ASSERT_TRUE(third.valid());
    ASSERT_TRUE(third.setFreewheeling(true));
    // Running offline already, as an instance is when an export starts: the
    // state is then applied within the restore call.
    third.render(silence, 512);
    lilv_state_restore(restored, third.raw(), nullptr, nullptr, 0, third.featureArray());
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        third.render(silence, 512);

    Instance untouched(rate, 512);
    ASSERT_TRUE(untouched.valid());
    ASSERT_TRUE(untouched.setFreewheeling(true));
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        untouched.render(silence, 512);

    const auto a = first.render(input, 512);
    const auto b = second.render(input, 512);
    const auto c = untouched.render(input, 512);
    const auto d = third.render(input, 512);
    ASSERT_TRUE(allFinite(a));
    for (std::size_t ch = 0; ch < a.size(); ++ch)
    {
        EXPECT_GT(rms(a[ch]), 1e-4);
        EXPECT_EQ(maxDifference(b[ch], d[ch]), 0.0) << "channel " << ch << " differs between two restored instances"
                                                    << " from sample " << firstDifference(b[ch], d[ch]);
        EXPECT_EQ(maxDifference(a[ch], b[ch]), 0.0)
            << "channel " << ch << " differs between the saving and a restored instance from sample "
            << firstDifference(a[ch], b[ch]);
        EXPECT_GT(maxDifference(a[ch], c[ch]), 1e-3) << "the state carried none of the changed parameters";
    }
    lilv_free(text);
    lilv_state_free(restored);
    lilv_state_free(saved);
}

TEST(Lv2Host, EverythingThePlugInWritesIsInTheTemporaryHome)
{
    ASSERT_NE(world().plugin, nullptr);
    const PluginTest::FolderSnapshot bundle(PluginTest::lv2Bundle());
    {
        Instance instance(48000.0, 512);
        ASSERT_TRUE(instance.valid());
        instance.render(PluginTest::pluckedStrings(48000.0, 0.25), 512);
    }
    EXPECT_EQ(bundle.changes(), "") << "the bundle changed";
    PluginTest::expectFactoryBanksInTemporaryHome();
}

// A host that renders as fast as it can without setting freewheel (an
// offline render such as the README's): "Amp Model" changes every 100 ms of
// audio and the cabinets follow it (locked, the default). No block may pass
// the dry input or click: with the amplifier off, a 220 Hz sine leaves
// nothing above 6 kHz. Each instance is freed right after its last block,
// while the plug-in's message thread may still be selecting its cabinets.
TEST(Lv2Host, AmpModelChangesFasterThanRealTimeNeitherPassTheDryInputNorClick)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const int block = 512;
    const int warmUpBlocks = static_cast<int>(0.5 * rate) / block;
    const int blocksPerChange = static_cast<int>(0.1 * rate) / block;
    const int blocks = static_cast<int>(3.0 * rate) / block;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        Instance instance(rate, block);
        ASSERT_TRUE(instance.valid());
        instance.setControls({{symbolOf("Amp Status"), 0.0f}, {symbolOf("OD Status"), 0.0f}});
        PyrixTest::HighBandPeak highBand(rate);
        std::vector<float> sine(static_cast<std::size_t>(block));
        double energy = 0.0;
        int changes = 0;
        for (int k = 0; k < blocks; ++k)
        {
            for (int i = 0; i < block; ++i)
                sine[static_cast<std::size_t>(i)] =
                    0.25f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * (k * block + i) / rate));
            if (k >= warmUpBlocks && k % blocksPerChange == 0)
                instance.setControls({{symbolOf("Amp Model"), static_cast<float>(++changes % 6) / 5.0f}});
            const auto out = instance.render(sine, block);
            for (float y : out[0])
            {
                highBand.process(y, k >= warmUpBlocks);
                if (k >= warmUpBlocks)
                    energy += static_cast<double>(y) * y;
            }
        }
        const double level = 10.0 * std::log10(energy / ((blocks - warmUpBlocks) * block) + 1e-30);
        EXPECT_GT(changes, 20);
        EXPECT_GT(level, -40.0) << "the cabinets are heard";
        EXPECT_LT(highBand.getPeakDb(), -60.0) << changes << " changes";
    }
}

// A click of 0.01 through the plug-in with the amplifier, the cabinets, the
// gate, the delay and the reverb off, the pedal ("OD Status", "Stomps
// Status") on and off: the latency port says the same in both, a host's
// compensation is exact for the bypassed pedal (the click lands on the
// reported figure) and off by no more than the pedal circuit's own phase
// (some 25 microseconds, never early) with it on.
TEST(Lv2Host, TheLatencyPortGivesWhereAClickLandsWithThePedalOnOrOff)
{
    ASSERT_NE(world().plugin, nullptr);
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        float latencyWithPedalOff = -1.0f;
        for (float pedal : {0.0f, 1.0f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, pedal " << (pedal > 0.5f ? "on" : "off"));
            Instance instance(rate, 512);
            ASSERT_TRUE(instance.valid());
            instance.setControls({{symbolOf("Amp Status"), 0.0f},
                                  {symbolOf("Cab Status"), 0.0f},
                                  {symbolOf("Noise Gate Status"), 0.0f},
                                  {symbolOf("Delay Status"), 0.0f},
                                  {symbolOf("Reverb Status"), 0.0f},
                                  {symbolOf("Stomps Status"), 1.0f},
                                  {symbolOf("OD Status"), pedal}});
            // The settings' fades and glides pass before the click.
            std::vector<float> input(static_cast<std::size_t>(rate / 2), 0.0f);
            const std::size_t at = input.size() - 4096;
            input[at] = 0.01f;
            const auto out = instance.render(input, 512);
            const auto largest = std::max_element(out[0].begin() + static_cast<std::ptrdiff_t>(at), out[0].end(),
                                                  [](float a, float b) { return std::fabs(a) < std::fabs(b); });
            const auto i = static_cast<std::size_t>(largest - out[0].begin());
            const double a = std::fabs(out[0][i - 1]), b = std::fabs(out[0][i]), c = std::fabs(out[0][i + 1]);
            const double arrival = static_cast<double>(i - at) + 0.5 * (a - c) / (a - 2.0 * b + c);
            const float latency = instance.control("latency");
            if (pedal < 0.5f)
            {
                latencyWithPedalOff = latency;
                EXPECT_EQ(static_cast<float>(i - at), latency);
                continue;
            }
            EXPECT_EQ(latency, latencyWithPedalOff);
            EXPECT_GE(arrival, latency);
            EXPECT_LE(arrival, latency + 25e-6 * rate);
        }
    }
}

// "OD Status" switched every 100 ms while a 220 Hz tone plays (the pedal
// clean, the amplifier off, the cabinets on): the latency port never moves
// and the switch does not click.
TEST(Lv2Host, SwitchingThePedalWhilePlayingKeepsTheLatencyAndDoesNotClick)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const int block = 256;
    const int warmUpBlocks = static_cast<int>(0.5 * rate) / block;
    const int blocksPerSwitch = static_cast<int>(0.1 * rate) / block;
    const int blocks = static_cast<int>(2.5 * rate) / block;
    Instance instance(rate, block);
    ASSERT_TRUE(instance.valid());
    instance.setControls({{symbolOf("Amp Status"), 0.0f},
                          {symbolOf("Cab Status"), 1.0f},
                          {symbolOf("Stomps Status"), 1.0f},
                          {symbolOf("OD1 Drive"), 0.0f},
                          {symbolOf("OD1 Tone"), 0.0f},
                          {symbolOf("OD Status"), 0.0f}});
    PyrixTest::HighBandPeak highBand(rate);
    std::vector<float> sine(static_cast<std::size_t>(block));
    float latency = -1.0f;
    int switches = 0;
    for (int k = 0; k < blocks; ++k)
    {
        for (int i = 0; i < block; ++i)
            sine[static_cast<std::size_t>(i)] =
                0.25f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * (k * block + i) / rate));
        if (k >= warmUpBlocks && k % blocksPerSwitch == 0)
            instance.setControls({{symbolOf("OD Status"), static_cast<float>(++switches % 2)}});
        const auto out = instance.render(sine, block);
        if (latency < 0.0f)
            latency = instance.control("latency");
        EXPECT_EQ(instance.control("latency"), latency) << "block " << k;
        for (float y : out[0])
            highBand.process(y, k >= warmUpBlocks);
    }
    EXPECT_GT(switches, 15);
    EXPECT_GT(latency, 0.0f);
    EXPECT_LT(highBand.getPeakDb(), -60.0) << switches << " switches";
}

TEST(Lv2Host, InstantiatesAndRendersWithWhatEachKindOfHostPasses)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 0.5);
    Instance full(rate, 512, HostFeatures::full);
    ASSERT_TRUE(full.valid());
    const auto expected = full.render(input, 512);
    ASSERT_GT(rms(expected[0]), 1e-3);
    struct Case
    {
        const char* name;
        HostFeatures features;
        int maxBlock;
        int blockSize;
    };
    // Audacity's 8-byte block lengths; a host with only the URID map that
    // runs blocks longer than the plug-in could assume; lv2apply, which
    // passes no feature at all and runs one sample at a time.
    const std::vector<Case> cases = {{"8-byte options", HostFeatures::wideOptions, 512, 512},
                                     {"URID map only", HostFeatures::mapOnly, 9000, 9000},
                                     {"no feature", HostFeatures::none, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance instance(rate, c.maxBlock, c.features);
        ASSERT_TRUE(instance.valid());
        const auto output = instance.render(input, c.blockSize);
        ASSERT_EQ(output.size(), expected.size());
        for (std::size_t ch = 0; ch < output.size(); ++ch)
            EXPECT_LE(maxDifference(output[ch], expected[ch]), 1e-6) << "channel " << ch;
    }
}

TEST(Lv2Host, MonoToMonoMonoToStereoAndStereoToStereoEachGiveTheMonoChainsSound)
{
    ASSERT_NE(world().plugin, nullptr);
    const double rate = 48000.0;
    const std::vector<float> input = PluginTest::pluckedStrings(rate, 0.5);
    // Stereo to stereo with the same guitar on both inputs: the factory
    // default program runs the mono road, both outputs carry its sound.
    Instance stereo(rate, 512);
    ASSERT_TRUE(stereo.valid());
    const auto reference = stereo.render(input, 512);
    ASSERT_EQ(reference.size(), 2u);
    ASSERT_GT(rms(reference[0]), 1e-3);
    EXPECT_LE(maxDifference(reference[0], reference[1]), 1e-6);
    struct Case
    {
        const char* name;
        Connections connections;
        std::size_t inputs, outputs;
    };
    const std::vector<Case> cases = {{"mono to mono", {false, false}, 1, 1}, {"mono to stereo", {false, true}, 1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance instance(rate, 512, HostFeatures::full, c.connections);
        ASSERT_TRUE(instance.valid());
        ASSERT_EQ(instance.numInputs(), c.inputs);
        ASSERT_EQ(instance.numOutputs(), c.outputs);
        const auto output = instance.render(input, 512);
        for (const auto& channel : output)
        {
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return std::isfinite(v); }));
            EXPECT_LE(maxDifference(channel, reference[0]), 1e-6);
        }
    }
}

TEST(Lv2Host, TheFactoryProgramsArePresetsThatLoadTheProgram)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    const std::unique_ptr<VDKSonavelXQAudioApplication> product(
        static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    ASSERT_NE(product, nullptr);
    const FactoryProgramList& factory = product->getFactoryPrograms();

    // Every factory program is a preset under its host name.
    std::map<std::string, std::string> presets; // label -> URI
    LilvNodes* related = lilv_plugin_get_related(w.plugin, w.node(LV2_PRESETS__Preset));
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(w.world, preset);
        const std::vector<std::string> label = objects(preset, "http://www.w3.org/2000/01/rdf-schema#label");
        ASSERT_EQ(label.size(), 1u);
        presets[label[0]] = lilv_node_as_uri(preset);
    }
    lilv_nodes_free(related);
    ASSERT_EQ(presets.size(), static_cast<std::size_t>(factory.size()));
    for (int i = 0; i < factory.size(); ++i)
        EXPECT_TRUE(presets.count(factory.getDisplayName(i))) << factory.getDisplayName(i);

    // Applied as hosts apply a preset (its state, then its port values), a
    // preset loads its program: the port values are the program's, and the
    // state the instance then saves holds that program.
    auto& m = UridMap::get();
    const double rate = 48000.0;
    const std::vector<float> silence(512, 0.0f);
    for (const int k : {9, 30})
    {
        const std::string name = factory.getDisplayName(k);
        SCOPED_TRACE(name);
        LilvNode* uri = lilv_new_uri(w.world, presets.at(name).c_str());
        LilvState* preset = lilv_state_new_from_world(w.world, &m.mapFeature, uri);
        lilv_node_free(uri);
        ASSERT_NE(preset, nullptr);
        Instance instance(rate, 512);
        ASSERT_TRUE(instance.valid());
        ASSERT_TRUE(instance.setFreewheeling(true));
        instance.render(silence, 512);
        struct Setter
        {
            Instance* instance;
        } setter{&instance};
        lilv_state_restore(
            preset, instance.raw(),
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
                if (size == sizeof(float) && type == UridMap::get().map(LV2_ATOM__Float))
                    *static_cast<Setter*>(data)->instance->controlBuffer(symbol) = *static_cast<const float*>(value);
            },
            &setter, 0, instance.featureArray());
        lilv_state_free(preset);
        for (int i = 0; i < 10; ++i)
            instance.render(silence, 512);
        for (int i = 0; i < HostParameters::count; ++i)
            EXPECT_EQ(instance.control(symbolOf(HostParameters::table[static_cast<std::size_t>(i)].name)),
                      factory.get(k).program.getParameterValue(i))
                << i;
        const std::string scratch = PluginTest::temporaryFolder("lv2-preset");
        LilvState* saved = lilv_state_new_from_instance(
            w.plugin, instance.raw(), &m.mapFeature, scratch.c_str(), scratch.c_str(), scratch.c_str(), scratch.c_str(),
            [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
                *size = 0;
                *type = 0;
                return nullptr;
            },
            nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, instance.featureArray());
        ASSERT_NE(saved, nullptr);
        char* text = lilv_state_to_string(w.world, &m.mapFeature, &m.unmapFeature, saved, "urn:pyrix:preset", nullptr);
        ASSERT_NE(text, nullptr);
        // The program JSON in the state (a long Turtle string, unescaped).
        for (const std::string& member : {"\"Name\" : \"" + factory.get(k).program.getName().toStdString() + "\"",
                                          "\"Bank\" : \"" + factory.get(k).bankName.toStdString() + "\""})
            EXPECT_NE(std::string(text).find(member), std::string::npos) << member << " not in\n"
                                                                         << std::string(text).substr(0, 600);
        lilv_free(text);
        lilv_state_free(saved);
    }
}

// A session saved with the earlier, JUCE-based LV2 build kept the same
// processor state Base64-encoded under JUCE's key; it still loads.
TEST(Lv2Host, AStateSavedByTheEarlierJuceBasedBuildIsRestored)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    auto& m = UridMap::get();
    const double rate = 48000.0;
    const std::vector<float> silence(512, 0.0f);

    // The processor state of an instance whose output level was lowered.
    Instance first(rate, 512);
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(first.setFreewheeling(true));
    first.render(silence, 512);
    first.setControls({{symbolOf("Output Level"), 0.125f}});
    for (int i = 0; i < 10; ++i)
        first.render(silence, 512);
    const std::string scratch = PluginTest::temporaryFolder("lv2-legacy");
    auto saveText = [&](Instance& instance) {
        LilvState* saved = lilv_state_new_from_instance(
            w.plugin, instance.raw(), &m.mapFeature, scratch.c_str(), scratch.c_str(), scratch.c_str(), scratch.c_str(),
            [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
                *size = 0;
                *type = 0;
                return nullptr;
            },
            nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, instance.featureArray());
        char* text = lilv_state_to_string(w.world, &m.mapFeature, &m.unmapFeature, saved, "urn:pyrix:state", nullptr);
        std::string result = text != nullptr ? text : "";
        lilv_free(text);
        lilv_state_free(saved);
        return result;
    };
    const std::string state = saveText(first);
    const auto begin = state.find("\"\"\"{");
    const auto end = state.find("}\"\"\"", begin);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << state.substr(0, 400);
    const std::string json = state.substr(begin + 3, end + 1 - (begin + 3));
    ASSERT_NE(json.find("\"Output Level\" : 0.125"), std::string::npos) << json.substr(0, 400);

    // As JUCE's wrapper stored it: Base64 of the state with its 0 byte.
    juce::MemoryBlock block(json.data(), json.size());
    block.append("", 1);
    const std::string legacy = "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                               "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                               "<urn:pyrix:legacy> a pset:Preset ; lv2:appliesTo <" +
                               std::string(PluginTest::lv2Uri()) + "> ; state:state [ <" + PluginTest::lv2Uri() +
                               ":StateString> \"" + block.toBase64Encoding().toStdString() + "\" ] .\n";
    LilvState* restored = lilv_state_new_from_string(w.world, &m.mapFeature, legacy.c_str());
    ASSERT_NE(restored, nullptr);
    Instance second(rate, 512);
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(second.setFreewheeling(true));
    second.render(silence, 512);
    lilv_state_restore(restored, second.raw(), nullptr, nullptr, 0, second.featureArray());
    lilv_state_free(restored);
    for (int i = 0; i < 10; ++i)
        second.render(silence, 512);
    EXPECT_NE(saveText(second).find("\"Output Level\" : 0.125"), std::string::npos);
}

// A fresh instance plays the factory default program as built in, also
// where the home's bank file holds an edited one: the controls' declared
// defaults are that program's values, and its settings beyond them (here
// the amplifier's cabinet lock) are the built-in program's too.
TEST(Lv2Host, AFreshInstancePlaysTheBuiltInDefaultProgramWhateverTheHomesBankHolds)
{
    World& w = world();
    ASSERT_NE(w.plugin, nullptr);
    // The user's artist bank with the first program's cabinet lock off,
    // written before any processor of this process installs the banks.
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string folder =
        (documents != nullptr ? std::string(documents) : std::string(std::getenv("HOME")) + "/Documents") +
        "/VDK/Sonavel/Corvane/Banks";
    std::filesystem::create_directories(folder);
    std::string text = *FactoryBanks::installedBanks()[0].text;
    const std::string locked = "\"AmpCabinetLocked\": true";
    const auto at = text.find(locked);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, locked.size(), "\"AmpCabinetLocked\": false");
    {
        std::ofstream out(folder + "/" + FactoryBanks::installedBanks()[0].fileName, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good());
    }

    auto& m = UridMap::get();
    Instance instance(48000.0, 512);
    ASSERT_TRUE(instance.valid());
    ASSERT_TRUE(instance.setFreewheeling(true));
    for (int i = 0; i < 4; ++i)
        instance.render(std::vector<float>(512, 0.0f), 512);
    const std::string scratch = PluginTest::temporaryFolder("lv2-fresh");
    LilvState* saved = lilv_state_new_from_instance(
        w.plugin, instance.raw(), &m.mapFeature, scratch.c_str(), scratch.c_str(), scratch.c_str(), scratch.c_str(),
        [](const char*, void*, uint32_t* size, uint32_t* type) -> const void* {
            *size = 0;
            *type = 0;
            return nullptr;
        },
        nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, instance.featureArray());
    ASSERT_NE(saved, nullptr);
    char* state = lilv_state_to_string(w.world, &m.mapFeature, &m.unmapFeature, saved, "urn:pyrix:fresh", nullptr);
    ASSERT_NE(state, nullptr);
    const std::string saveText(state);
    lilv_free(state);
    lilv_state_free(saved);
    EXPECT_NE(saveText.find("\"Name\" : \"01 XQ Amp 1\""), std::string::npos) << saveText.substr(0, 600);
    EXPECT_NE(saveText.find("\"AmpCabinetLocked\" : true"), std::string::npos) << saveText.substr(0, 2000);
    EXPECT_EQ(saveText.find("\"AmpCabinetLocked\" : false"), std::string::npos);
}

namespace
{
// The voluntary context switches of the process's threads whose name
// starts with prefix: how often they went to sleep.
long voluntarySwitches(const std::string& prefix)
{
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream commFile(task.path() / "comm");
        std::string name;
        std::getline(commFile, name);
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}
}

TEST(Lv2Host, ThePlugInsMessageThreadSleepsUntilWorkArrives)
{
    ASSERT_NE(world().plugin, nullptr);
    Instance instance(48000.0, 512);
    ASSERT_TRUE(instance.valid());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = voluntarySwitches("LV2 messages");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long wakeUps = voluntarySwitches("LV2 messages") - before;
    // The processor's own message-thread work comes every 10 ms; a thread
    // that looks for messages every millisecond wakes about 1000 times.
    EXPECT_LT(wakeUps, 300) << "wake-ups of the message thread in one second";
}

// A host that has the system's SQLite loaded before the plug-in (Audacity
// links it): the plug-in renders, and its usage reports reach its own
// encrypted report database, closed in a row of the block's rate and length
// when the instance ends.
TEST(Lv2Host, RendersAndWritesItsUsageReportsInAHostThatLoadedTheSystemsSqliteFirst)
{
    if (!PluginTest::loadSystemSqliteBefore(PluginTest::sharedObjectIn(PluginTest::lv2Bundle())))
        GTEST_SKIP() << "the plug-in was loaded before: this test needs a process of its own";
    ASSERT_NE(world().plugin, nullptr);
    const std::vector<float> block = PluginTest::pluckedStrings(48000.0, 512.0 / 48000.0);
    {
        Instance instance(48000.0, 512);
        ASSERT_TRUE(instance.valid());
        EXPECT_TRUE(PluginTest::renderUntilReportsAreTaken(
            [&] {
                for (const auto& channel : instance.render(block, 512))
                    ASSERT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return std::isfinite(x); }));
            },
            30000));
    }
    PluginTest::expectTheLastUsageReportRowClosed(48000, 512);
}
