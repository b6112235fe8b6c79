#include "amps/svt/AmpegSVT.h"
#include "amps/svt/AmpegSVTComponents.h"

#include <cmath>
#include <new>

#include "amps/svt/AmpegSVTControlDecoding.h"
#include "circuit/AmpModelSupport.h"
#include "circuit/CompactAmpModel.h"
#include "circuit/filters/CircuitArithmetic.h"
#include "circuit/stages/PentodeTables.h"

namespace PyrixLib
{
namespace
{
constexpr AmpParameterDefinition kParameters[AmpegSVT::kParameterCount] = {
    {0, "Status", 1.0f},        {1, "Channel", 0.0f},        {2, "Ch1 Mode", 0.0f},    {3, "Ch1 Gain", 0.5f},
    {4, "Ch1 Ultra Low", 0.0f}, {5, "Ch1 Ultra High", 0.0f}, {6, "Ch1 Bass", 0.5f},    {7, "Ch1 Mids", 0.5f},
    {8, "Ch1 MidRange", 0.5f},  {9, "Ch1 Treble", 0.5f},     {10, "Ch1 Volume", 0.5f}, {11, "Saturation", 0.5f},
    {12, "Balance", 0.5f},      {13, "Bias Main", 0.5f},     {14, "Bias Push", 0.5f},  {15, "Bias Pull", 0.5f},
    {16, "Pentodes Type", 0.5f}};

// The networks in the order the routing table names them; the power amp's
// second variant is set like the first.
enum Network : int
{
    kInputFilter = 0,
    kInterstage,
    kToneStack,
    kMidControl,
    kPowerAmpA,
    kPowerAmpB
};

// Which knob moves which network control.
constexpr NetworkControlRoute kNetworkRoutes[] = {
    {AmpegSVT::modeParameter, kInputFilter, AmpegSVTInputFilter::kModeControl},
    {AmpegSVT::gainParameter, kInterstage, AmpegSVTInterstage23Channel1::kGainControl},
    {AmpegSVT::ultraLowParameter, kInterstage, AmpegSVTInterstage23Channel1::kUltraLowControl},
    {AmpegSVT::ultraHighParameter, kInterstage, AmpegSVTInterstage23Channel1::kUltraHighControl},
    {AmpegSVT::bassParameter, kToneStack, AmpegSVTTonestackChannel1::kBassControl},
    {AmpegSVT::trebleParameter, kToneStack, AmpegSVTTonestackChannel1::kTrebleControl},
    {AmpegSVT::midsParameter, kMidControl, AmpegSVTMidControlChannel1::kMidsControl},
    {AmpegSVT::midRangeParameter, kMidControl, AmpegSVTMidControlChannel1::kMidRangeControl},
    {AmpegSVT::balanceParameter, kPowerAmpA, AmpegSVTLinearizedPowerAmp::kBalanceControl},
    {AmpegSVT::balanceParameter, kPowerAmpB, AmpegSVTLinearizedPowerAmp::kBalanceControl},
};

// The power pentodes' resting grid voltage at the default bias.
constexpr double kRestingBias = -45.0;
constexpr double kInverterGain = -1.06;
constexpr int kInitialPentodeType = 1;

bool isFinite(float value)
{
    return std::isfinite(value);
}
} // namespace

AmpegSVT::AmpegSVT(float rate) : AudioProcessorLite<double>(rate, kParameterCount), outputEq(2)
{
    // The output equaliser is designed for the rate the model renders at from
    // the start (not for 44100 Hz until the first prepare).
    outputEq.push(VicanekFilter<double>(VicanekFilter<double>::peak, 400.0f, 4.2f, std::pow(10.0f, 0.34f), rate));
    outputEq.push(VicanekFilter<double>(VicanekFilter<double>::peak, 1775.0f, 0.8f, std::pow(10.0f, -0.45f), rate));
    ultraLowFilter = VicanekFilter<double>(VicanekFilter<double>::peak, 50.0f, 0.7f, std::pow(10.0f, 0.15f), rate);

    createTubeStages();
    createFilterStages();

    auto toneStack = std::make_unique<AmpegSVTTonestackChannel1>(sampleRate);
    toneStack->sourceResistance = triodeStage->getOutputImpedance();
    for (const int control : {AmpegSVTTonestackChannel1::kBassControl, AmpegSVTTonestackChannel1::kTrebleControl})
        toneStack->onParameterChanged(control, toneStack->getParameter(control));
    toneStack->computeAnalogCoefficients();
    toneStackFilter = wrapFactorisedNetwork<7>(std::move(toneStack));

    channel = 0;
    installParameterTable(*this, kParameters);

    // The power stage's output coupling filters of the types with curves at
    // rest for the present bias: at the defaults the resting drive of -45 V
    // on types 0 and 1 and -57 V on type 2.
    powerStage->primeOutputFiltersAtRest();
}

AmpegSVT::~AmpegSVT() = default;

const char* AmpegSVT::parameterName(int index)
{
    return (index >= 0 && index < kParameterCount) ? kParameters[index].name : nullptr;
}

void AmpegSVT::createTubeStages()
{
    namespace components = AmpegSVTComponents;
    const double rate = static_cast<double>(sampleRate);
    inputStage = std::make_unique<CathodeFollowerUnbypassedCathodeInputStage>(
        &kTriodeKoren, components::inputStageComponents(), rate, true);
    triodeStage =
        std::make_unique<UnbypassedCathodeTriodeStage>(&kTriodeKoren, components::triodeStageComponents(), 0, rate);
    cathodyneStage = std::make_unique<CathodyneStage>(&kTriodeKoren, components::cathodyneComponents(), 1, rate);
    powerStage = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        PentodeTables::componentsFor(PentodeTableAmp::ampegSvt), kInitialPentodeType, kRestingBias, kInverterGain, rate,
        false);
    // A table that could not be copied (no memory) is the same failure as
    // any other allocation of the construction.
    if (!PentodeTables::forAmp(PentodeTableAmp::ampegSvt).install(*powerStage))
        throw std::bad_alloc();
}

