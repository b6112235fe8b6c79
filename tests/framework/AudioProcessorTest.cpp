/*
 * Pins down how a processor picks the routine that handles a block from its processing state,
 * master state and channel mode. Test processors stand in for real effects and log the hooks and
 * render calls they receive, while the tests feed known samples and compare outputs exactly. A
 * state change rebuilds the routines; timed states count processed samples and switch to their
 * target by themselves when the count reaches the transition length. Many tests therefore depend
 * on block sizes and on clearing the logs between steps. The last test runs rebuilds and
 * processing on two threads.
 */
#include "framework/AudioProcessor.h"

#include "support/GainProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using Pyrix::AudioProcessor;
using PyrixTest::GainProcessor;
namespace State = Pyrix::ProcessingState;
namespace Mode = Pyrix::ChannelMode;

namespace
{
// With the default start no sample is zero, so silence, dry signal and gained signal can be told
// apart at each position.
std::vector<double> ramp(std::int32_t n, double start = 1.0)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = start + 0.25 * i;
    return v;
}

bool allZero(const std::vector<double>& v)
{
    for (double x : v)
        if (x != 0.0)
            return false;
    return true;
}
}

TEST(AudioProcessorTest, NewProcessorStartsActiveMonoWithA250msTransition)
{
    GainProcessor p(1, 1, 44100.0f, 2.0);
    EXPECT_EQ(p.getProcessingState(), State::Active);
    EXPECT_EQ(p.getMasterState(), State::Active);
    EXPECT_EQ(p.getChannelMode(), Mode::Mono);
    EXPECT_EQ(p.getBlockSize(), 0);
    EXPECT_FLOAT_EQ(p.getTempo(), 120.0f);
    // 250 ms at 44100 Hz is 0.25 * 44100 = 11025 samples; the rate change below turns the same
    // duration into 12000.
    EXPECT_EQ(p.getTransitionLength(), 11025);
    EXPECT_EQ(p.getTransitionTarget(), State::Active);

    std::vector<double> in = ramp(8), out(8, -1.0);
    p.processMono(in.data(), out.data(), 8);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(out[i], 2.0 * in[i]);

    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.getTransitionLength(), 12000);
}

TEST(AudioProcessorTest, TransitionKeepsItsDurationAcrossRateChanges)
{
    GainProcessor p(1, 1, 44100.0f, 1.0);
    p.setTransition(3.0f, State::Active, true);
    EXPECT_EQ(p.getTransitionLength(), 133); // ceil(132.3)
    // The length has to come from the stored duration, not from the previous length. Scaling the
    // rounded 133 by 48000/44100 gives 144.8, which would round up to 145, and the repeated
    // switching below would let such errors build up.
    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.getTransitionLength(), 144);
    for (int i = 0; i < 10; ++i)
    {
        p.setSampleRate(44100.0f);
        EXPECT_EQ(p.getTransitionLength(), 133);
        p.setSampleRate(48000.0f);
        EXPECT_EQ(p.getTransitionLength(), 144);
    }
    p.setSampleRate(96000.0f);
    EXPECT_EQ(p.getTransitionLength(), 288);
}

