/*
 * Checks processors that compute in one sample type, float or double, while callers may hand them
 * the other. Such calls are converted into internal input buffers, run through the typed render
 * routine and converted back from the output buffers, so setBlockSize has to come first. Small
 * test processors with easily recognised outputs show which routine ran, in which precision and
 * for which channel. The last part adds parameters whose change hook sets the gain and the
 * processing state.
 */
#include "framework/ProgrammableSpecializedAudioProcessor.h"
#include "framework/SpecializedAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Pyrix;
namespace State = Pyrix::ProcessingState;

namespace
{
// Tests for a 16-byte boundary, the alignment the internal buffers are expected to keep after
// every allocation or growth.
bool isAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

// Computes in T: out = in * gain (+ a second channel scaled by -gain).
template <typename T>
class Scaler : public SpecializedAudioProcessor<T>
{
public:
    // The first two arguments set how many input and output buffers exist. They don't allocate
    // sample storage, which waits for setBlockSize.
    Scaler(std::int32_t inputs, std::int32_t outputs, T gain_)
        : SpecializedAudioProcessor<T>(inputs, outputs, 44100.0f), gain(gain_)
    {}
    T gain;
    // Filled by prepareBlockSize alone, so an empty vector means that a setBlockSize call was
    // ignored.
    std::vector<std::string> hooks;

    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;
    // Overriding one overload hides the inherited ones with the same name, so the using
    // declarations above keep the version for the other sample type reachable.
    void renderMono(const T* in, T* out, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = in[i] * gain;
    }
    void renderMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
        {
            // The input is copied before either output is written, because outL may be the same
            // buffer as in. The sign flip on the right tells the two channels apart and makes
            // swapped outputs visible.
            const T x = in[i];
            outL[i] = x * gain;
            outR[i] = -x * gain;
        }
    }
    void renderStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
        {
            // Both inputs are read before any write, so the routine also works when the outputs
            // are the input buffers.
            const T l = inL[i];
            const T r = inR[i];
            outL[i] = l * gain;
            outR[i] = -r * gain;
        }
    }
    void prepareBlockSize(std::int32_t n) override { hooks.push_back("prepareBlock " + std::to_string(n)); }
};
}

TEST(SpecializedAudioProcessorTest, BlockSizeGrowsBuffersToPowersOfTwoOnly)
{
    // The buffer counts are known from construction, but the capacity is 0 and the buffer pointers
    // are null until a block size is set.
    Scaler<double> p(2, 2, 1.0);
    EXPECT_EQ(p.getBufferCapacity(), 0);
    EXPECT_EQ(p.getNumInputBuffers(), 2);
    EXPECT_EQ(p.getNumOutputBuffers(), 2);
    EXPECT_EQ(p.getInputBuffer(0), nullptr);

    // 512 is already a power of two, so the capacity matches it exactly.
    p.setBlockSize(512);
    EXPECT_EQ(p.getBufferCapacity(), 512);
    EXPECT_EQ(p.getBlockSize(), 512);
    double* first = p.getInputBuffer(0);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(isAligned(p.getInputBuffer(i)));
        EXPECT_TRUE(isAligned(p.getOutputBuffer(i)));
    }

    // One sample more rounds up to the next power of two, 1024. The last sample of the grown
    // buffer must read as zero, so the space beyond the block size is cleared too.
    p.setBlockSize(513);
    EXPECT_EQ(p.getBufferCapacity(), 1024);
    EXPECT_TRUE(isAligned(p.getOutputBuffer(1)));
    EXPECT_EQ(p.getOutputBuffer(1)[1023], 0.0);
    double* grown = p.getInputBuffer(0);

    // A smaller block changes the reported block size only. Capacity and address stay, so going
    // back up to 1024 needs no new memory.
    p.setBlockSize(300);
    EXPECT_EQ(p.getBufferCapacity(), 1024);
    EXPECT_EQ(p.getBlockSize(), 300);
    EXPECT_EQ(p.getInputBuffer(0), grown);

    p.hooks.clear();
    // Zero and negative sizes are ignored completely: no hook runs and the earlier size of 300
    // stays in force.
    p.setBlockSize(0);
    p.setBlockSize(-4);
    EXPECT_TRUE(p.hooks.empty());
    EXPECT_EQ(p.getBlockSize(), 300);
    (void)first;
}

