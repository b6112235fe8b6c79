#include "amps/ts999/TS999OutputBuffer.h"

#include <cmath>

#include "amps/ts999/TS999EmitterNode.h"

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
}

double TS999OutputBuffer::processSample(double s)
{
    State& st = state;
    constexpr double k = kInverseThermalVoltage;
    const double b = s + kBiasVoltage;
    const double scale = kSaturationCurrent * nodeConductance;
    const double constant = gs * gl * (gc * (st.capacitorNode - st.output) + st.capacitorCurrent);

    const double guess = ((0.01836 - 0.001114 * b) * b + 0.8893) * b - 0.4114;
    const double u =
        solveEmitterNode(b, guess, scale, emitterConductance, constant, k, kMaxIterations, emitter, newtonFailures);

    const double y = gs * (gc * (st.output + u - st.capacitorNode) - st.capacitorCurrent) / nodeConductance;
    const double w = u - y * gl / gs;
    const double current = gc * ((w - y) - (st.capacitorNode - st.output)) - st.capacitorCurrent;
    if (!std::isfinite(y + w + current))
    {
        // A state that is not a number would stay so: back to the quiescent
        // point instead.
        ++newtonFailures;
        reset();
        emitter = State{}.capacitorNode;
        return 0.0;
    }
    st.capacitorCurrent = current;
    st.capacitorNode = w;
    st.output = y;
    emitter = u;
    return y;
}

} // namespace PyrixLib
