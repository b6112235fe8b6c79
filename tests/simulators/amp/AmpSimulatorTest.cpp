// The amp simulator: its parameter table and binders, decoding of the
// switches, bit-identical output to each model driven directly (with the
// frame's filters and gain run by the test), model switching without loss of
// state, block-split identity, silence, outside values, the stomp-box switch
// and rate changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/crossfade/ProcessorChoiceFader.h"
#include "simulators/amp/AmpSimulator.h"
#include "simulators/amp/AmpSimulatorAmplifierModel.h"
#include "support/AmpSimulatorModels.h"
#include "tests/amps/support/AmpModelProperties.h"
#include "tests/amps/support/PluckedSignal.h"

namespace
{
using PyrixTest::Lite;
using PyrixTest::SimulatedModel;
using Model = AmpSimulator::AmplifierModel;
using Filters = Model::Filters;

constexpr float kConstructionRate = 44100.0f;
constexpr float kRunRate = 176400.0f; // 44.1 kHz x4, as the application runs it
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float modelValue(int k)
{
    return (static_cast<float>(k) + 0.5f) / 6.0f;
}

std::vector<double> process(AmpSimulator& sim, const std::vector<double>& in, int block)
{
    std::vector<double> out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += static_cast<size_t>(block))
    {
        const int n = static_cast<int>(std::min(in.size() - pos, static_cast<size_t>(block)));
        sim.runMono(in.data() + pos, out.data() + pos, n);
    }
    return out;
}

void processSilentBlock(AmpSimulator& sim)
{
    std::vector<double> block(64, 0.0);
    sim.runMono(block.data(), block.data(), 64);
}

// Silence until every crossfade between models has ended (and the knobs of
// a model that faded out have reached it): 0.1 s at the construction rate.
void processUntilFadesEnd(AmpSimulator& sim)
{
    for (int i = 0; i < 70; ++i)
        processSilentBlock(sim);
}

