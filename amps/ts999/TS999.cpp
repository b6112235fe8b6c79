#include "amps/ts999/TS999.h"

#include "circuit/AmpModelSupport.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <memory>

namespace PyrixLib
{

TS999::TS999(float rate)
    : AudioProcessorLite<double>(rate, kParameterCount),
      inputBuffer(static_cast<double>(rate)),
      clipper(&kShockleyAntiparallelDiodes, kMinimumFeedbackResistance, kGroundLegResistance, kGroundLegCapacitance,
              kFeedbackCapacitance, static_cast<double>(rate)),
      toneLevel(std::make_unique<TS999ToneLevelCircuit>(rate), kNetworkSmoothingTolerance,
                kNetworkSmoothingCoefficient),
      outputBuffer(static_cast<double>(rate)),
      couplingFilter(kCouplingCutoff, static_cast<double>(rate))
{
    couplingFilter.setState(TS999InputBuffer::kBiasVoltage, 0.0, true);
}

double TS999::feedbackResistanceFor(float drive)
{
    const float ratio = drive / (5.5f - 4.5f * drive);
    return static_cast<double>(ratio) * 1000000.0 + kMinimumFeedbackResistance;
}

void TS999::prepare(float rate)
{
    const double fs = static_cast<double>(rate);
    inputBuffer.setSampleRate(fs);
    clipper.setSampleRate(fs);
    toneLevel.setSampleRate(rate);
    outputBuffer.setSampleRate(fs);
    couplingFilter.setSampleRate(fs);
}

void TS999::setParameter(int index, float x)
{
    switch (index)
    {
    case 0:
        applyStatusParameter(x);
        break;
    case 1:
        feedbackResistance = feedbackResistanceFor(x);
        clipper.setFeedbackResistance(feedbackResistance);
        break;
    case 2:
        toneLevel.setTargetParameter(0, x);
        break;
    case 3:
        toneLevel.setTargetParameter(1, x);
        break;
    case 4:
        clipper.setDiodeMode(x >= 0.5f ? 1 : 0);
        break;
    case 5:
        groundLegCapacitance = (1.0 + (x >= 0.5f ? 1.0 : 0.0)) * kGroundLegCapacitance;
        clipper.setGroundLegCapacitance(groundLegCapacitance);
        break;
    default:
        break;
    }
}

void TS999::reset()
{
    inputBuffer.reset();
    clipper.reset();
    toneLevel.reset();
    outputBuffer.reset();
    couplingFilter.setState(TS999InputBuffer::kBiasVoltage, 0.0, true);
}

void TS999::renderMono(const double* in, double* out, int n)
{
    clipper.adoptTables();
    for (int i = 0; i < n; ++i)
    {
        const double buffered = couplingFilter.processSample(inputBuffer.processSample(in[i]));
        out[i] = outputBuffer.processSample(toneLevel.processSample(clipper.processSample(buffered)));
    }
}

} // namespace PyrixLib
