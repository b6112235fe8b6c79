/*
 * Pins down how the base processor chooses, through stored functions, between rendering and
 * copying its input. The value 10 renders and 11 bypasses, and 11 in either state or forcedState
 * is enough to bypass. Writing these fields directly has no effect until updateProcessFunctions
 * runs, whereas a change through the Status parameter works at once. One test class doubles its
 * input so that the chosen path shows in the output, and another nests that model to check that
 * both levels keep their own status.
 */
#include <gtest/gtest.h>

#include <vector>

#include "circuit/AudioProcessorLite.h"

namespace
{
// A model that doubles its input and handles "Status" as every model does;
// it counts how often the stored functions were re-pointed.
class DoublingModel : public PyrixLib::AudioProcessorLite<double>
{
public:
    DoublingModel() : PyrixLib::AudioProcessorLite<double>(48000.0f, 3)
    {
        static const char* const names[] = {"Status", "Gain", "Tone"};
        for (int i = 0; i < parameterCount; ++i)
        {
            parameters[i].index = i;
            parameters[i].name = names[i];
            parameters[i].value = 1.0f;
            parameters[i].defaultValue = 1.0f;
        }
        // Runs after the whole table is filled. Status at 1.0 leaves the state at 10, so
        // statusChanges is still 0 after construction. Inside a constructor the virtual call
        // resolves to this class's own setParameter.
        for (int i = 0; i < parameterCount; ++i)
            setParameter(i, parameters[i].value);
    }

    void setParameter(int index, float value) override
    {
        if (index == 0)
        {
            // Comparing the state before and after counts real switches only: 0.49 followed by 0.2
            // adds one, not two.
            const int32_t before = state;
            applyStatusParameter(value);
            if (state != before)
                ++statusChanges;
        }
    }

    void renderMono(const double* in, double* out, int n) override
    {
        ++renders;
        for (int i = 0; i < n; ++i)
            out[i] = 2.0 * in[i];
    }

    // Stays 0 while bypassed, which shows that the copying path does not go through renderMono.
    int renders = 0;
    int statusChanges = 0;
};

// An adapter of the plug-in side that owns a model, as the simulators do.
class Adapter : public AudioProcessorLite<double>
{
public:
    Adapter() : AudioProcessorLite<double>(44100.0f, 0) {}

    // Hands the rate to the model, both as field and as argument; the adapter's own sampleRate is
    // not touched here.
    void prepare(float rate) override
    {
        model.sampleRate = rate;
        model.prepare(rate);
    }

    void setParameter(int index, float value) override
    {
        // The bound is the model's count, because the adapter itself has 0 parameters and would
        // turn away every index.
        if (index < 0 || index >= model.parameterCount)
            return;
        model.parameters[index].value = value;
        model.setParameter(index, value);
    }

    // Goes through processMono rather than renderMono, so the model's own Status still decides
    // whether it renders or copies.
    void renderMono(const double* in, double* out, int n) override { model.processMono(in, out, n); }

    DoublingModel model;
};
} // namespace

TEST(AudioProcessorLite, NewProcessorProcessesBeforeAnyParameterIsSet)
{
    // Leaves the parameter table alone, so the test sees the base constructor's values; 42 in the
    // output shows that rendering is connected without any setParameter call.
    struct Bare : PyrixLib::AudioProcessorLite<double>
    {
        Bare() : PyrixLib::AudioProcessorLite<double>(44100.0f, 2) {}
        void renderMono(const double*, double* out, int) override { out[0] = 42.0; }
    } bare;
    EXPECT_EQ(bare.sampleRate, 44100.0f);
    EXPECT_EQ(bare.state, 10);
    EXPECT_EQ(bare.forcedState, 10);
    ASSERT_EQ(bare.parameterCount, 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(bare.parameters[i].index, -1);
        EXPECT_EQ(bare.parameters[i].name, nullptr);
        EXPECT_EQ(bare.parameters[i].value, 0.5f);
        EXPECT_EQ(bare.parameters[i].defaultValue, 0.5f);
    }
    double in = 1.0, out = 0.0;
    bare.processMono(&in, &out, 1);
    EXPECT_EQ(out, 42.0);
}