::testing::AssertionResult bitIdentical(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return ::testing::AssertionFailure()
                   << "first difference at sample " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// x delayed by n samples (silence before it), as long as x.
std::vector<double> delayedBy(const std::vector<double>& x, int n)
{
    std::vector<double> y(x.size(), 0.0);
    const auto shift = std::min(x.size(), static_cast<size_t>(std::max(0, n)));
    std::copy(x.begin(), x.end() - static_cast<std::ptrdiff_t>(shift), y.begin() + static_cast<std::ptrdiff_t>(shift));
    return y;
}

float defaultOf(int index)
{
    if (index == AmpSimulator::ampStatus)
        return 1.0f;
    if (index <= AmpSimulator::ampModel || index == AmpSimulator::od1Drive)
        return 0.0f;
    if (index >= 7 && index < 42)
        return (index - 7) % 7 == 0 ? 0.0f : 0.5f;
    if (index >= 42)
        return index == 42 || index == 44 || index == 45 ? 0.0f : 0.5f;
    return 0.5f;
}

// The circuit-side value of model parameter t of simulator model k: the
// frame's parameter, the adapter's record and the model's own record must all
// hold it.
void expectModelHolds(AmpSimulator& sim, int k, int t, float value, const std::string& what)
{
    Model& model = sim.getModel(k);
    EXPECT_EQ(model.getValue(t), value) << what << ": model " << k << " frame parameter " << t;
    EXPECT_EQ(model.getCircuit().parameters[t].value, value) << what << ": model " << k << " adapter record " << t;
}

// ---------------------------------------------------------------------------

TEST(AmpSimulator, ParameterTable)
{
    AmpSimulator sim(kConstructionRate);
    EXPECT_EQ(sim.getComponentName(), Pyrix::String("AmpSimulator"));
    ASSERT_EQ(sim.getNumParameters(), 51);
    EXPECT_EQ(sim.getNumInputs(), 1);
    EXPECT_EQ(sim.getNumOutputs(), 1);

    std::vector<std::string> names = {"OD Status", "OD Model", "Amp Status", "Amp Model",
                                      "OD1 Drive", "OD1 Tone", "OD1 Level"};
    for (int k = 1; k <= 5; ++k)
        for (const char* c : {"Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume"})
            names.push_back("Amp" + std::to_string(k) + " " + c);
    for (const char* c : {"Mode", "Gain", "UL", "UH", "Bass", "Mids", "Midrange", "Treble", "Volume"})
        names.push_back(std::string("Amp6 ") + c);
    ASSERT_EQ(names.size(), 51u);

    for (int i = 0; i < 51; ++i)
    {
        const Pyrix::Program& reference = sim.getReferenceProgram();
        EXPECT_EQ(reference.getParameterName(i), Pyrix::String(names[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(sim.getDefaultValue(i), defaultOf(i)) << names[static_cast<size_t>(i)];
        EXPECT_EQ(sim.getValue(i), defaultOf(i)) << names[static_cast<size_t>(i)];
        const Pyrix::ParameterRange& r = sim.getParameterRange(i);
        EXPECT_EQ(r.start, 0.0f);
        EXPECT_EQ(r.end, 1.0f);
        EXPECT_EQ(r.curveType, 0);
        EXPECT_EQ(r.skew, 0.0f);
        EXPECT_EQ(r.pivot, 0.0f);
        EXPECT_TRUE(r.includesStart && r.includesEnd);
        EXPECT_EQ(sim.getParameterFlags(i), 0u);
    }
}

TEST(AmpSimulator, BinderIndexMaps)
{
    AmpSimulator sim(kConstructionRate);
    for (const SimulatedModel& m : PyrixTest::simulatedModels())
    {
        const Pyrix::ParameterBinder& binder = sim.getModelBinder(m.index);
        EXPECT_EQ(binder.getNumIndexBindings(), static_cast<int>(m.rows.size())) << m.name;
        for (int source = 0; source < 51; ++source)
        {
            const auto row =
                std::find_if(m.rows.begin(), m.rows.end(), [source](const auto& r) { return r.first == source; });
            ASSERT_EQ(binder.isIndexBound(source), row != m.rows.end()) << m.name << " source " << source;
            if (row != m.rows.end())
            {
                EXPECT_EQ(binder.getBoundIndex(source), row->second) << m.name << " source " << source;
                EXPECT_EQ(binder.getSourceIndex(row->second), source) << m.name;
            }
        }
        EXPECT_EQ(sim.getModel(m.index).getNumParameters(), m.parameterCount) << m.name;
        EXPECT_EQ(sim.getModel(m.index).getCircuit().parameterCount, m.parameterCount) << m.name;
    }
    const Pyrix::ParameterBinder& od = sim.getOverdriveBinder();
    EXPECT_EQ(od.getNumIndexBindings(), 3);
    for (const auto& [source, target] : PyrixTest::kPedalRows)
    {
        ASSERT_TRUE(od.isIndexBound(source));
        EXPECT_EQ(od.getBoundIndex(source), target);
    }
    EXPECT_EQ(sim.getOverdrive(0).parameterCount, 6);
}

// Each route followed by name: the simulator parameter of a model's control
// carries the control's name, belongs to that model, and its binder row lands
// on the model's own parameter of the expected name (none for the Super
// Reverb's unnamed bright switch).
TEST(AmpSimulator, ANamedControlReachesTheModelParameterOfItsName)
{
    using Sim = AmpSimulator;
    struct Route
    {
        const char* simulatorName;
        int model;
        int control;
        const char* modelName;
    };
    const Route routes[] = {
        {"Amp1 Mode", Sim::uberschallModel, Sim::guitarMode, "Lead Shape"},
        {"Amp1 Presence", Sim::uberschallModel, Sim::guitarPresence, "Lead Presence"},
        {"Amp2 Gain", Sim::jcm800Model, Sim::guitarGain, "Gain"},
        {"Amp2 Presence", Sim::jcm800Model, Sim::guitarPresence, "Presence"},
        {"Amp3 Mode", Sim::plexi1987Model, Sim::guitarMode, "Channel"},
        {"Amp3 Volume", Sim::plexi1987Model, Sim::guitarVolume, "Volume"},
        {"Amp4 Mode", Sim::superReverbModel, Sim::guitarMode, nullptr},
        {"Amp4 Bass", Sim::superReverbModel, Sim::guitarBass, "Bass"},
        {"Amp5 Treble", Sim::bassmanModel, Sim::guitarTreble, "Treble"},
        {"Amp6 UL", Sim::svtModel, Sim::bassUltraLow, "Ch1 Ultra Low"},
        {"Amp6 Midrange", Sim::svtModel, Sim::bassMidrange, "Ch1 MidRange"},
        {"Amp6 Volume", Sim::svtModel, Sim::bassVolume, "Ch1 Volume"},
    };
    AmpSimulator sim(kConstructionRate);
    std::vector<std::unique_ptr<PyrixTest::Lite>> circuits(Sim::kNumModels);
    for (const SimulatedModel& m : PyrixTest::simulatedModels())
        circuits[static_cast<size_t>(m.index)] = m.createCircuitModel(kConstructionRate);

    for (const Route& route : routes)
    {
        SCOPED_TRACE(route.simulatorName);
        const int index = Sim::modelParameter(route.model, route.control);
        EXPECT_EQ(sim.getReferenceProgram().getParameterName(index), Pyrix::String(route.simulatorName));
        EXPECT_EQ(Sim::modelOfParameter(index), route.model);
        const Pyrix::ParameterBinder& binder = sim.getModelBinder(route.model);
        ASSERT_TRUE(binder.isIndexBound(index));
        const int target = binder.getBoundIndex(index);
        const PyrixTest::Lite& circuit = *circuits[static_cast<size_t>(route.model)];
        ASSERT_GE(target, 0);
        ASSERT_LT(target, circuit.parameterCount);
        const char* name = circuit.parameters[target].name;
        if (route.modelName == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, route.modelName);
    }
}

TEST(AmpSimulator, StateAfterConstruction)
{
    AmpSimulator sim(kConstructionRate);
    EXPECT_EQ(sim.getActiveModelIndex(), 0);
    EXPECT_EQ(sim.getActiveOverdrive(), &sim.getOverdrive(0));
    EXPECT_EQ(sim.getOverdrive(0).state, 11);       // "OD Status" 0
    EXPECT_EQ(sim.getOverdrive(0).forcedState, 10); // the stomp-box switch starts enabled
    for (const SimulatedModel& m : PyrixTest::simulatedModels())
    {
        Model& model = sim.getModel(m.index);
        EXPECT_EQ(model.getProcessingState(), 10) << m.name;
        EXPECT_EQ(model.getCircuit().state, 10) << m.name;
        EXPECT_EQ(model.getCircuit().forcedState, 10) << m.name;
        for (const auto& [source, target] : m.rows)
            expectModelHolds(sim, m.index, target, defaultOf(source), m.name + " default");
        for (const auto& [target, value] : m.fixed)
            expectModelHolds(sim, m.index, target, value, m.name + " fixed setting");
        // Parameters that no row feeds keep the frame's and adapter's 0.5.
        for (int t = 0; t < m.parameterCount; ++t)
        {
            const bool fed = std::any_of(m.rows.begin(), m.rows.end(), [t](auto& r) { return r.second == t; }) ||
                             std::any_of(m.fixed.begin(), m.fixed.end(), [t](auto& f) { return f.first == t; });
            if (!fed)
            {
                EXPECT_EQ(model.getCircuit().parameters[t].value, 0.5f) << m.name << " unfed parameter " << t;
            }
        }
    }
    for (const auto& [source, target] : PyrixTest::kPedalRows)
        EXPECT_EQ(sim.getOverdrive(0).parameters[target].value, defaultOf(source));
}

TEST(AmpSimulator, ModelAndOverdriveChoiceDecoding)
{
    AmpSimulator sim(kConstructionRate);
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0},     {0.2f, 1}, {0.5f, 3},  {0.999f, 5}, {1.0f, 5}, {0.1666f, 0},
        {0.16667f, 1}, {kNaN, 0}, {-1.0f, 0}, {7.0f, 5},   {kInf, 5}, {-kInf, 0},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_TRUE(sim.setParameter(AmpSimulator::ampModel, value));
        processSilentBlock(sim);
        EXPECT_EQ(sim.getActiveModelIndex(), expected) << "Amp Model " << value;
    }
    for (float value : {0.0f, 0.5f, 1.0f, kNaN, 9.0f})
    {
        sim.setParameter(AmpSimulator::odModel, value);
        processSilentBlock(sim);
        EXPECT_EQ(sim.getActiveOverdrive(), &sim.getOverdrive(0)) << "OD Model " << value;
    }
}

TEST(AmpSimulator, StatusThresholds)
{
    AmpSimulator sim(kConstructionRate);
    const std::vector<std::pair<float, int>> cases = {{0.5f, 10}, {0.4999f, 11}, {1.0f, 10}, {kNaN, 11},
                                                      {0.0f, 11}, {3.0f, 10},    {-kInf, 11}};
    for (const auto& [value, expected] : cases)
    {
        sim.setParameter(AmpSimulator::odStatus, value);
        sim.setParameter(AmpSimulator::ampStatus, value);
        processSilentBlock(sim);
        EXPECT_EQ(sim.getOverdrive(0).state, expected) << "OD Status " << value;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(sim.getModel(k).getProcessingState(), expected) << "Amp Status " << value << " model " << k;
    }
}

// A change takes effect at the start of the next block, not before.
TEST(AmpSimulator, ChangesActAtTheNextBlock)
{
    AmpSimulator sim(kConstructionRate);
    sim.setParameter(AmpSimulator::ampModel, modelValue(2));
    sim.setParameter(22, 0.9f); // "Amp3 Gain"
    EXPECT_FLOAT_EQ(sim.getValue(22), 0.9f);
    EXPECT_EQ(sim.getActiveModelIndex(), 0);
    EXPECT_EQ(sim.getModel(2).getCircuit().parameters[2].value, 0.5f);
    processSilentBlock(sim);
    EXPECT_EQ(sim.getActiveModelIndex(), 2);
    expectModelHolds(sim, 2, 2, 0.9f, "Amp3 Gain");
}

TEST(AmpSimulator, OutsideIndicesAndValues)
{
    AmpSimulator sim(kConstructionRate);
    EXPECT_FALSE(sim.setParameter(-1, 0.7f));
    EXPECT_FALSE(sim.setParameter(51, 0.7f));
    EXPECT_FALSE(sim.setParameter(std::numeric_limits<int>::max(), 0.7f));
    EXPECT_EQ(sim.getValue(-1), 0.0f);
    EXPECT_EQ(sim.getValue(51), 0.0f);
    sim.parameterChanged(51, 0.7f); // ignored
    processSilentBlock(sim);
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(sim.getValue(i), defaultOf(i)) << i;

    // Every parameter NaN, then every one out of range: the stored values are
    // defined and nothing non-finite reaches any model's table.
    for (float outside : {kNaN, -3.0f, 2.5f, kInf})
    {
        for (int i = 0; i < 51; ++i)
            EXPECT_TRUE(sim.setParameter(i, outside));
        processUntilFadesEnd(sim);
        const float expected = outside > 1.0f ? 1.0f : 0.0f;
        for (int i = 0; i < 51; ++i)
            EXPECT_EQ(sim.getValue(i), expected) << "parameter " << i << " after " << outside;
        for (const SimulatedModel& m : PyrixTest::simulatedModels())
            for (const auto& [source, target] : m.rows)
                expectModelHolds(sim, m.index, target, expected, m.name + " after an outside value");
        for (const auto& [source, target] : PyrixTest::kPedalRows)
            EXPECT_EQ(sim.getOverdrive(0).parameters[target].value, expected);
    }

    // The models still play finite output.
    sim.setParameter(AmpSimulator::ampStatus, 1.0f);
    sim.setParameter(AmpSimulator::odStatus, 1.0f);
    for (int k = 0; k < 6; ++k)
    {
        sim.setParameter(AmpSimulator::ampModel, modelValue(k));
        const auto out = process(sim, PyrixTest::pluckedSignal(kConstructionRate, 4410, 1.0), 64);
        for (double y : out)
            ASSERT_TRUE(std::isfinite(y)) << "model " << k;
    }
}

// ---------------------------------------------------------------------------
// Through the simulator each model plays bit for bit what the model itself
// plays inside the frame's filters and gain, with the same parameter calls in
// the same order (fixed setting, defaults, rate change, knobs at each block
// start). The simulator ends its construction with a reset, so that the fixed
// settings start from the settled state.

struct DirectRig
{
    std::unique_ptr<Lite> model;
    std::unique_ptr<Filters> pre, post;
    double gain = 1.0;

    void set(int t, float value)
    {
        model->parameters[t].value = value;
        model->setParameter(t, value);
    }

    // As the frame runs: an array of unity filters passes the signal as it
    // is.
    static bool unity(const Filters& filters)
    {
        for (int i = 0; i < filters.size(); ++i)
            if (!Model::isUnity(filters[i]))
                return false;
        return true;
    }

    void render(const double* in, double* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = in[i];
        if (!unity(*pre))
            Model::Filter::processCascade(*pre, out, out, n);
        model->processMono(out, out, n);
        if (!unity(*post))
            Model::Filter::processCascade(*post, out, out, n);
        for (int i = 0; i < n; ++i)
            out[i] *= gain;
    }
};

std::unique_ptr<Filters> filtersOf(const std::vector<PyrixTest::EqSpec>& specs, float rate)
{
    if (specs.empty())
        return Model::makeFlatFilters(1, rate);
    auto filters = Model::makeFlatFilters(static_cast<int>(specs.size()), rate);
    for (size_t i = 0; i < specs.size(); ++i)
        filters->set(static_cast<int>(i), Model::setModelEqFilter(3, specs[i].frequency, specs[i].q, specs[i].gainDb,
                                                                  specs[i].outputGainDb, rate));
    return filters;
}

class AmpSimulatorModels : public ::testing::TestWithParam<int>
{};

TEST_P(AmpSimulatorModels, BitIdenticalToTheModelDrivenDirectly)
{
    const SimulatedModel& m = PyrixTest::simulatedModels()[static_cast<size_t>(GetParam())];

    // Knob values: a seeded draw for every bound parameter of this model, and
    // a second draw that arrives in the middle of playing.
    std::mt19937 random(1234u + static_cast<unsigned>(m.index));
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    std::vector<std::pair<int, float>> first, second;
    for (const auto& row : m.rows)
        first.emplace_back(row.first, draw(random));
    for (const auto& row : m.rows)
        second.emplace_back(row.first, draw(random));

    AmpSimulator sim(kConstructionRate);
    DirectRig direct;
    direct.model = m.createCircuitModel(kConstructionRate);
    for (const auto& [t, value] : m.fixed)
        direct.set(t, value);
    for (const auto& [source, target] : m.rows)
        direct.set(target, defaultOf(source));
    direct.model->reset();
    direct.pre = filtersOf(m.pre, kRunRate);
    direct.post = filtersOf(m.post, kRunRate);
    direct.gain = m.outputGain;

    sim.setParameter(AmpSimulator::ampModel, modelValue(m.index));
    for (const auto& [source, value] : first)
        sim.setParameter(source, value);
    sim.setSampleRate(kRunRate);
    direct.model->sampleRate = kRunRate;
    direct.model->prepare(kRunRate);

    auto targetOf = [&m](int source) {
        return std::find_if(m.rows.begin(), m.rows.end(), [source](auto& r) { return r.first == source; })->second;
    };
    const std::vector<double> in = PyrixTest::pluckedSignal(kRunRate, static_cast<int>(0.3 * kRunRate), 0.5);
    // The model hears the input as late as the pedal (bypassed here) would
    // answer.
    const std::vector<double> late = delayedBy(in, static_cast<int>(sim.getLatency()));
    const int block = 256;
    std::vector<double> viaSimulator(in.size()), directly(in.size());
    const size_t halfway = in.size() / 2 / block * block;
    for (size_t pos = 0; pos < in.size(); pos += block)
    {
        if (pos == 0 || pos == halfway)
            for (const auto& [source, value] : pos == 0 ? first : second)
                direct.set(targetOf(source), value);
        if (pos == halfway)
            for (const auto& [source, value] : second)
                sim.setParameter(source, value);
        const int n = static_cast<int>(std::min(in.size() - pos, static_cast<size_t>(block)));
        sim.runMono(in.data() + pos, viaSimulator.data() + pos, n);
        direct.render(late.data() + pos, directly.data() + pos, n);
    }
    EXPECT_TRUE(bitIdentical(viaSimulator, directly)) << m.name;
    double peak = 0.0;
    for (double y : viaSimulator)
        peak = std::max(peak, std::abs(y));
    EXPECT_GT(peak, 1e-3) << m.name << " plays";
}

// Playing another model and coming back: each model keeps its knobs (one
// set while the other plays still reaches it), and a model that is chosen
// again starts from its rest point, not from where it stopped: two
// simulators whose model played different signals before play the same
// samples once the crossfade to the other model has ended, and again after
// coming back.
TEST_P(AmpSimulatorModels, SwitchingKeepsEachModelsSettingsAndStartsItFromRest)
{
    const SimulatedModel& m = PyrixTest::simulatedModels()[static_cast<size_t>(GetParam())];
    const int other = (m.index + 3) % 6;
    const int rate = 48000;
    const size_t fade = static_cast<size_t>(std::lround(rate * Pyrix::ProcessorChoiceFader<double>::fadeMs / 1000.0));
    const auto loud = PyrixTest::pluckedSignal(rate, 4800, 1.0);
    const std::vector<double> quiet(4800, 0.0);
    const auto b = PyrixTest::pluckedSignal(rate, 9600, 0.8);
    const auto a = PyrixTest::pluckedSignal(rate, 4800, 0.5);
    const std::vector<double> c(a.rbegin(), a.rend());
    const int knob = m.rows[1].first;

    AmpSimulator loudFirst(rate), quietFirst(rate);
    for (AmpSimulator* sim : {&loudFirst, &quietFirst})
        sim->setParameter(AmpSimulator::ampModel, modelValue(m.index));
    process(loudFirst, loud, 128);
    process(quietFirst, quiet, 128);
    // What is still in the input's delay (as late as the pedal answers) has
    // reached the model before the switch.
    for (AmpSimulator* sim : {&loudFirst, &quietFirst})
        process(*sim, std::vector<double>(static_cast<size_t>(sim->getLatency()), 0.0), 128);
    std::vector<double> towardsOther[2];
    for (int i = 0; i < 2; ++i)
    {
        AmpSimulator& sim = i == 0 ? loudFirst : quietFirst;
        sim.setParameter(AmpSimulator::ampModel, modelValue(other));
        sim.setParameter(knob, 0.8f);
        towardsOther[i] = process(sim, b, 128);
    }
    EXPECT_FALSE(bitIdentical(towardsOther[0], towardsOther[1])) << "the fade out differs";
    EXPECT_TRUE(bitIdentical(std::vector<double>(towardsOther[0].begin() + fade, towardsOther[0].end()),
                             std::vector<double>(towardsOther[1].begin() + fade, towardsOther[1].end())))
        << "the other model after the fade";
    expectModelHolds(loudFirst, m.index, m.rows[1].second, 0.8f, m.name + " knob set while inactive");

    for (AmpSimulator* sim : {&loudFirst, &quietFirst})
        sim->setParameter(AmpSimulator::ampModel, modelValue(m.index));
    EXPECT_TRUE(bitIdentical(process(loudFirst, c, 128), process(quietFirst, c, 128))) << m.name << " chosen again";
    // The other model's knobs are untouched by all this.
    const SimulatedModel& o = PyrixTest::simulatedModels()[static_cast<size_t>(other)];
    for (const auto& [source, target] : o.rows)
        expectModelHolds(loudFirst, other, target, defaultOf(source), o.name);
}

// The properties every amp model shows (silence after construction and
// reset, any block split), through the simulator with the model selected,
// with the pedal bypassed (as after construction) and with it on.
// With a list of model changes, each is made at its sample (the render is
// split there), so any outer block split meets them at the same samples.
class SimulatorAsModel : public Lite
{
public:
    struct ModelChange
    {
        std::int64_t at;
        int model;
    };

    SimulatorAsModel(float rate, int model, bool pedalOn, std::vector<ModelChange> changes = {})
        : Lite(rate, AmpSimulator::kNumParameters), sim(rate), changes(std::move(changes))
    {
        sim.setParameter(AmpSimulator::ampModel, modelValue(model));
        if (pedalOn)
        {
            sim.setParameter(AmpSimulator::odStatus, 1.0f);
            sim.setParameter(AmpSimulator::od1Drive, 0.6f);
        }
    }
    void prepare(float rate) override { sim.setSampleRate(rate); }
    void setParameter(int index, float value) override { sim.setParameter(index, value); }
    void reset() override { sim.reset(); }
    void renderMono(const double* in, double* out, int n) override
    {
        while (n > 0)
        {
            for (const ModelChange& change : changes)
                if (change.at == played)
                    sim.setParameter(AmpSimulator::ampModel, modelValue(change.model));
            std::int64_t piece = n;
            for (const ModelChange& change : changes)
                if (change.at > played)
                    piece = std::min(piece, change.at - played);
            sim.runMono(in, out, static_cast<int>(piece));
            in += piece;
            out += piece;
            n -= static_cast<int>(piece);
            played += piece;
        }
    }

    AmpSimulator sim;

private:
    std::vector<ModelChange> changes;
    std::int64_t played = 0;
};

TEST_P(AmpSimulatorModels, SilenceAndBlockSplitIdentity)
{
    const SimulatedModel& m = PyrixTest::simulatedModels()[static_cast<size_t>(GetParam())];
    for (bool pedalOn : {false, true})
    {
        PyrixTest::AmpModelUnderTest underTest;
        underTest.name = "simulator with " + m.name + (pedalOn ? ", pedal on" : ", pedal bypassed");
        underTest.create = [&m, pedalOn](float rate) {
            return std::make_unique<SimulatorAsModel>(rate, m.index, pedalOn);
        };
        underTest.parameterCount = AmpSimulator::kNumParameters;
        // Silence is checked with the pedal bypassed: the pedal's own idle
        // output after construction and reset (about -98 dBFS in its first
        // milliseconds at drive 0.6) is a property of the pedal, which the
        // high-gain models raise by 40 dB and more.
        if (!pedalOn)
            PyrixTest::expectSilence(underTest);
        PyrixTest::expectBlockSplitIdentity(underTest);
    }

    // Across model changes: a crossfade to another model, a third chosen
    // during it (it follows when that one ends), and back.
    PyrixTest::AmpModelUnderTest underTest;
    underTest.name = "simulator from " + m.name + " through model changes";
    underTest.create = [&m](float rate) {
        return std::make_unique<SimulatorAsModel>(rate, m.index, false,
                                                  std::vector<SimulatorAsModel::ModelChange>{{6000, (m.index + 1) % 6},
                                                                                             {6700, (m.index + 3) % 6},
                                                                                             {15000, m.index}});
    };
    underTest.parameterCount = AmpSimulator::kNumParameters;
    PyrixTest::expectBlockSplitIdentity(underTest);
}

INSTANTIATE_TEST_SUITE_P(EachModel, AmpSimulatorModels, ::testing::Range(0, 6), [](const auto& info) {
    std::string name = PyrixTest::simulatedModels()[static_cast<size_t>(info.param)].name;
    std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
    return name;
});

// ---------------------------------------------------------------------------

TEST(AmpSimulator, AmpStatusOffPassesTheOverdriveOutput)
{
    AmpSimulator sim(48000.0f);
    sim.setParameter(AmpSimulator::ampStatus, 0.0f);
    const auto in = PyrixTest::pluckedSignal(48000.0, 4800, 0.5);
    EXPECT_TRUE(bitIdentical(process(sim, in, 100), delayedBy(in, static_cast<int>(sim.getLatency()))))
        << "overdrive bypassed: the input as late as the pedal answers";

    // With the overdrive on, the output is the pedal's own output.
    AmpSimulator pedalOnly(48000.0f);
    pedalOnly.setParameter(AmpSimulator::odStatus, 1.0f);
    pedalOnly.setParameter(AmpSimulator::ampStatus, 0.0f);
    const auto played = process(pedalOnly, in, 100);
    auto pedal = PyrixTest::pedalFactory()(48000.0f);
    for (const auto& [source, target] : PyrixTest::kPedalRows)
    {
        pedal->parameters[target].value = defaultOf(source);
        pedal->setParameter(target, defaultOf(source));
    }
    std::vector<double> expected(in.size());
    for (size_t pos = 0; pos < in.size(); pos += 100)
        pedal->processMono(in.data() + pos, expected.data() + pos, 100);
    EXPECT_TRUE(bitIdentical(played, expected));
}

TEST(AmpSimulator, StompBoxSwitch)
{
    AmpSimulator sim(48000.0f);
    AudioProcessorLite<double>& od = sim.getOverdrive(0);
    struct Case
    {
        bool slot;
        float status;
        int forced, state;
        bool runs;
    };
    for (const Case& c : {Case{true, 1.0f, 10, 10, true}, Case{true, 0.0f, 10, 11, false},
                          Case{false, 1.0f, 11, 10, false}, Case{false, 0.0f, 11, 11, false}})
    {
        sim.setOverdriveSlotEnabled(c.slot);
        sim.setParameter(AmpSimulator::odStatus, c.status);
        processSilentBlock(sim);
        EXPECT_EQ(od.forcedState, c.forced);
        EXPECT_EQ(od.state, c.state);
        EXPECT_EQ(od.monoFunction == &AudioProcessorLite<double>::renderMono, c.runs)
            << "slot " << c.slot << " status " << c.status;
    }

    // "OD Status" 1 while the switch is off is kept; enabling the switch makes
    // the pedal run without a further status change.
    sim.setOverdriveSlotEnabled(false);
    sim.setParameter(AmpSimulator::odStatus, 1.0f);
    processSilentBlock(sim);
    EXPECT_NE(od.monoFunction, &AudioProcessorLite<double>::renderMono);
    sim.setOverdriveSlotEnabled(true);
    processSilentBlock(sim);
    EXPECT_EQ(od.monoFunction, &AudioProcessorLite<double>::renderMono);
}

// "Amp Status", "OD Status" and the stomp-box switch fade the model and the
// pedal in and out instead of cutting between them and their input: a tone
// through the clean Super Reverb and the pedal at its lowest drive, each
// switch moved once. Checked: any block split gives the same samples; the
// output moves no faster across the switch than it does steadily on either
// side (a cut between two paths of other level or phase jumps); its level
// stays near the two sides' (two paths out of time would comb, here a
// dip); a switch off leaves the input itself (as late as the pedal answers)
// after the fade, which takes a few milliseconds.
namespace
{
struct SwitchMove
{
    const char* name;
    std::function<void(AmpSimulator&)> from;
    std::function<void(AmpSimulator&)> to;
    bool endsAsCopy;
};

std::vector<SwitchMove> switchMoves()
{
    auto set = [](std::initializer_list<std::pair<int, float>> values, int slot = -1) {
        std::vector<std::pair<int, float>> list(values);
        return [list, slot](AmpSimulator& sim) {
            for (const auto& [index, value] : list)
                sim.setParameter(index, value);
            if (slot >= 0)
                sim.setOverdriveSlotEnabled(slot != 0);
        };
    };
    constexpr int amp = AmpSimulator::ampStatus;
    constexpr int od = AmpSimulator::odStatus;
    return {
        {"Amp Status on", set({{amp, 0.0f}, {od, 0.0f}}), set({{amp, 1.0f}}), false},
        {"Amp Status off", set({{amp, 1.0f}, {od, 0.0f}}), set({{amp, 0.0f}}), true},
        {"OD Status on", set({{amp, 0.0f}, {od, 0.0f}}), set({{od, 1.0f}}), false},
        {"OD Status off", set({{amp, 0.0f}, {od, 1.0f}}), set({{od, 0.0f}}), true},
        {"stomp switch on", set({{amp, 0.0f}, {od, 1.0f}}, 0), set({}, 1), false},
        {"stomp switch off", set({{amp, 0.0f}, {od, 1.0f}}, 1), set({}, 0), true},
    };
}

// The tone through the clean simulator at the application's rate, the move's
// second setting taken at sample `at` (a block start for every block size).
std::vector<double> playSwitch(const SwitchMove& move, const std::vector<double>& in, size_t at, int block)
{
    AmpSimulator sim(kConstructionRate);
    sim.setSampleRate(kRunRate);
    sim.setParameter(AmpSimulator::ampModel, modelValue(3));
    sim.setParameter(29, 0.0f); // Super Reverb "Gain"
    sim.setParameter(AmpSimulator::od1Drive, 0.0f);
    sim.setParameter(AmpSimulator::od1Tone, 0.0f);
    move.from(sim);
    std::vector<double> out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += static_cast<size_t>(block))
    {
        if (pos == at)
            move.to(sim);
        const int n = static_cast<int>(std::min(in.size() - pos, static_cast<size_t>(block)));
        sim.runMono(in.data() + pos, out.data() + pos, n);
    }
    return out;
}

double largestStep(const std::vector<double>& y, size_t from, size_t to)
{
    double step = 0.0;
    for (size_t i = from + 1; i < to; ++i)
        step = std::max(step, std::fabs(y[i] - y[i - 1]));
    return step;
}

double rms(const std::vector<double>& y, size_t from, size_t count)
{
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += y[i] * y[i];
    return std::sqrt(sum / static_cast<double>(count));
}
} // namespace

TEST(AmpSimulator, SwitchesFadeInsteadOfCutting)
{
    constexpr size_t at = 64 * 441; // 160 ms
    const size_t fade = static_cast<size_t>(std::lround(0.005 * kRunRate));
    const size_t halfPeriod = 401; // of 220 Hz at the run rate, nearly
    std::vector<double> in(2 * at);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.25 * std::sin(2.0 * 3.14159265358979323846 * 220.0 * static_cast<double>(i) / kRunRate);

    const int latency = static_cast<int>(AmpSimulator(kConstructionRate).getLatency());
    for (const SwitchMove& move : switchMoves())
    {
        SCOPED_TRACE(move.name);
        const std::vector<double> out = playSwitch(move, in, at, 64);
        for (int block : {96, 441})
            EXPECT_TRUE(bitIdentical(playSwitch(move, in, at, block), out)) << "blocks of " << block;

        const double steady = std::max(largestStep(out, at - 8000, at), largestStep(out, at + 4000, at + 12000));
        const double across = largestStep(out, at - 1, at + fade + 100);
        EXPECT_LT(across, 1.2 * steady);

        const double before = rms(out, at - 8 * halfPeriod, 8 * halfPeriod);
        const double after = rms(out, at + 4000, 8 * halfPeriod);
        double lowest = 1e9, highest = 0.0;
        for (size_t from = at - halfPeriod; from < at + fade + halfPeriod; from += 20)
        {
            const double level = rms(out, from, halfPeriod);
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        // The pedal's own phase at 220 Hz dips the mix by about 1.3 dB below
        // its level; a path out of time or inverted would dip far more.
        EXPECT_GT(lowest, 0.8 * std::min(before, after));
        EXPECT_LT(highest, 1.1 * std::max(before, after));

        if (move.endsAsCopy)
        {
            // The first sample from which the output is the input (as late
            // as the pedal answers) to the end.
            const std::vector<double> late = delayedBy(in, latency);
            size_t copied = out.size();
            while (copied > 0 && out[copied - 1] == late[copied - 1])
                --copied;
            EXPECT_GE(copied, at + fade / 2);
            EXPECT_LE(copied, at + fade);
        }
    }
}

// "Amp Model" crossfades instead of cutting: a tone through each ordered
// pair of models (the knobs at their defaults, the pedal bypassed), the
// model changed once. Across the change the output moves no faster than it
// does steadily through either model (a cut from one to the other jumps),
// and its level stays near the two models' (the crossfade's weights keep
// equal power: measured, at most 1.6 dB below the quieter and 2.5 dB above
// the louder; equal-gain weights dipped up to 3.5 dB where two models are
// out of phase).
TEST(AmpSimulator, AModelChangeCrossfadesInsteadOfCutting)
{
    constexpr float rate = 48000.0f;
    constexpr size_t at = 128 * 150; // 400 ms
    const size_t fade = static_cast<size_t>(std::lround(rate * Pyrix::ProcessorChoiceFader<double>::fadeMs / 1000.0));
    const size_t period = 218; // of 220 Hz, nearly
    std::vector<double> in(at + fade + 4800);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.25 * std::sin(2.0 * 3.14159265358979323846 * 220.0 * static_cast<double>(i) / rate);

    for (int from = 0; from < 6; ++from)
        for (int to = 0; to < 6; ++to)
        {
            if (from == to)
                continue;
            SCOPED_TRACE(PyrixTest::simulatedModels()[static_cast<size_t>(from)].name + " to " +
                         PyrixTest::simulatedModels()[static_cast<size_t>(to)].name);
            AmpSimulator sim(rate);
            sim.setParameter(AmpSimulator::ampModel, modelValue(from));
            std::vector<double> out(in.size());
            for (size_t pos = 0; pos < in.size(); pos += 128)
            {
                if (pos == at)
                    sim.setParameter(AmpSimulator::ampModel, modelValue(to));
                const int n = static_cast<int>(std::min<size_t>(in.size() - pos, 128));
                sim.runMono(in.data() + pos, out.data() + pos, n);
            }

            const size_t settled = at + fade + 2400;
            const double steady = std::max(largestStep(out, at - 4800, at), largestStep(out, settled, out.size()));
            EXPECT_LT(largestStep(out, at - 1, at + fade + 1), 1.2 * steady);

            const double before = rms(out, at - 8 * period, 8 * period);
            const double after = rms(out, settled, 8 * period);
            double lowest = 1e9, highest = 0.0;
            for (size_t start = at; start + period < at + fade; start += 20)
            {
                const double level = rms(out, start, period);
                lowest = std::min(lowest, level);
                highest = std::max(highest, level);
            }
            EXPECT_GT(lowest, 0.7 * std::min(before, after));
            EXPECT_LT(highest, 1.4 * std::max(before, after));
        }
}

// A program that changes the model also sets the knobs of the model it
// leaves: that model plays its old settings to the end of its fade (a knob
// jumping in a sound on its way out would be heard), and holds the new
// ones afterwards. A knob of a model that is not heard reaches it at once.
TEST(AmpSimulator, AModelFadingOutKeepsItsSettingsToTheEndOfItsFade)
{
    constexpr float rate = 48000.0f;
    const int gain = AmpSimulator::modelParameter(AmpSimulator::jcm800Model, AmpSimulator::guitarGain);
    const int otherGain = AmpSimulator::modelParameter(AmpSimulator::plexi1987Model, AmpSimulator::guitarGain);
    const auto in = PyrixTest::pluckedSignal(rate, 9600, 0.5);
    AmpSimulator knobsToo(rate), modelAlone(rate);
    for (AmpSimulator* sim : {&knobsToo, &modelAlone})
    {
        sim->setParameter(AmpSimulator::ampModel, modelValue(AmpSimulator::jcm800Model));
        process(*sim, in, 128);
        sim->setParameter(AmpSimulator::ampModel, modelValue(AmpSimulator::bassmanModel));
    }
    knobsToo.setParameter(gain, 0.95f);
    knobsToo.setParameter(otherGain, 0.9f);
    modelAlone.setParameter(otherGain, 0.9f);
    processSilentBlock(knobsToo);
    processSilentBlock(modelAlone);
    expectModelHolds(knobsToo, AmpSimulator::plexi1987Model, 2, 0.9f, "the knob of a model not heard");
    EXPECT_TRUE(bitIdentical(process(knobsToo, in, 128), process(modelAlone, in, 128)));
    expectModelHolds(knobsToo, AmpSimulator::jcm800Model, 2, 0.95f, "after the fade");
}

TEST(AmpSimulator, SampleRateChanges)
{
    AmpSimulator sim(kConstructionRate);
    const double b0Before = sim.getModel(5).getPreFilters()[0].b0;
    sim.setSampleRate(kConstructionRate); // the rate it has: nothing is prepared
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sim.getModel(k).getCircuit().sampleRate, kConstructionRate);
    EXPECT_EQ(sim.getModel(5).getPreFilters()[0].b0, b0Before);

    sim.setSampleRate(192000.0f);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(sim.getModel(k).getSampleRate(), 192000.0f) << k;
        EXPECT_EQ(sim.getModel(k).getCircuit().sampleRate, 192000.0f) << k;
        for (const Filters* filters : {&sim.getModel(k).getPreFilters(), &sim.getModel(k).getPostFilters()})
            for (int i = 0; i < filters->size(); ++i)
                EXPECT_EQ((*filters)[i].sampleRate, 192000.0f) << k;
    }
    EXPECT_EQ(sim.getOverdrive(0).sampleRate, 192000.0f);
}

