#pragma once

// The plate reverberator core: Dattorro's figure-of-eight plate (every delay
// length and output tap of the published design, converted from its
// 29761 Hz to milliseconds), with two five-tap early-reflection lines, a
// pre-delay of up to 200 ms, a size control ("time") that scales the
// diffusers and output taps, and dry and wet gains.
//
// The lines (pre-delay, early reflections, diffusers, tank) and their
// arithmetic are in single precision, since the output is float; the
// one-pole filters and the LFO keep double precision. The reference test
// bounds the difference to the same reverb in double precision.
//
// A plain class run sample by sample. Construction and setSampleRate are
// preparation: they size every line for the longest setting it can take, so
// parameter changes (also those a crossfader applies on the audio thread)
// only move read positions and never allocate.

#include "core/Uncopyable.h"
#include "dsp/delay/DelayLine.h"
#include "dsp/reverb/DiffuserLine.h"
#include "dsp/delay/FractionalTappedDelayLine.h"
#include "dsp/filters/OnePoleSmoother.h"

#include <cmath>
#include <cstdint>

namespace Pyrix
{
template <typename T>
class DattorroReverb : private Uncopyable
{
public:
    // Parameter indices of getParameter / setParameter.
    enum Parameter : int
    {
        preDelayParameter = 0,
        earlyLevelParameter = 1,
        bandwidthParameter = 2,
        decayParameter = 3,
        dampingParameter = 4,
        densityParameter = 5,
        timeParameter = 6,
        modulationParameter = 7,
        dryGainParameter = 8,
        wetGainParameter = 9
    };

    // The longest pre-delay the line is sized for.
    static constexpr double maxPreDelayMs = 200.0;
    static constexpr int outputTapCount = 14;

    explicit DattorroReverb(float rate);
    ~DattorroReverb() = default;

    // 0 pre-delay (ms), 1 early level, 2 bandwidth, 3 decay, 4 damping,
    // 5 density, 6 time, 7 modulation, 8 dry gain, 9 wet gain; 0 otherwise.
    double getParameter(int index) const;
    void setParameter(int index, double x);

    // In-place use (an output equal to its input) is allowed.
    void processMono(const T* in, T* out, int n);
    void processMonoToStereo(const T* in, T* outLeft, T* outRight, int n);
    void processStereo(const T* inLeft, const T* inRight, T* outLeft, T* outRight, int n);

    // Clears every line, one-pole state and the LFO phase; parameters stay.
    void reset();

    // Preparation: every duration, tap and cutoff keeps its value in time
    // and Hz; then reset().
    void setSampleRate(float rate);
    float getSampleRate() const { return sampleRate; }

    // Read access for owners and tests.
    const DelayLine<float>& getPreDelayLine() const { return preDelayLine; }
    const DelayLine<float>& getTankDelay(int index) const;
    const DiffuserLine& getDiffuser(int index) const;
    const FractionalTappedDelayLine<float>& getEarlyLine(int side) const { return side == 0 ? earlyLeft : earlyRight; }
    std::int32_t getExcursion() const { return excursion; }
    double getOutputTap(int index) const { return outputTaps[index]; }
    const OnePoleSmoother& getBandwidthFilter() const { return bandwidthFilter; }
    const OnePoleSmoother& getEarlySmoother(int side) const
    {
        return side == 0 ? earlySmootherLeft : earlySmootherRight;
    }
    const OnePoleSmoother& getDampingFilter(int side) const { return side == 0 ? dampingLeft : dampingRight; }

private:
    // One sample of the plate: the tank's two outputs and the two smoothed
    // early-reflection sides.
    struct Frame
    {
        float tankLeft;
        float tankRight;
        double earlyLeft;
        double earlyRight;
    };

    Frame step(double xL, double xR);
    // The modulated read positions (excursion x the LFO's depth, plus one
    // sample) of the next n samples.
    void lfoPositions(double* r, int n);
    void computeLfoTable();

    // The longest stretch the block-wise renderer handles at once.
    static constexpr int maxChunk = 128;
    // n samples of step(), stage by stage over the whole stretch. The same
    // values as n calls of step() (the modulation's sine follows a rotation
    // from the exact sine at the start of each stretch, within about 1e-14).
    // Falls back to step() when a line is too short for a stretch of n.
    void renderChunk(const double* xL, const double* xR, int n, float* tankL, float* tankR, double* earlyL,
                     double* earlyR);
    bool canRenderDirectly(int n) const;
    // inLeft / inRight as double stretches, rendered; calls emit(offset, n,
    // x left, x right, frames) for each stretch.
    template <typename Emit>
    void renderStretches(const T* inLeft, const T* inRight, int n, Emit&& emit);
    void applyTime(double x);
    void computeOutputTaps();
    void sizePreDelay();
    // The early-reflection lines' delay at construction, in samples.
    static std::int32_t earlyLineSamples();

    double lfoRate = 1.0;
    float sampleRate;
    double lfoDepth = 0.5;
    double lfoOffset = 0.5;
    double lfoStartPhase = 0.0;
    double lfoPhase = 0.0;
    double lfoIncrement;
    // The LFO's sine is taken exactly every lfoAnchorPeriod samples of the
    // stream (lfoPhase is the phase there); in between it is sin(anchor + j
    // step) from the anchor's sine and cosine and a table of cos and sin of
    // j steps, so that every sample stands alone.
    static constexpr int lfoAnchorPeriod = 128;
    double lfoTableCos[lfoAnchorPeriod] = {};
    double lfoTableSin[lfoAnchorPeriod] = {};
    double lfoSine = 0.0;
    double lfoCosine = 1.0;
    int lfoSinceAnchor = 0;
    FractionalTappedDelayLine<float> earlyLeft;
    FractionalTappedDelayLine<float> earlyRight;
    DelayLine<float> preDelayLine;
    DelayLine<float> leftDelayA;
    DelayLine<float> leftDelayB;
    DelayLine<float> rightDelayA;
    DelayLine<float> rightDelayB;
    OnePoleSmoother bandwidthFilter;
    OnePoleSmoother dampingLeft;
    OnePoleSmoother dampingRight;
    OnePoleSmoother earlySmootherLeft;
    OnePoleSmoother earlySmootherRight;
    DiffuserLine inputDiffuser1;
    DiffuserLine inputDiffuser2;
    DiffuserLine inputDiffuser3;
    DiffuserLine inputDiffuser4;
    DiffuserLine leftModulatedDiffuser;
    DiffuserLine leftDecayDiffuser;
    DiffuserLine rightModulatedDiffuser;
    DiffuserLine rightDecayDiffuser;
    double dryGain = 1.0;
    double wetGain = 0.5;
    double preDelayMs = 10.0;
    double earlyLevel = 0.0;
    double decay = 0.5;
    double bandwidth = 0.9995;
    double damping = 0.0005;
    double density = static_cast<double>(0.7f);
    const double outputTapGain = 0.6;
    double time = 1.0;
    double modulation = 1.0;
    std::int32_t excursion = 0;
    double outputTaps[outputTapCount] = {};
};

extern template class DattorroReverb<double>;
}
