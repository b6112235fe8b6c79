#pragma once

#include <cstdint>
#include <memory>

#include "amps/svt/AmpegSVTInputFilter.h"
#include "amps/svt/AmpegSVTInterstage23Channel1.h"
#include "amps/svt/AmpegSVTLinearizedPowerAmp.h"
#include "amps/svt/AmpegSVTMidControlChannel1.h"
#include "amps/svt/AmpegSVTTonestackChannel1.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/VicanekFilter.h"
#include "circuit/stages/CathodeFollowerUnbypassedCathodeInputStage.h"
#include "circuit/stages/CathodyneStage.h"
#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"

namespace PyrixLib
{
// Circuit model of the first channel of the SVT bass amplifier: input
// divider, cathode-follower input stage, interstage network (gain, ultra low,
// ultra high), triode stage, tone stack, mid control, cathodyne, a soft
// clipper, the linearised power amplifier, the push-pull pentode stage, an
// ultra-low boost and, with "Ch1 Mode" off, an output equaliser.
//
// Parameters (index, name, default): 0 "Status" 1, 1 "Channel" 0, 2 "Ch1 Mode"
// 0, 3 "Ch1 Gain", 4 "Ch1 Ultra Low" 0, 5 "Ch1 Ultra High" 0, 6 "Ch1 Bass",
// 7 "Ch1 Mids", 8 "Ch1 MidRange", 9 "Ch1 Treble", 10 "Ch1 Volume",
// 11 "Saturation", 12 "Balance", 13 "Bias Main", 14 "Bias Push", 15 "Bias
// Pull", 16 "Pentodes Type" (0.5 where not given). The caller stores a value
// in the parameter record before calling setParameter; the block routine
// reads "Ch1 Mode" from the record.
//
// Everything is allocated by the constructor; setParameter, reset, prepare
// and rendering allocate nothing. Parameter changes, prepare and reset are
// expected between blocks on the thread that renders (the wrappers' hand-over
// is not synchronised).
class AmpegSVT final : public AudioProcessorLite<double>
{
public:
    static constexpr int kParameterCount = 17;

    enum Parameter : int
    {
        statusParameter = 0,
        channelParameter,
        modeParameter,
        gainParameter,
        ultraLowParameter,
        ultraHighParameter,
        bassParameter,
        midsParameter,
        midRangeParameter,
        trebleParameter,
        volumeParameter,
        saturationParameter,
        balanceParameter,
        biasMainParameter,
        biasPushParameter,
        biasPullParameter,
        pentodesTypeParameter
    };

    using InterstageWrapper = FilterFactorizerWrapper<double, AmpegSVTInterstage23Channel1, 6>;
    using MidControlWrapper = FilterFactorizerWrapper<double, AmpegSVTMidControlChannel1, 4>;
    using ToneStackWrapper = FilterFactorizerWrapper<double, AmpegSVTTonestackChannel1, 7>;

    // Builds the model at the given rate; it renders at that rate before any
    // prepare.
    explicit AmpegSVT(float sampleRate);
    ~AmpegSVT() override;

    void prepare(float rate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // One sample of the circuit (without the output equaliser and gain).
    double processSample(double x);

    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state (reset()).
    int64_t getRecoveries() const noexcept { return recoveries; }

    // The soft clipper with its present limit, offset included.
    double saturate(double x) const
    {
        const double e = x * satInputGain;
        double y;
        if (satThresholdLow > e)
            y = (e - satKneeSquaredLow * satLimitLow) * satOutputGain / (e * satInverseLimitLow + satDenominatorLow);
        else if (e > satThresholdHigh)
            y = (e - satKneeSquaredHigh * satLimitHigh) * satOutputGain /
                (e * satInverseLimitHigh + satDenominatorHigh);
        else
            y = e * satOutputGain;
        return y + satOffset;
    }

    // The parameter names in index order.
    static const char* parameterName(int index);

    int32_t channel = 0;

    std::unique_ptr<AmpegSVTInputFilter> inputFilter;
    std::unique_ptr<InterstageWrapper> interstageFilter;
    std::unique_ptr<MidControlWrapper> midControlFilter;
    std::unique_ptr<ToneStackWrapper> toneStackFilter;
    std::unique_ptr<AmpegSVTLinearizedPowerAmp> powerAmpFilterA;
    // Built, set and reset like powerAmpFilterA but never run: the second
    // variant of the power amp's network (the opposite phase's gain).
    std::unique_ptr<AmpegSVTLinearizedPowerAmp> powerAmpFilterB;
    std::unique_ptr<CathodeFollowerUnbypassedCathodeInputStage> inputStage;
    std::unique_ptr<UnbypassedCathodeTriodeStage> triodeStage;
    std::unique_ptr<CathodyneStage> cathodyneStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> powerStage;

    // Soft clipper: linear up to +-knee * c, then towards +-c.
    double satKneeHigh = 0.15;
    double satKneeLow = 0.15;
    double satOffset = 0.0;
    double satInputGain = 1.0;
    double satLimitHigh = 4.0;
    double satLimitLow = -4.0;
    double satKneeSquaredHigh = 0.0225;
    double satDenominatorHigh = 0.7;
    double satKneeSquaredLow = 0.0225;
    double satDenominatorLow = 0.7;
    double satInverseLimitHigh = 0.25;
    double satInverseLimitLow = -0.25;
    double satThresholdHigh = 0.6;
    double satThresholdLow = -0.6;
    double satOutputGain = 1.0;

    VicanekFilterArray outputEq;
    VicanekFilter<double> ultraLowFilter;

    double triodeDrive = 2.5;
    double triodeDriveInverse = 0.4;
    double volume = 0.01;
    double ultraHighFactor = 1.0;
    double ultraLowFactor = 1.0;
    double modeFactor = 1.0;
    double outputGain = 0.001;

private:
    int64_t recoveries = 0;

    void processChunk(double* x, int n);
    void createTubeStages();
    void createFilterStages();
    void setSaturationLimit(double c);
};
} // namespace PyrixLib
