#pragma once

#include <cmath>
#include <cstdint>

#include "amps/ts999/TS999InverseTable.h"

namespace PyrixLib
{

// The pedal's emitter-follower output buffer. The base sits at the tone and
// level output plus the 4.5 V bias; the emitter u has Re to ground and drives
// the load RL through C in series with Rs. w is the emitter voltage less the
// drop across Rs, so w - y is the capacitor voltage (a trapezoidal companion).
// The emitter comes from the junction law, by a table of its inverse built
// for the rate (Newton-Raphson where the table does not reach).
//
// The capacitor carries one history value, h = Gc (w - y) + i, updated
// straight from the junction's solution, so the per-sample dependency chain
// is the table lookup and two multiply-adds.
class TS999OutputBuffer
{
public:
    struct State
    {
        double capacitorNode = 3.86075; // w'
        double output = 0.0;            // y'
        double capacitorCurrent = 0.0;  // i'
    };

    static constexpr double kSaturationCurrent = 6.7e-15;
    static constexpr double kInverseThermalVoltage = 38.7596899;
    static constexpr double kBiasVoltage = 4.5;
    static constexpr double kCapacitance = 9.999999999999999e-6; // C
    static constexpr double kEmitterResistance = 10000.0;        // Re
    static constexpr double kSeriesResistance = 100.0;           // Rs
    static constexpr double kLoadResistance = 10000.0;           // RL
    static constexpr int kMaxIterations = 100;

    explicit TS999OutputBuffer(double sampleRate);

    // Not the audio thread: builds the junction table for the rate.
    void setSampleRate(double rate);
    // The quiescent point: emitter at 3.86075 V, no output, no current.
    void reset()
    {
        state = State{};
        updateHistory();
    }
    // One sample for the tone and level output s; returns the voltage across
    // the load.
    double processSample(double s)
    {
        const double b = s + kBiasVoltage;
        // In the base-emitter voltage z = b - u the junction law is
        // scale (exp(k z) - 1) + emitterConductance z = q.
        const double q = emitterConductance * b - gsgl * history;
        double z = 0.0;
        if (!junction.lookup(q, z)) [[unlikely]]
            z = b - solveByNewton(b);
        const double u = b - z;
        const double y = (gc * u - history) * outputGain;
        const double next = historyFromEmitter * u + historyDecay * history;

        const double w = u - y * seriesDrop;
        if (!std::isfinite(y + w + next)) [[unlikely]]
            return returnToQuiescentPoint();
        state.capacitorNode = w;
        state.output = y;
        state.capacitorCurrent = next - gc * (w - y);
        history = next;
        emitter = u;
        return y;
    }

    const State& getState() const { return state; }
    // Emitter voltage of the last sample.
    double getEmitterVoltage() const { return emitter; }
    // Samples whose emitter solve did not give a number (the emitter kept its
    // last value) or whose state was not finite (the buffer went back to the
    // quiescent point).
    int64_t getNewtonFailures() const { return newtonFailures; }

private:
    static constexpr double ge = 1.0 / kEmitterResistance;
    static constexpr double gs = 1.0 / kSeriesResistance;
    static constexpr double gl = 1.0 / kLoadResistance;
    static constexpr double gsgl = gs * gl;
    static constexpr double seriesDrop = gl / gs;

    // The emitter voltage for base b where the table has no answer; an
    // iterate that is not a number keeps the last emitter voltage (counted).
    double solveByNewton(double b);
    // A state that is not a number would stay so: back to the quiescent point
    // instead (counted); returns the output there, 0.
    double returnToQuiescentPoint();
    void updateHistory() { history = gc * (state.capacitorNode - state.output) + state.capacitorCurrent; }

    double sampleRate = 0.0;
    double gc = 0.0;                 // 2 fs C
    double nodeConductance = 0.0;    // K = Gs Gl + Gc Gl + Gc Gs
    double emitterConductance = 0.0; // Ge K + Gc Gs Gl
    double outputGain = 0.0;         // Gs / K
    double historyFromEmitter = 0.0; // 2 Gc Gs Gl / K
    double historyDecay = 0.0;       // (Gc Gs + Gc Gl - Gs Gl) / K
    State state;
    double history = 0.0;
    double emitter = 3.86075;
    int64_t newtonFailures = 0;
    TS999InverseTable junction;
};

} // namespace PyrixLib