TEST(AudioProcessorTest, TransitionTimingTable)
{
    struct Case
    {
        const char* name;
        float rate;
        float ms;           // < 0: no setTransition call (250 ms, target Active)
        float laterRate;    // 0: no rate change after setTransition
        std::int32_t state; // MutedRunIn or BypassWithTail
        std::int32_t target;
        std::int32_t block;
        std::int32_t expectedLength;
    };
    // Lengths are duration times rate, rounded up: 5 ms at 44100 Hz is 220.5 and becomes 221. The
    // two rows around 11025 cover a block that ends the transition exactly and one that leaves a
    // single sample over, which costs a whole second block.
    const Case cases[] = {
        {"default run-in, 512 at 44.1k", 44100.0f, -1.0f, 0.0f, State::MutedRunIn, State::Active, 512, 11025},
        {"default run-in, 512 at 48k", 48000.0f, -1.0f, 0.0f, State::MutedRunIn, State::Active, 512, 12000},
        {"exact fit", 44100.0f, -1.0f, 0.0f, State::MutedRunIn, State::Active, 11025, 11025},
        {"one short", 44100.0f, -1.0f, 0.0f, State::MutedRunIn, State::Active, 11024, 11025},
        {"10 ms run-in, 64", 44100.0f, 10.0f, 0.0f, State::MutedRunIn, State::Active, 64, 441},
        {"10 ms, then 48k", 44100.0f, 10.0f, 48000.0f, State::MutedRunIn, State::Active, 100, 480},
        {"run-in to bypass", 44100.0f, 5.0f, 0.0f, State::MutedRunIn, State::Bypassed, 32, 221},
        {"tail to bypass", 44100.0f, 20.0f, 0.0f, State::BypassWithTail, State::Bypassed, 70, 882},
        {"tail to active", 48000.0f, 1.0f, 0.0f, State::BypassWithTail, State::Active, 10, 48},
        {"tail to muted, 96k", 96000.0f, 2.5f, 0.0f, State::BypassWithTail, State::Muted, 128, 240},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GainProcessor p(1, 1, c.rate, 3.0, 0.5);
        p.setBlockSize(c.block);
        if (c.ms >= 0.0f)
            p.setTransition(c.ms, c.target, true);
        if (c.laterRate > 0.0f)
            p.setSampleRate(c.laterRate);
        ASSERT_EQ(p.getTransitionLength(), c.expectedLength);

        p.setProcessingState(c.state);
        // Rounds up, because a transition ends only at a block boundary. For 11025 samples in
        // blocks of 512, 21 blocks cover 10752 samples and the 22nd reaches 11264.
        const std::int32_t transitionBlocks = (c.expectedLength + c.block - 1) / c.block;
        const std::vector<double> in = ramp(c.block);
        std::vector<double> out(static_cast<std::size_t>(c.block));

        for (std::int32_t b = 0; b < transitionBlocks; ++b)
        {
            // The state must still be the timed one before each of these blocks, including the
            // last, so the block in which the count runs out is rendered entirely by the
            // transition routine.
            ASSERT_EQ(p.getProcessingState(), c.state) << "block " << b;
            p.renderLengths.clear();
            p.processMono(in.data(), out.data(), c.block);
            if (c.state == State::MutedRunIn)
            {
                // The signal runs through the processor but is not heard.
                ASSERT_TRUE(allZero(out)) << "block " << b;
                // A run-in hands the whole block to the render in one call, unlike the tail, which
                // splits it.
                ASSERT_EQ(p.renderLengths, std::vector<std::int32_t>{c.block});
            }
            else
            {
                // Dry input plus the response to silence, chunk by chunk.
                for (std::int32_t i = 0; i < c.block; ++i)
                    ASSERT_DOUBLE_EQ(out[static_cast<std::size_t>(i)],
                                     in[static_cast<std::size_t>(i)] + p.ramp * (i % 32 + 1))
                        << "block " << b << " sample " << i;
            }
        }
        EXPECT_EQ(p.getProcessingState(), c.target);

        // The first block after the switch must already come from the target state's routine, with
        // no leftover silence or tail.
        p.processMono(in.data(), out.data(), c.block);
        for (std::int32_t i = 0; i < c.block; ++i)
        {
            const double x = in[static_cast<std::size_t>(i)];
            const double expected = c.target == State::Active     ? p.rendered(x, i)
                                    : c.target == State::Bypassed ? x
                                                                  : 0.0;
            ASSERT_DOUBLE_EQ(out[static_cast<std::size_t>(i)], expected) << "after transition, sample " << i;
        }
    }
}

