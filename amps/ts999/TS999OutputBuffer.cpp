#include "amps/ts999/TS999OutputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"

namespace PyrixLib
{

TS999OutputBuffer::TS999OutputBuffer(double rate)
{
    core.emitter = State{}.capacitorNode;
    setState(State{});
    setSampleRate(rate);
    reset();
}

void TS999OutputBuffer::reset()
{
    setState(State{});
    Core& k = core;
    // At rest no current flows to the load, so the history is h = Gc u,
    // with u the emitter for h. That map contracts by far more than the
    // step's own decay, so a few rounds reach its root.
    double u = k.emitter;
    for (int i = 0; i < 16; ++i)
    {
        u = emitterFor(kBiasVoltage, k.history);
        k.history = k.gc * u;
    }
    k.emitter = u;
    k.output = (k.gc * u - k.history) * k.outputGain;
    k.capacitorNode = u - k.output * seriesDrop;
}

TS999JunctionLaw TS999OutputBuffer::junctionLawFor(double rate)
{
    const double gc = 2.0 * rate * kCapacitance;
    const double nodeConductance = gs * gl + gc * gl + gc * gs;
    return TS999JunctionLaw{kSaturationCurrent * nodeConductance, ge * nodeConductance + gc * gs * gl,
                            kInverseThermalVoltage};
}

double TS999OutputBuffer::emitterFor(double b, double h)
{
    const double q = core.emitterConductance * b - gsgl * h;
    double z = 0.0;
    if (!tables->getOutputJunction().lookup(q, z))
        return solveByNewton(b, h);
    return b - z;
}

void TS999OutputBuffer::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the table is that of the rate
    const State kept = getState();
    sampleRate = rate;
    tables = TS999Tables::forRate(rate);
    const TS999JunctionLaw law = junctionLawFor(rate);
    Core& k = core;
    k.junction = tables->getOutputJunction().getCells();
    k.gc = 2.0 * rate * kCapacitance;
    nodeConductance = gs * gl + k.gc * gl + k.gc * gs;
    k.emitterConductance = law.conductance;
    k.outputGain = gs / nodeConductance;
    // The history after a sample, from h = Gc (w - y) + i and the capacitor's
    // companion: h' = 2 Gc (w - y) - h with y = Gs (Gc u - h) / K and
    // w = u - y Gl / Gs.
    k.historyFromEmitter = 2.0 * k.gc * gs * gl / nodeConductance;
    k.historyDecay = (k.gc * gs + k.gc * gl - gs * gl) / nodeConductance;
    setState(kept);
}

double TS999OutputBuffer::processByNewton(double s)
{
    Core& k = core;
    const double b = s + kBiasVoltage;
    const double u = emitterFor(b, k.history);
    const double y = (k.gc * u - k.history) * k.outputGain;
    const double next = k.historyFromEmitter * u + k.historyDecay * k.history;
    const double w = u - y * seriesDrop;
    if (!std::isfinite(y + w + next))
        return returnToQuiescentPoint();
    k.capacitorNode = w;
    k.output = y;
    k.history = next;
    k.emitter = u;
    return y;
}

double TS999OutputBuffer::solveByNewton(double b, double h)
{
    const double guess = ((0.01836 - 0.001114 * b) * b + 0.8893) * b - 0.4114;
    return solveEmitterNode(b, guess, kSaturationCurrent * nodeConductance, core.emitterConductance, gsgl * h,
                            kInverseThermalVoltage, kMaxIterations, core.emitter, newtonFailures);
}

double TS999OutputBuffer::returnToQuiescentPoint()
{
    ++newtonFailures;
    reset();
    return core.output;
}

} // namespace PyrixLib