TEST(SpecializedAudioProcessorTest, ProcessingNeverReallocatesTheBuffers)
{
    Scaler<double> p(2, 2, 0.5);
    p.setBlockSize(256);
    // Addresses are taken after setBlockSize, the call that allocates. The float calls below all
    // pass through these double buffers, with two channel forms, two lengths and in-place data,
    // and must leave both addresses unchanged.
    const double* in0 = p.getInputBuffer(0);
    const double* out1 = p.getOutputBuffer(1);
    std::vector<float> l(256, 1.0f), r(256, 1.0f);
    for (int b = 0; b < 10; ++b)
    {
        p.processStereo(l.data(), r.data(), l.data(), r.data(), 256);
        p.processMono(l.data(), l.data(), 100);
    }
    EXPECT_EQ(p.getInputBuffer(0), in0);
    EXPECT_EQ(p.getOutputBuffer(1), out1);
    EXPECT_EQ(p.getBufferCapacity(), 256);
}

TEST(SpecializedAudioProcessorTest, OtherTypeEntriesConvertAroundTheTypedRoutine)
{
    // One third has no exact binary form, so rounding differs between float and double arithmetic.
    // The exact comparison below therefore expects widening first, multiplying in double and
    // narrowing once at the end.
    Scaler<double> p(1, 1, 1.0 / 3.0);
    p.setBlockSize(256);
    std::vector<float> in(256), out(256);
    for (int i = 0; i < 256; ++i)
        in[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(i) - 0.1f;

    p.processMono(in.data(), out.data(), 256);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], static_cast<float>(static_cast<double>(in[i]) * (1.0 / 3.0))) << i;

    // The current state applies to the converted call.
    p.setProcessingState(State::Bypassed);
    p.processMono(in.data(), out.data(), 256);
    EXPECT_EQ(out, in);

    p.setProcessingState(State::Muted);
    p.processMono(in.data(), out.data(), 256);
    EXPECT_EQ(out, std::vector<float>(256, 0.0f));

    // In place.
    p.setProcessingState(State::Active);
    // The same buffer is source and target. Sample 10 is about -0.09 and comes out as about -0.03.
    std::vector<float> buffer = in;
    p.processMono(buffer.data(), buffer.data(), 256);
    EXPECT_EQ(buffer[10], static_cast<float>(static_cast<double>(in[10]) / 3.0));
}

TEST(SpecializedAudioProcessorTest, FloatProcessorAnswersDoubleOneToTwoThroughItsBuffers)
{
    Scaler<float> p(1, 2, 2.0f);
    p.setBlockSize(64);
    std::vector<double> in(64), l(64), r(64);
    for (int i = 0; i < 64; ++i)
        in[static_cast<std::size_t>(i)] = 0.1 * i;

    // Here the narrowing comes first: the input is rounded to float, multiplied in float and only
    // then widened, so the expected values are built in that order.
    p.processMonoToStereo(in.data(), l.data(), r.data(), 64);
    for (std::size_t i = 0; i < 64; ++i)
    {
        const float x = static_cast<float>(in[i]);
        ASSERT_EQ(l[i], static_cast<double>(x * 2.0f));
        ASSERT_EQ(r[i], static_cast<double>(-x * 2.0f));
    }
    // The conversion went through input buffer 0 and output buffers 0 and 1.
    EXPECT_EQ(p.getInputBuffer(0)[5], static_cast<float>(in[5]));
    EXPECT_EQ(p.getOutputBuffer(1)[5], -static_cast<float>(in[5]) * 2.0f);

    // The native entry works on the caller's buffers directly.
    std::vector<float> fin(8, 1.0f), fl(8), fr(8);
    p.processMonoToStereo(fin.data(), fl.data(), fr.data(), 8);
    EXPECT_EQ(fl[0], 2.0f);
    EXPECT_EQ(fr[0], -2.0f);

    // The multichannel entry of the other type reaches the converted form.
    p.setChannelMode(ChannelMode::MonoToStereo);
    const double* inputs[] = {in.data()};
    double* outputs[] = {l.data(), r.data()};
    // Overwrites the result of the earlier call, which would otherwise already hold the expected
    // values and let the check pass without any processing.
    std::fill(r.begin(), r.end(), 5.0);
    p.processChannels(inputs, outputs, 1, 2, 64);
    EXPECT_EQ(r[3], static_cast<double>(-static_cast<float>(in[3]) * 2.0f));
}

