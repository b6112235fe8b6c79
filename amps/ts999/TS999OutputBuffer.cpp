#include "amps/ts999/TS999OutputBuffer.h"

#include "amps/ts999/TS999EmitterNode.h"
#include "amps/ts999/TS999JunctionLaw.h"

namespace PyrixLib
{

namespace
{
constexpr double ge = 1.0 / TS999OutputBuffer::kEmitterResistance;
constexpr double gs = 1.0 / TS999OutputBuffer::kSeriesResistance;
constexpr double gl = 1.0 / TS999OutputBuffer::kLoadResistance;
} // namespace

TS999OutputBuffer::TS999OutputBuffer(double rate)
{
    setSampleRate(rate);
}

void TS999OutputBuffer::setSampleRate(double rate)
{
    sampleRate = rate;
    gc = 2.0 * rate * kCapacitance;
    nodeConductance = gs * gl + gc * gl + gc * gs;
    emitterConductance = ge * nodeConductance + gc * gs * gl;
    outputGain = gs / nodeConductance;
    const TS999JunctionLaw law{kSaturationCurrent * nodeConductance, emitterConductance, kInverseThermalVoltage};
    junction.build(law, [&](double q) { return law.bracket(q); });
}

double TS999OutputBuffer::processSample(double s)
{
    State& st = state;
    constexpr double k = kInverseThermalVoltage;
    const double b = s + kBiasVoltage;
    const double scale = kSaturationCurrent * nodeConductance;
    const double constant = gs * gl * (gc * (st.capacitorNode - st.output) + st.capacitorCurrent);

    // In the base-emitter voltage z = b - u the balance is
    // scale (exp(k z) - 1) + emitterConductance z = emitterConductance b - constant.
    double z = 0.0;
    double u;
    if (junction.lookup(emitterConductance * b - constant, z))
        u = b - z;
    else
    {
        const double guess = ((0.01836 - 0.001114 * b) * b + 0.8893) * b - 0.4114;
        u = solveEmitterNode(b, guess, scale, emitterConductance, constant, k, kMaxIterations);
    }

    const double y = (gc * (st.output + u - st.capacitorNode) - st.capacitorCurrent) * outputGain;
    constexpr double seriesDrop = gl / gs;
    const double w = u - y * seriesDrop;
    st.capacitorCurrent = gc * ((w - y) - (st.capacitorNode - st.output)) - st.capacitorCurrent;
    st.capacitorNode = w;
    st.output = y;
    emitter = u;
    return y;
}

} // namespace PyrixLib
