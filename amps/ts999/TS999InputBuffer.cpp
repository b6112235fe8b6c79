#include "amps/ts999/TS999InputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"
#include "amps/ts999/TS999JunctionLaw.h"

namespace PyrixLib
{

TS999InputBuffer::TS999InputBuffer(double rate)
{
    setSampleRate(rate);
}

void TS999InputBuffer::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the table is built for it
    sampleRate = rate;
    ga = 2.0 * rate * kInputCapacitance;
    gc = 2.0 * rate * kOutputCapacitance;
    gag1 = ga * g1;
    baseBias = (ga + g1) * gb * kBiasVoltage;
    baseDenominator = gb * g1 + ga * gb + ga * g1;
    inverseBaseDenominator = 1.0 / baseDenominator;
    inverseOutputConductance = 1.0 / (gc + gr);
    emitterConductance = ge * gr + gc * ge + gc * gr;
    junctionScale = kSaturationCurrent * (gc + gr);
    outputBias = gc * gr * kBiasVoltage;
    // The history after a sample, from h = Gc (u - y) - ic and the output
    // capacitor's companion: h' = 2 Gc (u - y) - h with
    // y = (Gc u - h + Gr Vref) / (Gc + Gr).
    historyFromEmitter = 2.0 * gc * gr / (gc + gr);
    historyDecay = (gc - gr) / (gc + gr);
    historyOffset = historyFromEmitter * kBiasVoltage;
    updateHistory();
    const TS999JunctionLaw law{junctionScale, emitterConductance, kInverseThermalVoltage};
    junction.build(law, [&](double q) { return law.bracket(q); });
}

double TS999InputBuffer::solveByNewton(double r)
{
    const double constant = gr * history + outputBias;
    const double guess = ((0.01882 - 0.001072 * r) * r + 0.8821) * r - 0.3925;
    return solveEmitterNode(r, guess, junctionScale, emitterConductance, constant, kInverseThermalVoltage,
                            kMaxIterations, state.emitter, newtonFailures);
}

double TS999InputBuffer::returnToQuiescentPoint()
{
    ++newtonFailures;
    reset();
    base = kBiasVoltage;
    return kBiasVoltage;
}

} // namespace PyrixLib