namespace
{
// Computes in T; each render form writes its own mark (1 to 5) plus the
// input to every output, so the form a converted call reached shows.
template <typename T>
class FormMarker : public SpecializedAudioProcessor<T>
{
public:
    FormMarker() : SpecializedAudioProcessor<T>(2, 2, 44100.0f) {}

    using AudioProcessor::renderDualMono;
    using AudioProcessor::renderMono;
    using AudioProcessor::renderMonoToDual;
    using AudioProcessor::renderMonoToStereo;
    using AudioProcessor::renderStereo;
    // A mono form has no second output, so it passes null and mark skips that channel.
    void renderMono(const T* in, T* out, std::int32_t n) override { mark(1, in, in, out, nullptr, n); }
    void renderMonoToDual(const T* in, T* o1, T* o2, std::int32_t n) override { mark(2, in, in, o1, o2, n); }
    void renderMonoToStereo(const T* in, T* o1, T* o2, std::int32_t n) override { mark(3, in, in, o1, o2, n); }
    void renderStereo(const T* a, const T* b, T* o1, T* o2, std::int32_t n) override { mark(4, a, b, o1, o2, n); }
    void renderDualMono(const T* a, const T* b, T* o1, T* o2, std::int32_t n) override { mark(5, a, b, o1, o2, n); }

private:
    // Forms with one input pass it twice, so both outputs get the same value. Forms with two
    // inputs keep them apart, which shows whether each output received its own channel.
    static void mark(int form, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
    {
        for (std::int32_t i = 0; i < n; ++i)
        {
            out1[i] = static_cast<T>(form) + in1[i];
            if (out2 != nullptr)
                out2[i] = static_cast<T>(form) + in2[i];
        }
    }
};

// Each converting entry of the other sample type runs its own form.
template <typename T>
void checkConvertedFormsReachTheirOwnRender()
{
    using Other = typename SpecializedAudioProcessor<T>::OtherSampleType;
    FormMarker<T> p;
    p.setBlockSize(8);
    // 0.25 and 0.5 are exact in both float and double, as are their sums with the marks, so
    // results can be compared exactly. In 4.5 the 4 names the stereo form and the .5 the second
    // input.
    const std::vector<Other> in1(8, Other(0.25)), in2(8, Other(0.5));
    std::vector<Other> a(8), b(8);

    p.processMono(in1.data(), a.data(), 8);
    EXPECT_EQ(a, std::vector<Other>(8, Other(1.25)));
    // The output vectors are reused between calls. Every form has a different mark, so results
    // left over from the previous call can't satisfy the next check.
    p.processMonoToDual(in1.data(), a.data(), b.data(), 8);
    EXPECT_EQ(a, std::vector<Other>(8, Other(2.25)));
    EXPECT_EQ(b, std::vector<Other>(8, Other(2.25)));
    p.processMonoToStereo(in1.data(), a.data(), b.data(), 8);
    EXPECT_EQ(a, std::vector<Other>(8, Other(3.25)));
    EXPECT_EQ(b, std::vector<Other>(8, Other(3.25)));
    p.processStereo(in1.data(), in2.data(), a.data(), b.data(), 8);
    EXPECT_EQ(a, std::vector<Other>(8, Other(4.25)));
    EXPECT_EQ(b, std::vector<Other>(8, Other(4.5)));
    p.processDualMono(in1.data(), in2.data(), a.data(), b.data(), 8);
    EXPECT_EQ(a, std::vector<Other>(8, Other(5.25)));
    EXPECT_EQ(b, std::vector<Other>(8, Other(5.5)));
}
}

TEST(SpecializedAudioProcessorTest, RunAndBlockEntriesReachTheSameRoutines)
{
    // A double processor driven through the float block entries and the run
    // entries of both types: each lands on the form's routine for the current
    // state, converting where the type differs.
    Scaler<double> p(2, 2, 0.5);
    // Needed before the float calls below, which go through the internal double buffers. Eight
    // samples match the longest call made here.
    p.setBlockSize(8);
    const std::vector<float> inL{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<float> inR{-8, -7, -6, -5, -4, -3, -2, -1};
    std::vector<float> outL(8), outR(8);

    p.processMonoBlock(inL.data(), outL.data(), 8);
    EXPECT_EQ(outL[3], 2.0f);
    p.processMonoToStereoBlock(inL.data(), outL.data(), outR.data(), 8);
    EXPECT_EQ(outL[3], 2.0f);
    EXPECT_EQ(outR[3], -2.0f);
    // The last samples are 8 and -1: the left gives 8 * 0.5 = 4, and the right is negated to 1 *
    // 0.5 = 0.5.
    p.processStereoBlock(inL.data(), inR.data(), outL.data(), outR.data(), 8);
    EXPECT_EQ(outL[7], 4.0f);
    EXPECT_EQ(outR[7], 0.5f);

    const std::vector<double> in{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> out1(8), out2(8);
    p.runMono(in.data(), out1.data(), 8);
    EXPECT_EQ(out1[1], 1.0);
    p.runMonoToStereo(in.data(), out1.data(), out2.data(), 8);
    EXPECT_EQ(out2[1], -1.0);
    // Scaler does not override the dual form, so the right channel is a plain copy at 1.0, where
    // the mono to stereo form gave -1.0 for the same input.
    p.runMonoToDualMono(inL.data(), outL.data(), outR.data(), 8);
    EXPECT_EQ(outL[1], 1.0f); // the base dual form copies the mono render
    EXPECT_EQ(outR[1], 1.0f);

    // The run entries follow the state as well: in bypass the right channel comes back neither
    // scaled nor negated.
    p.setProcessingState(State::Bypassed);
    p.runStereo(inL.data(), inR.data(), outL.data(), outR.data(), 8);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    p.setProcessingState(State::Muted);
    p.runDualMono(in.data(), in.data(), out1.data(), out2.data(), 8);
    EXPECT_EQ(out1, std::vector<double>(8, 0.0));
    EXPECT_EQ(out2, std::vector<double>(8, 0.0));
}

TEST(SpecializedAudioProcessorTest, EachConvertedFormReachesItsOwnRender)
{
    {
        // Both instantiations fail at the same source lines, so the trace text tells which one it
        // was. The surrounding braces end each trace before the next begins.
        SCOPED_TRACE("double processor, float calls");
        checkConvertedFormsReachTheirOwnRender<double>();
    }
    {
        SCOPED_TRACE("float processor, double calls");
        checkConvertedFormsReachTheirOwnRender<float>();
    }
}

TEST(SpecializedAudioProcessorTest, StereoConversionAndMissingBuffers)
{
    // Expected values are 1 * 0.5 = 0.5 on the left and -2 * 0.5 = -1 on the right, all exact in
    // float.
    Scaler<float> p(2, 2, 0.5f);
    p.setBlockSize(32);
    std::vector<double> l(32, 1.0), r(32, 2.0), ol(32), orr(32);
    p.processStereo(l.data(), r.data(), ol.data(), orr.data(), 32);
    EXPECT_EQ(ol[0], 0.5);
    EXPECT_EQ(orr[31], -1.0);

    // A call longer than the prepared buffers, or a form with more channels
    // than the processor has buffers for, outputs silence.
    std::vector<double> longIn(64, 1.0), longOut(64, 9.0);
    p.processMono(longIn.data(), longOut.data(), 64);
    EXPECT_EQ(longOut, std::vector<double>(64, 0.0));

    // One output buffer can't hold a converted mono to stereo result, so both outputs become zero,
    // including the one a buffer exists for.
    Scaler<double> mono(1, 1, 1.0);
    mono.setBlockSize(32);
    std::vector<float> in(32, 1.0f), a(32, 9.0f), b(32, 9.0f);
    mono.processMonoToStereo(in.data(), a.data(), b.data(), 32);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(b[0], 0.0f);

    // Once the table has a second output buffer the form works.
    mono.ensureOutputBuffers(2);
    EXPECT_EQ(mono.getNumOutputBuffers(), 2);
    EXPECT_TRUE(isAligned(mono.getOutputBuffer(1)));
    mono.processMonoToStereo(in.data(), a.data(), b.data(), 32);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(b[0], -1.0f);
    // Asking for fewer buffers than exist changes nothing; the count only grows.
    mono.ensureOutputBuffers(1);
    EXPECT_EQ(mono.getNumOutputBuffers(), 2);
}

namespace
{
// An effect with one "Status" parameter that switches its processing state
// from the parameter hook, as the effects do.
class StatusEffect : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    StatusEffect() : ProgrammableSpecializedAudioProcessor<double>(String("Effect"), 2, 1, 1, 44100.0f)
    {
        defineParameter(0, String("Status"), 1.0f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
        defineParameter(1, String("Gain"), 0.5f, ParameterRange(0.0f, 4.0f, ParameterRange::Linear, true, true));
        // Must follow the definitions: it sends the start values through parameterChanged, which
        // sets the state to active and the gain to 2. Inside this constructor the virtual call
        // reaches this class's hook, but would not reach an override in a class derived from it.
        applyAllParameters();
    }
    // Stays zero, and the output silent, until the parameter hook has run once.
    double gain = 0.0;

    void parameterChanged(int index, float value) override
    {
        // The status is a switch held in a float, so values from 0.5 upwards count as on.
        if (index == 0)
            setProcessingState(value >= 0.5f ? State::Active : State::Bypassed);
        else if (index == 1)
            gain = getParameterRange(1).fromNormalised(value);
    }
    using AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override
    {
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = in[i] * gain;
    }
};
}

TEST(SpecializedAudioProcessorTest, ProgrammableProcessorTurnsParametersIntoSettings)
{
    StatusEffect effect;
    effect.setBlockSize(16);
    EXPECT_EQ(effect.gain, 2.0);
    std::vector<float> in(16, 1.0f), out(16);
    effect.processMono(in.data(), out.data(), 16);
    EXPECT_EQ(out[0], 2.0f);

    // Switching the status off leaves the gain at 2, so an output of 1.0 shows the input passing
    // through unscaled.
    effect.setParameter(0, 0.0f);
    EXPECT_EQ(effect.getProcessingState(), State::Bypassed);
    effect.processMono(in.data(), out.data(), 16);
    EXPECT_EQ(out[0], 1.0f);

    // Setting parameters through the base reference still reaches the effect's override, because
    // the hook is virtual.
    ProgrammableComponent& component = effect;
    component.setParameter(0, 1.0f);
    // 0.25 of the range 0 to 4 is a gain of 1, so an input of 1 comes out as 1.
    component.setParameter(1, 0.25f);
    effect.processMono(in.data(), out.data(), 16);
    EXPECT_EQ(out[0], 1.0f * 1.0f);
    EXPECT_EQ(effect.getComponentName().toStdString(), "Effect");
}