void AmpegSVT::createFilterStages()
{
    inputFilter = std::make_unique<AmpegSVTInputFilter>(sampleRate);
    inputFilter->sourceResistance = 5000.0;
    inputFilter->onParameterChanged(AmpegSVTInputFilter::kModeControl, 0.5f);
    inputFilter->computeAnalogCoefficients();

    auto interstage = std::make_unique<AmpegSVTInterstage23Channel1>(sampleRate);
    interstage->sourceResistance = inputStage->getOutputImpedance(1);
    for (int i = 0; i < 3; ++i)
        interstage->onParameterChanged(i, 0.5f);
    interstage->computeAnalogCoefficients();
    interstageFilter = wrapFactorisedNetwork<6>(std::move(interstage));

    auto midControl = std::make_unique<AmpegSVTMidControlChannel1>(sampleRate);
    for (int i = 0; i < 2; ++i)
        midControl->onParameterChanged(i, 0.5f);
    midControl->computeAnalogCoefficients();
    midControlFilter = wrapFactorisedNetwork<4>(std::move(midControl));

    powerAmpFilterA = std::make_unique<AmpegSVTLinearizedPowerAmp>(0, sampleRate);
    powerAmpFilterB = std::make_unique<AmpegSVTLinearizedPowerAmp>(1, sampleRate);
}

void AmpegSVT::setSaturationLimit(double c)
{
    // c = 0 is the silent limit of the curve: every branch outputs 0. It is
    // reached with a zero output factor instead of infinite reciprocals; a
    // negative limit (a value below 0) would put a pole into the curve and
    // counts as 0.
    if (!(c > 0.0))
    {
        satLimitHigh = 0.0;
        satLimitLow = 0.0;
        satInverseLimitHigh = 0.0;
        satInverseLimitLow = 0.0;
        satThresholdHigh = 0.0;
        satThresholdLow = 0.0;
        satOutputGain = 0.0;
        return;
    }
    satLimitHigh = c;
    satLimitLow = -c;
    satInverseLimitHigh = 1.0 / c;
    satInverseLimitLow = -1.0 / c;
    satThresholdHigh = c * satKneeHigh;
    satThresholdLow = -c * satKneeLow;
    satOutputGain = 1.0;
}

void AmpegSVT::setParameter(int index, float value)
{
    // A value that is not a finite number changes nothing.
    if (index < 0 || index >= kParameterCount || !isFinite(value))
        return;

    // The network controls and the power stage first, then what the model
    // decodes itself.
    routeToCircuit(kNetworkRoutes, index, value, *powerStage, biasMainParameter, *inputFilter, *interstageFilter,
                   *toneStackFilter, *midControlFilter, *powerAmpFilterA, *powerAmpFilterB);
    switch (index)
    {
        case statusParameter:
            applyStatusParameter(value);
            break;
        case channelParameter:
            channel = choicePosition(value, 2);
            break;
        case modeParameter:
            if (isSwitchOn(value))
            {
                modeFactor = 1.0;
                triodeDrive = 3.5;
            }
            else
            {
                modeFactor = 0.45;
                triodeDrive = 2.5;
            }
            triodeDriveInverse = 1.0 / triodeDrive;
            break;
        case ultraLowParameter:
        {
            const int p = choicePosition(value, 3);
            float boost = 0.0f;
            ultraLowFactor = 1.0;
            if (p == 1)
                ultraLowFactor = 0.65;
            else if (p == 2)
                boost = 3.0f;
            ultraLowFilter.gain = std::pow(10.0f, boost * 0.05f);
            ultraLowFilter.computeCoefficients();
            break;
        }
        case ultraHighParameter:
            ultraHighFactor = isSwitchOn(value) ? 1.0 : 1.75;
            break;
        case volumeParameter:
            volume = static_cast<double>(value);
            break;
        case saturationParameter:
            setSaturationLimit(static_cast<double>(20.0f * value));
            break;
        default:
            break;
    }
}