TEST(AudioProcessorLite, StatusSwitchesBetweenRenderAndBypass)
{
    DoublingModel model;
    const double in[3] = {1.0, 2.0, 3.0};
    double out[3] = {};

    struct Case
    {
        float status;
        double expectedFirst;
        int changes;
    };
    // The threshold belongs to the render side: 0.5 doubles, 0.49 copies. The change count is
    // cumulative and stays put when a value, such as 0.2 or 0.9, repeats the current state.
    const Case cases[] = {{0.49f, 1.0, 1}, {0.2f, 1.0, 1}, {0.5f, 2.0, 2}, {0.9f, 2.0, 2}, {0.0f, 1.0, 3}};
    for (const Case& c : cases)
    {
        model.setParameter(0, c.status);
        model.processMono(in, out, 3);
        EXPECT_EQ(out[0], c.expectedFirst) << c.status;
        EXPECT_EQ(model.statusChanges, c.changes) << c.status;
    }
}

TEST(AudioProcessorLite, ForcedBypassOverridesTheState)
{
    DoublingModel model;
    double in = 3.0, out = 0.0;

    model.forcedState = 11;
    model.processMono(&in, &out, 1);
    EXPECT_EQ(out, 6.0); // not effective until the functions are updated
    model.updateProcessFunctions();
    model.processMono(&in, &out, 1);
    EXPECT_EQ(out, 3.0);

    model.forcedState = 10;
    model.updateProcessFunctions();
    model.processMono(&in, &out, 1);
    EXPECT_EQ(out, 6.0);

    // forcedState is back at 10, so this bypass comes from state alone.
    model.state = 11;
    model.updateProcessFunctions();
    model.processMono(&in, &out, 1);
    EXPECT_EQ(out, 3.0);

    // Unknown effective values change nothing.
    model.state = 10;
    // The functions still copy from the previous step, hence 3.0 rather than 6.0 although state is
    // 10 again.
    model.forcedState = 12;
    model.updateProcessFunctions();
    model.processMono(&in, &out, 1);
    EXPECT_EQ(out, 3.0);
}

TEST(AudioProcessorLite, BypassCopies)
{
    DoublingModel model;
    model.setParameter(0, 0.0f);

    std::vector<double> in = {1, 2, 3, 4, 5, 6, 7};
    std::vector<double> out(8, -1.0);
    // A length of 0 must not write even the first element; the -1 in the eighth slot then guards
    // the end of the run of seven.
    model.processMono(in.data(), out.data(), 0);
    EXPECT_EQ(out[0], -1.0);
    model.processMono(in.data(), out.data(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], in[i]);
    EXPECT_EQ(out[7], -1.0);

    std::vector<double> same = in;
    model.processMono(same.data(), same.data(), 7);
    EXPECT_EQ(same, in);

    std::vector<double> left(7), right(7);
    model.processMonoToStereo(in.data(), left.data(), right.data(), 7);
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, in);

    std::vector<double> inR = {9, 8, 7, 6, 5, 4, 3};
    model.processStereo(in.data(), inR.data(), left.data(), right.data(), 7);
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, inR);
    EXPECT_EQ(model.renders, 0);
}

TEST(AudioProcessorLite, AdapterRangeChecksAndNestsTheModelStatus)
{
    Adapter adapter;
    EXPECT_EQ(adapter.parameterCount, 0);

    // The model has indices 0 to 2, so -1 and 3 are the nearest values outside on either side.
    adapter.setParameter(-1, 0.0f);
    adapter.setParameter(3, 0.0f);
    EXPECT_EQ(adapter.model.parameters[0].value, 1.0f);
    EXPECT_EQ(adapter.model.statusChanges, 0);

    double in = 2.0, out = 0.0;
    adapter.processMono(&in, &out, 1);
    EXPECT_EQ(out, 4.0);

    adapter.setParameter(0, 0.1f);
    EXPECT_EQ(adapter.model.parameters[0].value, 0.1f);
    adapter.processMono(&in, &out, 1);
    EXPECT_EQ(out, 2.0); // the model's own bypass inside the active adapter

    adapter.prepare(96000.0f);
    EXPECT_EQ(adapter.model.sampleRate, 96000.0f);
}
