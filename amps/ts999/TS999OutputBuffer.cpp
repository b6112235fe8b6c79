#include "amps/ts999/TS999OutputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"
#include "amps/ts999/TS999JunctionLaw.h"

namespace PyrixLib
{

TS999OutputBuffer::TS999OutputBuffer(double rate)
{
    setSampleRate(rate);
}

void TS999OutputBuffer::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the table is built for it
    sampleRate = rate;
    gc = 2.0 * rate * kCapacitance;
    nodeConductance = gs * gl + gc * gl + gc * gs;
    emitterConductance = ge * nodeConductance + gc * gs * gl;
    outputGain = gs / nodeConductance;
    // The history after a sample, from h = Gc (w - y) + i and the capacitor's
    // companion: h' = 2 Gc (w - y) - h with y = Gs (Gc u - h) / K and
    // w = u - y Gl / Gs.
    historyFromEmitter = 2.0 * gc * gs * gl / nodeConductance;
    historyDecay = (gc * gs + gc * gl - gs * gl) / nodeConductance;
    updateHistory();
    const TS999JunctionLaw law{kSaturationCurrent * nodeConductance, emitterConductance, kInverseThermalVoltage};
    junction.build(law, [&](double q) { return law.bracket(q); });
}

double TS999OutputBuffer::solveByNewton(double b)
{
    const double guess = ((0.01836 - 0.001114 * b) * b + 0.8893) * b - 0.4114;
    return solveEmitterNode(b, guess, kSaturationCurrent * nodeConductance, emitterConductance, gsgl * history,
                            kInverseThermalVoltage, kMaxIterations, emitter, newtonFailures);
}

double TS999OutputBuffer::returnToQuiescentPoint()
{
    ++newtonFailures;
    reset();
    emitter = State{}.capacitorNode;
    return 0.0;
}

} // namespace PyrixLib