TEST(AudioProcessorTest, RunInOfTwentyTwoBlocksAnnouncesTheSwitchOnce)
{
    GainProcessor p(1, 1, 44100.0f, 2.0);
    p.setBlockSize(512);
    p.setProcessingState(State::MutedRunIn);
    std::vector<float> in(512, 1.0f), out(512);
    // Drops the hooks logged on entering the run-in, so what remains comes from the automatic
    // switch inside processMono.
    p.hooks.clear();
    for (int b = 0; b < 22; ++b)
    {
        p.processMono(in.data(), out.data(), 512);
        ASSERT_EQ(out[0], 0.0f) << "block " << b;
    }
    // The switch that the sample count triggers runs the same hook sequence as an explicit
    // setProcessingState(Active), and it runs once although 22 blocks were processed.
    EXPECT_EQ(p.hooks, (std::vector<std::string>{"processingStateChanging 10", "channelModeChanged 0",
                                                 "processingStateChanged 10"}));
    p.processMono(in.data(), out.data(), 512);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[511], 2.0f);
}

TEST(AudioProcessorTest, TailBlocksRenderSilenceInChunksOf32)
{
    struct Case
    {
        std::int32_t n;
        std::vector<std::int32_t> chunks;
    };
    // 70 samples split into 32 + 32 + 6, exact multiples leave no empty last chunk, and a block of
    // length 0 renders nothing.
    const Case cases[] = {{70, {32, 32, 6}}, {10, {10}}, {64, {32, 32}}, {32, {32}}, {0, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        GainProcessor p(1, 1, 44100.0f, 5.0, 1.0);
        // One second is 44100 samples, far more than any block here, so the state cannot switch
        // during the test and the elapsed count stays equal to the block length.
        p.setTransition(1000.0f, State::Bypassed, true);
        p.setProcessingState(State::BypassWithTail);
        std::vector<double> in(static_cast<std::size_t>(c.n), 0.5), out(static_cast<std::size_t>(c.n), 9.0);
        p.processMono(in.data(), out.data(), c.n);
        EXPECT_EQ(p.renderLengths, c.chunks);
        // Each chunk's rendered block lands at the chunk's position; the new
        // input is not heard (no gain applied to it).
        for (std::int32_t i = 0; i < c.n; ++i)
            ASSERT_DOUBLE_EQ(out[static_cast<std::size_t>(i)], 0.5 + (i % 32 + 1)) << i;
        EXPECT_EQ(p.getTransitionElapsed(), c.n);
    }
}

TEST(AudioProcessorTest, StereoTailAddsBothChannelsInPlace)
{
    GainProcessor p(2, 2, 44100.0f, 5.0, 1.0);
    p.setProcessingState(State::BypassWithTail);
    std::vector<float> left(40, 1.0f), right(40, -1.0f);
    // Inputs and outputs are the same buffers, so the dry samples must survive until the rendered
    // chunk is added to them. Overwriting first would leave left[0] at 1 instead of 1 + 1 = 2.
    p.processStereo(left.data(), right.data(), left.data(), right.data(), 40);
    // The log holds one entry per stereo chunk, not one per channel.
    EXPECT_EQ(p.renderLengths, (std::vector<std::int32_t>{32, 8}));
    EXPECT_FLOAT_EQ(left[0], 2.0f);
    EXPECT_FLOAT_EQ(right[31], -1.0f + 32.0f);
    // Sample 32 opens the second chunk, where the ramp starts again: 1 + 1 = 2.
    EXPECT_FLOAT_EQ(left[32], 2.0f);
    EXPECT_FLOAT_EQ(right[39], -1.0f + 8.0f);
}

namespace
{
// Records which render form each call reaches and writes ones to every output.
class FormRecorder : public AudioProcessor
{
public:
    FormRecorder() : AudioProcessor(2, 2, 44100.0f) {}

    // Gets one entry for each render call, in call order, so a form that is routed through another
    // form's render shows up by name.
    std::vector<std::string> forms;

    void renderMono(const double*, double* out, std::int32_t n) override
    {
        // The null pointer needs a type: a bare nullptr would not match the T* parameter of
        // record(), and template deduction would fail.
        record("Mono", out, static_cast<decltype(out)>(nullptr), n);
    }
    void renderMono(const float*, float* out, std::int32_t n) override
    {
        record("Mono", out, static_cast<decltype(out)>(nullptr), n);
    }
    void renderMonoToDual(const double*, double* o1, double* o2, std::int32_t n) override
    {
        record("MonoToDual", o1, o2, n);
    }
    void renderMonoToDual(const float*, float* o1, float* o2, std::int32_t n) override
    {
        record("MonoToDual", o1, o2, n);
    }
    void renderMonoToStereo(const double*, double* o1, double* o2, std::int32_t n) override
    {
        record("MonoToStereo", o1, o2, n);
    }
    void renderMonoToStereo(const float*, float* o1, float* o2, std::int32_t n) override
    {
        record("MonoToStereo", o1, o2, n);
    }
    void renderStereo(const double*, const double*, double* o1, double* o2, std::int32_t n) override
    {
        record("Stereo", o1, o2, n);
    }
    void renderStereo(const float*, const float*, float* o1, float* o2, std::int32_t n) override
    {
        record("Stereo", o1, o2, n);
    }
    void renderDualMono(const double*, const double*, double* o1, double* o2, std::int32_t n) override
    {
        record("DualMono", o1, o2, n);
    }
    void renderDualMono(const float*, const float*, float* o1, float* o2, std::int32_t n) override
    {
        record("DualMono", o1, o2, n);
    }

private:
    template <typename T>
    void record(const char* form, T* out1, T* out2, std::int32_t n)
    {
        // The input is ignored and the output is a constant 1. A run-in must therefore turn a real
        // signal into 0, and a tail must give 0.5 + 1 = 1.5.
        forms.emplace_back(form);
        std::fill(out1, out1 + n, T(1));
        if (out2 != nullptr)
            std::fill(out2, out2 + n, T(1));
    }
};

// Calls the public entry of a form with 16 samples of 0.5 in, all outputs
// starting at 7; returns the outputs concatenated.
template <typename T>
std::vector<T> callForm(FormRecorder& p, const std::string& form)
{
    const std::vector<T> in(16, T(0.5));
    // The start value 7 equals neither expected result, so a sample that no routine writes fails
    // the comparison.
    std::vector<T> a(16, T(7)), b(16, T(7));
    if (form == "Mono")
        p.processMono(in.data(), a.data(), 16);
    else if (form == "MonoToDual")
        p.processMonoToDual(in.data(), a.data(), b.data(), 16);
    else if (form == "MonoToStereo")
        p.processMonoToStereo(in.data(), a.data(), b.data(), 16);
    else if (form == "Stereo")
        p.processStereo(in.data(), in.data(), a.data(), b.data(), 16);
    else
        p.processDualMono(in.data(), in.data(), a.data(), b.data(), 16);
    // The mono form has no second output. Appending b would add samples that still hold 7.
    if (form != "Mono")
        a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <typename T>
void checkTransitionFormsRenderTheirOwnForm()
{
    struct Case
    {
        const char* name;
        std::int32_t state;
        std::int32_t target;
        T expected; // every output sample
    };
    // Run-in: the form's own render runs, every output stays silent. Tail:
    // the dry input (0.5) plus the form's own response to silence (1).
    const Case cases[] = {{"run-in", State::MutedRunIn, State::Active, T(0)},
                          {"tail", State::BypassWithTail, State::Bypassed, T(1.5)}};
    for (const Case& c : cases)
        for (const char* form : {"Mono", "MonoToDual", "MonoToStereo", "Stereo", "DualMono"})
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << form);
            FormRecorder p;
            // 44100 samples of transition against 16 processed keep the timed state active for the
            // whole call.
            p.setTransition(1000.0f, c.target, true);
            p.setProcessingState(c.state);
            for (T x : callForm<T>(p, form))
                ASSERT_EQ(x, c.expected);
            // A single entry is right for the tail too, because 16 samples fit into one chunk of
            // 32.
            EXPECT_EQ(p.forms, std::vector<std::string>{form});
            EXPECT_EQ(p.getTransitionElapsed(), 16);
        }
}
}

