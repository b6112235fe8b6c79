// The model adapters: their tables, forwarding of parameters, preparation,
// reset and processing, the two gates (adapter state and model status), and
// ownership of the model.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulators/amp/AmpSimulator.h"
#include "simulators/amp/AmpSimulatorAmplifierModel.h"
#include "simulators/amp/AmplifierModelAdapter.h"
#include "support/AmpSimulatorModels.h"

namespace
{
// A model that records what reaches it.
struct RecordingModel : PyrixLib::AudioProcessorLite<double>
{
    // This count goes to the base constructor, and the adapter must build a table of the same
    // size. It is also the first index past the end, so setParameter(4, ...) on the adapter has to
    // be dropped.
    static constexpr int kParameterCount = 4;
    // The counters are shared by all instances and keep their values from one test to the next, so
    // a test that expects exact numbers has to set them to zero first.
    static inline int alive = 0;
    static inline int destroyed = 0;
    // The switch is static because the adapter builds the model itself and a test cannot reach in
    // beforehand. It must go back to false after use, or each later construction throws as well.
    static inline bool failConstruction = false;

    explicit RecordingModel(float rate) : AudioProcessorLite<double>(rate, kParameterCount)
    {
        // The throw comes before the increment. A destructor does not run for an object whose
        // constructor threw, so a failed construction leaves both counters as they were.
        if (failConstruction)
            throw std::runtime_error("construction failed");
        ++alive;
    }
    ~RecordingModel() override
    {
        --alive;
        ++destroyed;
    }
    // The override notes the rate but leaves sampleRate alone. The 96000 that the forwarding test
    // later finds in the model's sampleRate therefore has to be stored by whoever calls prepare.
    void prepare(float rate) override { preparedAt = rate, prepared++; }
    void setParameter(int index, float value) override
    {
        // The third entry is the model's own record at the moment of the call. It equals the value
        // only if the record was written before the call; otherwise it would still show the
        // earlier number.
        calls.push_back({index, value, parameters[index].value});
        // Index 0 alone acts as the status. The other indices are only logged, so they cannot
        // switch the model off by accident.
        if (index == 0)
            applyStatusParameter(value);
    }
    void reset() override { ++resets; }
    void renderMono(const double* in, double* out, int n) override
    {
        ++renders;
        // Doubling tells a render apart from a copy: an input of 5.0 leaves as 10.0 when rendered
        // and as 5.0 when copied. Each sample is read before it is written, so in and out may be
        // the same buffer.
        for (int i = 0; i < n; ++i)
            out[i] = 2.0 * in[i];
    }

