#include "amps/ts999/TS999InputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"

namespace PyrixLib
{

TS999InputBuffer::TS999InputBuffer(double rate)
{
    core.base = kBiasVoltage;
    setState(State{});
    setSampleRate(rate);
    reset();
}

void TS999InputBuffer::reset()
{
    setState(State{});
    Core& k = core;
    // The base for a series node at rest, and the series node that base
    // gives, until they agree (the bias, to the last bits of the step's own
    // arithmetic).
    double r = kBiasVoltage;
    for (int i = 0; i < 4; ++i)
    {
        r = (k.gag1 * k.seriesNode + k.baseBias) * k.inverseBaseDenominator;
        k.seriesNode = r * seriesGain - seriesOffset;
    }
    k.base = r;
    // At rest the output sits at the bias and carries no current, so the
    // history is h = Gc (u - Vref), with u the emitter for h. That map
    // contracts by far more than the step's own decay, so a few rounds reach
    // its root.
    double u = k.emitter;
    for (int i = 0; i < 16; ++i)
    {
        u = emitterFor(r, k.history);
        k.history = k.gc * (u - kBiasVoltage);
    }
    k.emitter = u;
    k.output = (k.gc * u - k.history + grVref) * k.inverseOutputConductance;
}

TS999JunctionLaw TS999InputBuffer::junctionLawFor(double rate)
{
    const double gc = 2.0 * rate * kOutputCapacitance;
    return TS999JunctionLaw{kSaturationCurrent * (gc + gr), ge * gr + gc * ge + gc * gr, kInverseThermalVoltage};
}

double TS999InputBuffer::emitterFor(double r, double h)
{
    const double q = core.emitterConductance * r - (gr * h + core.outputBias);
    double z = 0.0;
    if (!tables->getInputJunction().lookup(q, z))
        return solveByNewton(r, h);
    return r - z;
}

void TS999InputBuffer::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the table is that of the rate
    const State kept = getState();
    sampleRate = rate;
    tables = TS999Tables::forRate(rate);
    const TS999JunctionLaw law = junctionLawFor(rate);
    Core& k = core;
    k.junction = tables->getInputJunction().getCells();
    k.ga = 2.0 * rate * kInputCapacitance;
    k.gc = 2.0 * rate * kOutputCapacitance;
    k.gag1 = k.ga * g1;
    k.baseBias = (k.ga + g1) * gb * kBiasVoltage;
    baseDenominator = gb * g1 + k.ga * gb + k.ga * g1;
    k.inverseBaseDenominator = 1.0 / baseDenominator;
    k.inverseOutputConductance = 1.0 / (k.gc + gr);
    k.emitterConductance = law.conductance;
    junctionScale = law.scale;
    k.outputBias = k.gc * gr * kBiasVoltage;
    // The history after a sample, from h = Gc (u - y) - ic and the output
    // capacitor's companion: h' = 2 Gc (u - y) - h with
    // y = (Gc u - h + Gr Vref) / (Gc + Gr).
    k.historyFromEmitter = 2.0 * k.gc * gr / (k.gc + gr);
    k.historyDecay = (k.gc - gr) / (k.gc + gr);
    k.historyOffset = k.historyFromEmitter * kBiasVoltage;
    setState(kept);
}

double TS999InputBuffer::processByNewton(double x)
{
    Core& s = core;
    const double r = (s.gag1 * (x - s.previousInput + s.seriesNode) + g1 * s.inputCapacitorCurrent + s.baseBias) *
                     s.inverseBaseDenominator;
    const double t = r * seriesGain - seriesOffset;
    const double u = emitterFor(r, s.history);
    const double y = (s.gc * u - s.history + grVref) * s.inverseOutputConductance;
    const double next = s.historyFromEmitter * u + s.historyDecay * s.history - s.historyOffset;
    const double ia = s.ga * ((t - x) - (s.seriesNode - s.previousInput)) - s.inputCapacitorCurrent;
    if (!std::isfinite(t + y + next + ia + x))
        return returnToQuiescentPoint();
    s.inputCapacitorCurrent = ia;
    s.seriesNode = t;
    s.emitter = u;
    s.output = y;
    s.previousInput = x;
    s.history = next;
    s.base = r;
    return y;
}

double TS999InputBuffer::solveByNewton(double r, double h)
{
    const double constant = gr * h + core.outputBias;
    const double guess = ((0.01882 - 0.001072 * r) * r + 0.8821) * r - 0.3925;
    return solveEmitterNode(r, guess, junctionScale, core.emitterConductance, constant, kInverseThermalVoltage,
                            kMaxIterations, core.emitter, newtonFailures);
}

double TS999InputBuffer::returnToQuiescentPoint()
{
    ++newtonFailures;
    reset();
    return core.output;
}

} // namespace PyrixLib