TEST(AudioProcessorTest, RunInAndTailRenderThroughTheCalledForm)
{
    {
        SCOPED_TRACE("double");
        // Each sample type has its own set of render overrides, so the routing has to hold for
        // both.
        checkTransitionFormsRenderTheirOwnForm<double>();
    }
    {
        SCOPED_TRACE("float");
        checkTransitionFormsRenderTheirOwnForm<float>();
    }
}

TEST(AudioProcessorTest, UnchangedSettingsCallNoHook)
{
    GainProcessor p(1, 1, 44100.0f, 1.0);
    // These values equal the ones a new processor starts with, so the setters must return before
    // any hook. That holds for the master state even with force set.
    p.setProcessingState(State::Active);
    p.setMasterState(State::Active, true);
    p.setTempo(120.0f);
    EXPECT_TRUE(p.hooks.empty());

    p.setTempo(NAN);
    p.setTempo(NAN); // a NaN never equals the stored tempo
    // Since NaN compares unequal even to itself, the equality check cannot recognise the repeated
    // value and the tempo hook runs both times.
    EXPECT_EQ(p.hooks.size(), 2u);
}

TEST(AudioProcessorTest, StateChangeHooksRunAroundTheRebuild)
{
    GainProcessor p(1, 1, 44100.0f, 1.0);
    p.setProcessingState(State::Muted);
    // The number in each entry is the new state: 10 for Active, 11 for Bypassed and 12 for Muted.
    // Muting logs no channel mode entry, whereas the return to Active below logs one between the
    // two state hooks.
    EXPECT_EQ(p.hooks, (std::vector<std::string>{"processingStateChanging 12", "processingStateChanged 12"}));
    p.hooks.clear();
    p.setProcessingState(State::Active);
    EXPECT_EQ(p.hooks, (std::vector<std::string>{"processingStateChanging 10", "channelModeChanged 0",
                                                 "processingStateChanged 10"}));
    p.hooks.clear();
    p.setMasterState(State::Bypassed, false);
    // A master state change has its own pair of hooks and leaves the processing state hooks
    // silent.
    EXPECT_EQ(p.hooks, (std::vector<std::string>{"masterStateChanging 11", "masterStateChanged 11"}));
}