    struct Call
    {
        int index;
        float value;
        float recordAtCall;
    };
    std::vector<Call> calls;
    float preparedAt = 0.0f;
    int prepared = 0, resets = 0, renders = 0;
};

using RecordingAdapter = Pyrix::AmplifierModelAdapter<RecordingModel>;

TEST(AmplifierModelAdapter, StartsWithItsOwnEmptyTable)
{
    RecordingAdapter adapter(48000.0f);
    EXPECT_EQ(adapter.sampleRate, 48000.0f);
    EXPECT_EQ(adapter.getModel().sampleRate, 48000.0f);
    ASSERT_EQ(adapter.parameterCount, RecordingModel::kParameterCount);
    for (int i = 0; i < adapter.parameterCount; ++i)
    {
        // The adapter's records stay blank because names belong to the model's table. An index of
        // -1 and a null name mark a record that nothing has described yet.
        EXPECT_EQ(adapter.parameters[i].index, -1);
        EXPECT_EQ(adapter.parameters[i].name, nullptr);
        EXPECT_EQ(adapter.parameters[i].value, 0.5f);
        EXPECT_EQ(adapter.parameters[i].defaultValue, 0.5f);
    }
    // With both fields at 10 the adapter lets the model run; the bypass test below shows that 11
    // in either one is enough to make it copy.
    EXPECT_EQ(adapter.state, 10);
    EXPECT_EQ(adapter.forcedState, 10);
}

TEST(AmplifierModelAdapter, ParametersReachTheModelsRecordFirst)
{
    RecordingAdapter adapter(48000.0f);
    RecordingModel& model = adapter.getModel();
    adapter.setParameter(2, 0.25f);
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_EQ(model.calls[0].index, 2);
    EXPECT_EQ(model.calls[0].value, 0.25f);
    EXPECT_EQ(model.calls[0].recordAtCall, 0.25f); // stored before the call
    EXPECT_EQ(adapter.parameters[2].value, 0.5f);  // the caller stores the adapter's own record

    // The three values are one below the range, the first one past it and one far beyond. None may
    // reach the model's records or its setParameter.
    for (int index : {-1, RecordingModel::kParameterCount, 1000})
        adapter.setParameter(index, 0.75f);
    EXPECT_EQ(model.calls.size(), 1u);
    // Record 2 keeps the 0.25 from the valid call and the others keep their 0.5, so no rejected
    // 0.75 was written anywhere.
    for (int i = 0; i < RecordingModel::kParameterCount; ++i)
        EXPECT_EQ(model.parameters[i].value, i == 2 ? 0.25f : 0.5f);
}

TEST(AmplifierModelAdapter, PrepareResetAndRenderForward)
{
    RecordingAdapter adapter(48000.0f);
    RecordingModel& model = adapter.getModel();
    adapter.prepare(96000.0f);
    EXPECT_EQ(model.prepared, 1);
    EXPECT_EQ(model.preparedAt, 96000.0f);
    EXPECT_EQ(model.sampleRate, 96000.0f);
    EXPECT_EQ(adapter.sampleRate, 48000.0f); // its caller stores it
    adapter.reset();
    EXPECT_EQ(model.resets, 1);

    // The same buffer serves as input and output, which checks that the adapter passes in-place
    // processing through to the model.
    std::vector<double> buffer = {1.0, -2.0, 3.0};
    adapter.processMono(buffer.data(), buffer.data(), 3);
    EXPECT_EQ(buffer, (std::vector<double>{2.0, -4.0, 6.0}));
    EXPECT_EQ(model.renders, 1);
}

// Two gates: a model whose own status is off copies although the adapter is
// active; an adapter in bypass copies without reaching the model.
TEST(AmplifierModelAdapter, ModelStatusAndAdapterBypass)
{
    RecordingAdapter adapter(48000.0f);
    RecordingModel& model = adapter.getModel();
    const std::vector<double> in = {1.0, 2.0, 3.0, 4.0, 5.0};
    std::vector<double> out(5);

    // A status of 0.4 turns the model off. The render count stays at 0, so the copy is made
    // without entering renderMono.
    adapter.setParameter(0, 0.4f);
    adapter.processMono(in.data(), out.data(), 5);
    EXPECT_EQ(out, in);
    EXPECT_EQ(model.renders, 0);

    // The model is switched on again before the adapter is bypassed, so that the copy which
    // follows can only come from the adapter's own gate.
    adapter.setParameter(0, 1.0f);
    // The state fields are written directly here, so each change is followed by
    // updateProcessFunctions, which brings the processing in line with them.
    adapter.forcedState = 11;
    adapter.updateProcessFunctions();
    adapter.processMono(in.data(), out.data(), 5);
    EXPECT_EQ(out, in);
    EXPECT_EQ(model.renders, 0);

    adapter.forcedState = 10;
    adapter.state = 11;
    adapter.updateProcessFunctions();
    adapter.processMono(in.data(), out.data(), 5);
    EXPECT_EQ(out, in);
    adapter.state = 10;
    adapter.updateProcessFunctions();
    adapter.processMono(in.data(), out.data(), 5);
    // With both gates open the last sample is 2 * 5.0 = 10.0. Without this step the copies above
    // could also come from an adapter that never renders.
    EXPECT_EQ(out[4], 10.0);
}

TEST(AmplifierModelAdapter, OwnsItsModelOnce)
{
    // Earlier tests have already created and destroyed models, so the counts below hold only from
    // a fresh start.
    RecordingModel::alive = 0;
    RecordingModel::destroyed = 0;
    {
        RecordingAdapter adapter(44100.0f);
        EXPECT_EQ(RecordingModel::alive, 1);
    }
    EXPECT_EQ(RecordingModel::alive, 0);
    EXPECT_EQ(RecordingModel::destroyed, 1);

    // Through the frame, which owns its adapter.
    {
        // The frame takes the adapter over by unique_ptr, and the adapter holds the model, so the
        // end of the frame has to destroy both.
        auto frame = std::make_unique<AmpSimulator::AmplifierModel>(
            std::make_unique<RecordingAdapter>(44100.0f), AmpSimulator::AmplifierModel::makeFlatFilters(1, 44100.0f),
            AmpSimulator::AmplifierModel::makeFlatFilters(1, 44100.0f), 1.0, 44100.0f);
        frame->setSampleRate(88200.0f);
        // The cast is valid because the frame was built with a RecordingAdapter a few lines above;
        // it is not checked at run time.
        auto& adapter = static_cast<RecordingAdapter&>(frame->getCircuit());
        // Going through the frame updates the adapter's own rate too, unlike the direct prepare
        // call in the forwarding test, which leaves that to its caller.
        EXPECT_EQ(adapter.sampleRate, 88200.0f);
        EXPECT_EQ(adapter.getModel().sampleRate, 88200.0f);
    }
    // One model went with the adapter on the stack and one with the frame. A higher count would
    // mean a double deletion, a lower one a leak.
    EXPECT_EQ(RecordingModel::destroyed, 2);

    RecordingModel::failConstruction = true;
    EXPECT_THROW(RecordingAdapter(44100.0f), std::runtime_error);
    RecordingModel::failConstruction = false;
    EXPECT_EQ(RecordingModel::alive, 0);
}

// Each adapter of this build: its table size is the model's, and the model
// names its parameters as the simulator's binders expect.
struct AdapterTable
{
    std::string name;
    PyrixTest::LiteFactory createAdapter;
    // The position in this list is the parameter index, and the length of the list is the expected
    // table size.
    std::vector<const char*> modelNames; // nullptr: a record without a name
};

// The lambda captures nothing, so the factory can be stored and called at any time. The new
// adapter is returned through the factory's common pointer type, which lets one table hold
// different adapters.
template <class Adapter>
PyrixTest::LiteFactory adapterFactory()
{
    return [](float rate) { return std::make_unique<Adapter>(rate); };
}

std::vector<AdapterTable> adapterTables()
{
    std::vector<AdapterTable> tables;
    tables.push_back({"BognerUberschall",
                      adapterFactory<Pyrix::BognerUberschall>(),
                      {"Status", "Channel", "Clean Gain", "Clean Bass", "Clean Mids", "Clean Treble", "Clean Presence",
                       "Clean Volume", "Lead Gain", "Lead Bass", "Lead Mids", "Lead Treble", "Lead Presence",
                       "Lead Volume", "Lead Shape", "Bias Main", "Bias Push", "Bias Pull", "Pentodes Type"}});
    tables.push_back({"MarshallJCM800",
                      adapterFactory<Pyrix::MarshallJCM800>(),
                      {"Status", "Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume", "Bias Main",
                       "Bias Push", "Bias Pull", "Pentodes Type"}});
    tables.push_back({"MarshallPlexi1987",
                      adapterFactory<Pyrix::MarshallPlexi1987>(),
                      {"Status", "Channel", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume", "Bias Main",
                       "Bias Push", "Bias Pull", "Pentodes Type"}});
    // The nullptr at position 3 keeps the later names on their indices: Bass is record 4 here, not
    // 3.
    tables.push_back({"FenderSuperReverb",
                      adapterFactory<Pyrix::FenderSuperReverb>(),
                      {"Status", "Bright", "Gain", nullptr, "Bass", "Mids", "Treble", "Presence", "Volume", "Bias Main",
                       "Bias Push", "Bias Pull", "Pentodes Type"}});
    tables.push_back({"FenderBassman",
                      adapterFactory<Pyrix::FenderBassman>(),
                      {"Status", "Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume", "Bias Main",
                       "Bias Push", "Bias Pull", "Pentodes Type"}});
    tables.push_back({"AmpegSVT",
                      adapterFactory<Pyrix::AmpegSVT>(),
                      {"Status", "Channel", "Ch1 Mode", "Ch1 Gain", "Ch1 Ultra Low", "Ch1 Ultra High", "Ch1 Bass",
                       "Ch1 Mids", "Ch1 MidRange", "Ch1 Treble", "Ch1 Volume", "Saturation", "Balance", "Bias Main",
                       "Bias Push", "Bias Pull", "Pentodes Type"}});
    // None of these records has a name, but the six entries still matter, because their number is
    // compared with the size of the adapter's table.
    tables.push_back(
        {"PyrixTS999", adapterFactory<Pyrix::PyrixTS999>(), {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}});
    return tables;
}

// The model behind an adapter, reached through the adapter's virtual
// forwarding: set a parameter and read the model's record through a probe.
template <class Adapter>
const PyrixLib::AudioProcessorLite<double>* modelOf(const PyrixLib::AudioProcessorLite<double>& adapter)
{
    // A pointer dynamic_cast gives null for another adapter type instead of throwing, so the
    // caller can simply try the next type.
    const auto* typed = dynamic_cast<const Adapter*>(&adapter);
    return typed ? &typed->getModel() : nullptr;
}

// The types are tried in turn and the first match is kept. An adapter added to the table but not
// here gives null, which the test reports under the adapter's name.
const PyrixLib::AudioProcessorLite<double>* anyModelOf(const PyrixLib::AudioProcessorLite<double>& adapter)
{
    const PyrixLib::AudioProcessorLite<double>* model = modelOf<Pyrix::MarshallPlexi1987>(adapter);
    model = model ? model : modelOf<Pyrix::BognerUberschall>(adapter);
    model = model ? model : modelOf<Pyrix::MarshallJCM800>(adapter);
    model = model ? model : modelOf<Pyrix::FenderSuperReverb>(adapter);
    model = model ? model : modelOf<Pyrix::FenderBassman>(adapter);
    model = model ? model : modelOf<Pyrix::AmpegSVT>(adapter);
    model = model ? model : modelOf<Pyrix::PyrixTS999>(adapter);
    return model;
}

TEST(AmplifierModelAdapters, TablesMatchTheirModels)
{
    for (const AdapterTable& table : adapterTables())
    {
        auto adapter = table.createAdapter(48000.0f);
        const PyrixLib::AudioProcessorLite<double>* model = anyModelOf(*adapter);
        ASSERT_NE(model, nullptr) << table.name;
        // The size checks are assertions rather than expectations because the loop below indexes
        // both the name list and the model's records by this count.
        ASSERT_EQ(adapter->parameterCount, static_cast<int>(table.modelNames.size())) << table.name;
        ASSERT_EQ(model->parameterCount, adapter->parameterCount) << table.name;
        for (int i = 0; i < adapter->parameterCount; ++i)
        {
            EXPECT_EQ(adapter->parameters[i].name, nullptr) << table.name;
            const char* expected = table.modelNames[static_cast<size_t>(i)];
            const char* actual = model->parameters[i].name;
            // An unnamed record may hold either a null pointer or an empty string, so both are
            // accepted; only a named one is compared as text.
            if (expected == nullptr)
                EXPECT_TRUE(actual == nullptr || *actual == '\0') << table.name << " record " << i;
            else
                EXPECT_STREQ(actual, expected) << table.name << " record " << i;
        }

        // Every index is stored and forwarded (also the Super Reverb's
        // unnamed record 3); -1 and N reach nothing.
        for (int i = 1; i < adapter->parameterCount; ++i)
        {
            // The loop starts at 1 because record 0 is the status, which would switch the model
            // and is set on its own further down.
            adapter->setParameter(i, 0.25f);
            EXPECT_EQ(model->parameters[i].value, 0.25f) << table.name << " record " << i;
        }
        // The rejected value 0.75 differs from the stored 0.25, so a write that slipped into a
        // neighbouring record would show in the loop below.
        adapter->setParameter(-1, 0.75f);
        adapter->setParameter(adapter->parameterCount, 0.75f);
        for (int i = 1; i < adapter->parameterCount; ++i)
            EXPECT_EQ(model->parameters[i].value, 0.25f) << table.name;

        // A model whose own status is off copies its input.
        adapter->setParameter(0, 0.0f);
        // The output starts as zeros and the input is a sine of amplitude 0.1, so equality can
        // only come from a real copy.
        std::vector<double> in(64), out(64);
        for (int i = 0; i < 64; ++i)
            in[static_cast<size_t>(i)] = 0.1 * std::sin(0.3 * i);
        adapter->processMono(in.data(), out.data(), 64);
        EXPECT_EQ(out, in) << table.name;
    }
}
} // namespace