void AmpegSVT::reset()
{
    inputFilter->reset();
    interstageFilter->reset();
    midControlFilter->reset();
    toneStackFilter->reset();
    inputStage->reset();
    triodeStage->reset();
    cathodyneStage->reset();
    powerAmpFilterA->reset();
    powerAmpFilterB->reset();
    powerStage->reset();
    // Back to the resting output for the present bias, so that silence in
    // gives silence out right after a reset.
    powerStage->primeOutputFiltersAtRest();
    ultraLowFilter.resetHistory();
    for (int i = 0; i < outputEq.size(); ++i)
        outputEq[i].resetHistory();
}

void AmpegSVT::prepare(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    inputFilter->setSampleRate(rate);
    interstageFilter->setSampleRate(rate);
    midControlFilter->setSampleRate(rate);
    toneStackFilter->setSampleRate(rate);
    const double fs = static_cast<double>(rate);
    inputStage->setSampleRate(fs);
    triodeStage->setSampleRate(fs);
    cathodyneStage->setSampleRate(fs);
    powerAmpFilterA->setSampleRate(rate);
    powerAmpFilterB->setSampleRate(rate);
    powerStage->setSampleRate(fs);
    ultraLowFilter.sampleRate = rate;
    ultraLowFilter.computeCoefficients();
    for (int i = 0; i < outputEq.size(); ++i)
    {
        outputEq[i].sampleRate = rate;
        outputEq[i].computeCoefficients();
    }
}

double AmpegSVT::processSample(double x)
{
    x = inputFilter->processSample(x);
    x = inputStage->processSample(x);
    x = interstageFilter->processSample(x);
    x = triodeStage->processSample(x * triodeDrive) * triodeDriveInverse;
    x = toneStackFilter->processSample(x);
    x = midControlFilter->processSample(x);
    x = cathodyneStage->processSample(x * 1.5);

    const double g = saturate(x) * volume;
    const double p = powerAmpFilterA->processSample(g) * 0.025 * 0.25;
    const double h = powerStage->processSample(p) * 4.0;
    const double f = ultraLowFilter.processSample(h);
    return f * ultraHighFactor * ultraLowFactor * modeFactor;
}

// processSample over a chunk in place, stage by stage: the input stage and
// the triode with its drive overlapping over parts of the chunk
// (runChainOverlapped), then each later step over the whole chunk.
void AmpegSVT::processChunk(double* x, int n)
{
    SampleStep triode{[this](double v) { return triodeStage->processSample(v * triodeDrive) * triodeDriveInverse; }};
    runChainOverlapped(x, n, *inputFilter, *inputStage, *interstageFilter, triode);
    toneStackFilter->processBlock(x, x, n);
    midControlFilter->processBlock(x, x, n);
    runStep(x, n, [this](double v) { return cathodyneStage->processSample(v * 1.5); });
    runStep(x, n, [this](double v) { return powerAmpFilterA->processSample(saturate(v) * volume) * 0.025 * 0.25; });
    runStep(x, n, [this](double v) { return powerStage->processSample(v) * 4.0; });
    runStep(x, n, [this](double v) {
        return ultraLowFilter.processSample(v) * ultraHighFactor * ultraLowFactor * modeFactor;
    });
}

void AmpegSVT::renderMono(const double* in, double* out, int n)
{
    if (n <= 0)
        return;
    // The output equaliser ("Ch1 Mode" off, read once per block) runs inside
    // the recovering loop as the chain's last step: a runaway's reset then
    // clears its history at the sample that ran away, whatever the block
    // split (after the loop, it would also filter the samples before the
    // runaway from the cleared history).
    const bool equalised = parameters[modeParameter].value < 0.5f;
    // Only the first channel is modelled: every "Channel" value renders it,
    // so the output never holds what the buffer held before.
    renderRecoveringStageByStage(
        in, out, n, interstageFilter->isSteady() && toneStackFilter->isSteady() && midControlFilter->isSteady(),
        [this, equalised](double x) {
            double y = processSample(x);
            if (equalised)
                for (int i = 0; i < outputEq.size(); ++i)
                    y = outputEq[i].processSample(y);
            return y;
        },
        [this, equalised](double* x, int count) {
            processChunk(x, count);
            if (equalised)
                processVicanekCascade(outputEq, x, x, count);
        },
        [this] {
            reset();
            ++recoveries;
        });
    scaleVector(outputGain, out, n);
}
} // namespace PyrixLib