TEST(AudioProcessorTest, EachStateActsOnEveryForm)
{
    struct Case
    {
        std::int32_t state;
        double expectedFactor; // output = factor * input, or 0 for silence
    };
    // The processor's gain is 4, so factor 4 means rendered, 1 means copied and 0 means cleared.
    const Case cases[] = {{State::Active, 4.0}, {State::Bypassed, 1.0}, {State::Muted, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        GainProcessor p(2, 2, 44100.0f, 4.0);
        p.setProcessingState(c.state);
        const std::vector<double> in = ramp(16);
        std::vector<double> a(16, 7.0), b(16, 7.0);

        p.processMono(in.data(), a.data(), 16);
        for (std::size_t i = 0; i < 16; ++i)
            ASSERT_DOUBLE_EQ(a[i], c.expectedFactor * in[i]);

        // Refilling with 7 between the forms keeps results of the previous call from passing as
        // output of the next one.
        std::fill(a.begin(), a.end(), 7.0);
        std::fill(b.begin(), b.end(), 7.0);
        p.processMonoToStereo(in.data(), a.data(), b.data(), 16);
        for (std::size_t i = 0; i < 16; ++i)
        {
            ASSERT_DOUBLE_EQ(a[i], c.expectedFactor * in[i]);
            ASSERT_DOUBLE_EQ(b[i], c.expectedFactor * in[i]);
        }

        std::fill(a.begin(), a.end(), 7.0);
        std::fill(b.begin(), b.end(), 7.0);
        // A different start value separates the channels, so swapped or duplicated outputs are
        // caught.
        const std::vector<double> in2 = ramp(16, -3.0);
        p.processStereo(in.data(), in2.data(), a.data(), b.data(), 16);
        for (std::size_t i = 0; i < 16; ++i)
        {
            ASSERT_DOUBLE_EQ(a[i], c.expectedFactor * in[i]);
            ASSERT_DOUBLE_EQ(b[i], c.expectedFactor * in2[i]);
        }

        // The base DualMono render does nothing, so an active processor
        // leaves the outputs as they were.
        std::fill(a.begin(), a.end(), 7.0);
        std::fill(b.begin(), b.end(), 7.0);
        p.processDualMono(in.data(), in2.data(), a.data(), b.data(), 16);
        for (std::size_t i = 0; i < 16; ++i)
        {
            // Bypass and mute write the outputs without calling the render, so they give results
            // here even though the DualMono render is empty.
            const double expectedA = c.state == State::Active ? 7.0 : c.expectedFactor * in[i];
            const double expectedB = c.state == State::Active ? 7.0 : c.expectedFactor * in2[i];
            ASSERT_DOUBLE_EQ(a[i], expectedA);
            ASSERT_DOUBLE_EQ(b[i], expectedB);
        }
    }
}

TEST(AudioProcessorTest, MasterBypassOverridesTheOwnState)
{
    GainProcessor p(2, 2, 44100.0f, 4.0);
    p.setMasterState(State::Bypassed, true);
    // The processor's own state stays as it was; the master state shows only in the effective
    // state. That is why returning the master to Active below restores processing without another
    // setProcessingState call.
    EXPECT_EQ(p.getProcessingState(), State::Active);
    EXPECT_EQ(p.getEffectiveState(), State::Bypassed);
    // The reported latency follows the effective state: 3 when bypassed and 7 when active. At the
    // end of the test the processor's own bypass gives 3 as well.
    EXPECT_FLOAT_EQ(p.getLatency(), 3.0f);

    std::vector<float> in(8, 0.5f), l(8, 0.0f), r(8, 0.0f);
    p.processMono(in.data(), l.data(), 8);
    EXPECT_EQ(l, in);
    p.processMonoToStereo(in.data(), l.data(), r.data(), 8);
    EXPECT_EQ(r, in);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {l.data(), r.data()};
    // The buffer still holds the copy made by the earlier calls, so without clearing it the check
    // after processChannels would prove nothing.
    std::fill(l.begin(), l.end(), 0.0f);
    p.processChannels(inputs, outputs, 2, 2, 8);
    EXPECT_EQ(l, in);

    p.setMasterState(State::Active, true);
    EXPECT_FLOAT_EQ(p.getLatency(), 7.0f);
    p.processMono(in.data(), l.data(), 8);
    EXPECT_FLOAT_EQ(l[0], 2.0f);

    p.setProcessingState(State::Bypassed);
    EXPECT_FLOAT_EQ(p.getLatency(), 3.0f);
}

TEST(AudioProcessorTest, MasterStateDuringATransition)
{
    // Without force a running run-in keeps its routines; when it ends the
    // master state takes over.
    {
        GainProcessor p(1, 1, 44100.0f, 2.0);
        p.setTransition(1.0f, State::Active, true); // 45 samples
        p.setProcessingState(State::MutedRunIn);
        p.setMasterState(State::Bypassed, false);
        std::vector<double> in(32, 1.0), out(32);
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(out[0], 0.0);
        // This block brings the count to 64, past the 45 samples, so the state switches at its
        // end. The block itself is still silent.
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(p.getProcessingState(), State::Active);
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(out[0], 1.0); // bypassed by the master state
    }
    // With force the transition stops counting and restarts from 0 when the
    // master state returns to Active.
    {
        GainProcessor p(1, 1, 44100.0f, 2.0);
        p.setTransition(1.0f, State::Active, true);
        p.setProcessingState(State::MutedRunIn);
        std::vector<double> in(32, 1.0), out(32);
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(p.getTransitionElapsed(), 32);
        p.setMasterState(State::Bypassed, true);
        // Four blocks are 128 samples, enough to finish a 45-sample run-in if the count went on.
        // The output is the dry 1.0 and the state stays MutedRunIn.
        for (int i = 0; i < 4; ++i)
            p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(out[0], 1.0);
        EXPECT_EQ(p.getProcessingState(), State::MutedRunIn);
        p.setMasterState(State::Active, true);
        EXPECT_EQ(p.getTransitionElapsed(), 0);
        // Counting starts over, so one block reaches only 32 of 45 and a second one is needed. Had
        // the earlier 32 samples been kept, this block would already end the run-in.
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(p.getProcessingState(), State::MutedRunIn);
        p.processMono(in.data(), out.data(), 32);
        EXPECT_EQ(p.getProcessingState(), State::Active);
    }
}

TEST(AudioProcessorTest, ChannelModeWhileBypassedTakesEffectAtTheNextRebuild)
{
    GainProcessor p(1, 2, 44100.0f, 2.0);
    p.setProcessingState(State::Bypassed);
    // The mode is stored, but the routines chosen for the bypass state stay in place until the
    // state changes below.
    p.setChannelMode(Mode::MonoToStereo);
    std::vector<double> in(4, 1.0), l(4, 0.0), r(4, 0.0);
    const double* inputs[] = {in.data()};
    double* outputs[] = {l.data(), r.data()};
    p.processChannels(inputs, outputs, 1, 2, 4);
    EXPECT_EQ(l[0], 1.0); // multichannel copy: input 0 to output 0
    EXPECT_EQ(r[0], 0.0); // output 1 has no input and keeps its contents

    // This state change rebuilds the routines and picks up the mode set earlier.
    p.setProcessingState(State::Active);
    p.processChannels(inputs, outputs, 1, 2, 4);
    EXPECT_EQ(l[0], 2.0);
    EXPECT_EQ(r[0], 2.0); // MonoToStereo: mono render copied to both outputs
}

TEST(AudioProcessorTest, MultichannelEntryFollowsTheMode)
{
    GainProcessor p(2, 2, 44100.0f, 2.0);
    std::vector<float> a(4, 1.0f), b(4, 3.0f), l(4, 9.0f), r(4, 9.0f);
    const float* inputs[] = {a.data(), b.data()};
    float* outputs[] = {l.data(), r.data()};

    p.processChannels(inputs, outputs, 2, 2, 4); // mode 0: input 0 to output 0
    EXPECT_EQ(l[0], 2.0f);
    // Output 1 keeps its old 9, because the mono mode neither renders nor clears the second
    // channel.
    EXPECT_EQ(r[0], 9.0f);

    p.setChannelMode(Mode::Stereo);
    p.processChannels(inputs, outputs, 2, 2, 4);
    EXPECT_EQ(l[0], 2.0f);
    EXPECT_EQ(r[0], 6.0f);

    // An unknown mode gives silence on both outputs, so stale samples do not remain in the
    // buffers.
    p.setChannelMode(7);
    p.processChannels(inputs, outputs, 2, 2, 4);
    EXPECT_EQ(l, std::vector<float>(4, 0.0f));
    EXPECT_EQ(r, std::vector<float>(4, 0.0f));

    p.setProcessingState(State::Muted);
    std::fill(l.begin(), l.end(), 9.0f);
    p.processChannels(inputs, outputs, 2, 1, 4); // clears only the outputs passed
    EXPECT_EQ(l[0], 0.0f);
}

TEST(AudioProcessorTest, UnknownStateLeavesTheRoutines)
{
    GainProcessor p(1, 1, 44100.0f, 2.0);
    p.setProcessingState(State::Muted);
    // Setting an unknown state does not select a fallback; the mute routine from the line before
    // keeps running. The buffer starts at 5 and the gain is 2, so a result of 0 can only come from
    // that routine.
    p.setProcessingState(42);
    std::vector<double> in(4, 1.0), out(4, 5.0);
    p.processMono(in.data(), out.data(), 4);
    EXPECT_EQ(out[0], 0.0);
}

TEST(AudioProcessorTest, SupportedChannelModes)
{
    struct Case
    {
        std::int32_t inputs, outputs;
        bool expected[6]; // modes 0..5
    };
    // In these rows mode 0 needs one input and one output, modes 1 and 2 also need a second
    // output, and modes 3 and 4 need two of each. Mode 5 is refused throughout, and without inputs
    // nothing is supported.
    const Case cases[] = {
        {1, 1, {true, false, false, false, false, false}},  {1, 2, {true, true, true, false, false, false}},
        {2, 2, {true, true, true, true, true, false}},      {2, 1, {true, false, false, false, false, false}},
        {0, 2, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        GainProcessor p(c.inputs, c.outputs, 44100.0f, 1.0);
        for (std::int32_t mode = 0; mode < 6; ++mode)
            EXPECT_EQ(p.supportsChannelMode(mode), c.expected[mode])
                << c.inputs << " in, " << c.outputs << " out, mode " << mode;
    }
}

TEST(AudioProcessorTest, RateAndBlockSizeGoThroughValidationAndHooks)
{
    // Writes each overridden hook into the inherited log, so one list shows the order across rate,
    // block size, reset and release.
    struct Recorder : GainProcessor
    {
        Recorder() : GainProcessor(1, 1, 44100.0f, 1.0) {}
        // Makes validateSampleRate() fail on demand; the test turns it on for the last rate
        // change.
        bool refuse = false;
        Pyrix::Result validateSampleRate(float) override
        {
            return Pyrix::Result(!refuse, Pyrix::String(refuse ? "no" : "OK"), 0);
        }
        void prepareSampleRate(float rate) override { hooks.push_back("prepare " + std::to_string(int(rate))); }
        void sampleRateChanged(float o, float n) override
        {
            hooks.push_back("changed " + std::to_string(int(o)) + " " + std::to_string(int(n)));
        }
        void prepareBlockSize(std::int32_t n) override { hooks.push_back("prepareBlock " + std::to_string(n)); }
        void blockSizeChanged(std::int32_t o, std::int32_t n) override
        {
            hooks.push_back("blockChanged " + std::to_string(o) + " " + std::to_string(n));
        }
        void resetState() override { hooks.push_back("reset"); }
        void releaseState() override { hooks.push_back("release"); }
    } p;

    p.setSampleRate(44100.0f);
    EXPECT_TRUE(p.hooks.empty());
    p.setSampleRate(48000.0f);
    p.setBlockSize(256);
    p.setBlockSize(256);
    p.reset();
    p.release();
    // The prepare hook runs before the matching changed hook, which receives the old and the new
    // value. The repeated block size of 256 adds nothing, and neither does setting the current
    // rate at the start.
    EXPECT_EQ(p.hooks, (std::vector<std::string>{"prepare 48000", "changed 44100 48000", "prepareBlock 256",
                                                 "blockChanged 0 256", "reset", "release"}));
    p.hooks.clear();
    p.refuse = true;
    p.setSampleRate(96000.0f);
    // A rejected rate stops before the prepare hook, and the processor keeps its old rate of
    // 48000.
    EXPECT_TRUE(p.hooks.empty());
    EXPECT_FLOAT_EQ(p.getSampleRate(), 48000.0f);
}

namespace
{
// Renders a gain of 2 without recording anything, for the threaded test.
class QuietGain : public AudioProcessor
{
public:
    QuietGain() : AudioProcessor(1, 1, 44100.0f) {}
    void renderMono(const float* in, float* out, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = 2.0f * in[i];
    }
};
}

TEST(AudioProcessorTest, ACallThatMeetsARebuildRunsOneWholeRoutine)
{
    QuietGain p;
    // Counts finished blocks and serves as the stop signal: the setter thread leaves its loop once
    // the count reaches 5000, so the final store below is what lets join() return.
    std::atomic<int> blocks{0};
    std::thread setter([&] {
        const std::int32_t states[] = {State::Active, State::Bypassed, State::Muted};
        for (int i = 0; blocks.load() < 5000; ++i)
            p.setProcessingState(states[i % 3]);
    });
    std::vector<float> in(64, 1.0f), out(64);
    // The result is collected in a flag because a fatal assertion inside the loop would return
    // from the test before join(), and destroying a thread that is still joinable ends the
    // program.
    bool consistent = true;
    for (int b = 0; b < 5000; ++b)
    {
        p.processMono(in.data(), out.data(), 64);
        const float first = out[0];
        // The input is 1, so a block is all 0 when muted, all 1 when bypassed or all 2 when
        // active. Which one appears depends on timing.
        if (first != 0.0f && first != 1.0f && first != 2.0f)
            consistent = false;
        // A change may take effect between blocks but not inside one; two different values in one
        // block would mean that two routines shared it.
        for (float x : out)
            if (x != first)
                consistent = false;
        blocks.store(b + 1);
    }
    setter.join();
    EXPECT_TRUE(consistent);
}
