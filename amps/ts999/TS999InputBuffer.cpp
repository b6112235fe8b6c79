#include "amps/ts999/TS999InputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"
#include "amps/ts999/TS999JunctionLaw.h"

namespace PyrixLib
{

namespace
{
constexpr double g1 = 1.0 / TS999InputBuffer::kSeriesResistance;
constexpr double gb = 1.0 / TS999InputBuffer::kBiasResistance;
constexpr double ge = 1.0 / TS999InputBuffer::kEmitterResistance;
constexpr double gr = 1.0 / TS999InputBuffer::kOutputResistance;
} // namespace

TS999InputBuffer::TS999InputBuffer(double rate)
{
    setSampleRate(rate);
}

void TS999InputBuffer::setSampleRate(double rate)
{
    sampleRate = rate;
    ga = 2.0 * rate * kInputCapacitance;
    gc = 2.0 * rate * kOutputCapacitance;
    baseDenominator = gb * g1 + ga * gb + ga * g1;
    inverseBaseDenominator = 1.0 / baseDenominator;
    inverseOutputConductance = 1.0 / (gc + gr);
    emitterConductance = ge * gr + gc * ge + gc * gr;
    junctionScale = kSaturationCurrent * (gc + gr);
    const TS999JunctionLaw law{junctionScale, emitterConductance, kInverseThermalVoltage};
    junction.build(law, [&](double q) { return law.bracket(q); });
}

double TS999InputBuffer::processSample(double x)
{
    State& s = state;
    constexpr double vref = kBiasVoltage;
    constexpr double k = kInverseThermalVoltage;

    const double r =
        (ga * g1 * (x - s.previousInput + s.seriesNode) + g1 * s.inputCapacitorCurrent + (ga + g1) * gb * vref) *
        inverseBaseDenominator;
    constexpr double seriesGain = (gb + g1) / g1, seriesOffset = gb * vref / g1;
    const double t = r * seriesGain - seriesOffset;

    // Emitter: the junction current into the emitter node balances Re, the
    // output capacitor's companion and Ro.
    const double constant = -gr * s.outputCapacitorCurrent + gc * gr * (s.emitter - s.output + vref);
    // In the base-emitter voltage z = r - u the balance is
    // junctionScale (exp(k z) - 1) + emitterConductance z = emitterConductance r - constant.
    double z = 0.0;
    double u;
    if (junction.lookup(emitterConductance * r - constant, z))
        u = r - z;
    else
    {
        const double guess = ((0.01882 - 0.001072 * r) * r + 0.8821) * r - 0.3925;
        u = solveEmitterNode(r, guess, junctionScale, emitterConductance, constant, k, kMaxIterations);
    }

    const double y = (gc * (s.output - s.emitter + u) + s.outputCapacitorCurrent + gr * vref) * inverseOutputConductance;

    s.inputCapacitorCurrent = ga * ((t - x) - (s.seriesNode - s.previousInput)) - s.inputCapacitorCurrent;
    s.outputCapacitorCurrent = gc * ((y - u) - (s.output - s.emitter)) - s.outputCapacitorCurrent;
    s.seriesNode = t;
    s.emitter = u;
    s.output = y;
    s.previousInput = x;
    base = r;
    return y;
}

} // namespace PyrixLib