// The bass model's fixed filters are designed at 44100 Hz; a simulator
// built at another rate and never given a new one designs them at its own
// rate, as it does the other models' filters.
TEST(AmpSimulator, BassFiltersFollowTheConstructionRate)
{
    AmpSimulator at44(kConstructionRate), at48(48000.0f);
    const Filters& pre44 = at44.getModel(5).getPreFilters();
    const Filters& pre48 = at48.getModel(5).getPreFilters();
    EXPECT_EQ(pre44[0].sampleRate, 44100.0f);
    EXPECT_EQ(pre48[0].sampleRate, 48000.0f);
    const Model::Filter expected = Model::setModelEqFilter(3, 270.0f, 2.3f, 8.5f, 3.0f, 48000.0f);
    EXPECT_EQ(pre48[0].b0, expected.b0);
    EXPECT_EQ(pre48[0].a1, expected.a1);
}
} // namespace

// The live program follows what was set, so that the framework's reading of
// it (applyAllParameters, a saved program) gives the set values back and
// never the defaults.
TEST(AmpSimulator, TheLiveProgramFollowsWhatWasSet)
{
    struct Case
    {
        int index;
        float value;
        float stored;
    };
    const Case cases[] = {
        {AmpSimulator::ampModel, 0.7f, 0.7f},
        {AmpSimulator::odStatus, 0.0f, 0.0f},
        {AmpSimulator::od1Drive, 0.25f, 0.25f},
        {22, 0.9f, 0.9f},
        {50, kNaN, 0.0f},
        {AmpSimulator::ampStatus, -2.0f, 0.0f},
        {AmpSimulator::od1Tone, 7.0f, 1.0f},
    };
    AmpSimulator sim(kConstructionRate);
    for (const Case& c : cases)
        ASSERT_TRUE(sim.setParameter(c.index, c.value));
    for (const Case& c : cases)
        EXPECT_EQ(sim.getLiveProgram().getParameterValue(c.index), c.stored) << "parameter " << c.index;
    EXPECT_TRUE(sim.getLiveProgram().isModified());

    sim.applyAllParameters();
    processSilentBlock(sim);
    for (const Case& c : cases)
    {
        EXPECT_EQ(sim.getValue(c.index), c.stored) << "parameter " << c.index;
        EXPECT_EQ(sim.getLiveProgram().getParameterValue(c.index), c.stored) << "parameter " << c.index;
    }
    EXPECT_EQ(sim.getActiveModelIndex(), 4); // 0.7 of six models
    expectModelHolds(sim, 2, 2, 0.9f, "Amp3 Gain");

    // A program taken from the live one and loaded into another simulator
    // brings the same settings.
    AmpSimulator other(kConstructionRate);
    other.loadProgram(sim.getLiveProgram(), false);
    for (const Case& c : cases)
        EXPECT_EQ(other.getValue(c.index), c.stored) << "parameter " << c.index;
}
