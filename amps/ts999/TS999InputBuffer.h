#pragma once

#include <cmath>
#include <cstdint>

#include "amps/ts999/TS999InverseTable.h"

namespace PyrixLib
{

// The pedal's emitter-follower input buffer. The input x drives the base
// through Ca (node t) and Ra; Rb biases the base to Vref; the emitter u has Re
// to ground and drives the output y through Cc, with Ro from y to Vref. The
// base current is neglected, so the base node is solved linearly first and
// the emitter from the transistor's junction law, by a table of its inverse
// built for the rate (Newton-Raphson where the table does not reach); both
// capacitors are trapezoidal companion models.
//
// The emitter side carries one history value, h = Gc (u - y) - ic, updated
// straight from the junction's solution, so the per-sample dependency chain
// is the table lookup and two multiply-adds.
class TS999InputBuffer
{
public:
    struct State
    {
        double previousInput = 0.0;          // x'
        double seriesNode = 4.5;             // t', between Ca and Ra
        double emitter = 3.86075;            // u'
        double output = 4.5;                 // y'
        double inputCapacitorCurrent = 0.0;  // ia'
        double outputCapacitorCurrent = 0.0; // ic'
    };

    static constexpr double kSaturationCurrent = 6.7e-15;        // Is, A
    static constexpr double kInverseThermalVoltage = 38.7596899; // k, 1/V
    static constexpr double kBiasVoltage = 4.5;                  // Vref
    static constexpr double kInputCapacitance = 27e-9;           // Ca
    static constexpr double kSeriesResistance = 1000.0;          // Ra
    static constexpr double kBiasResistance = 510000.0;          // Rb
    static constexpr double kEmitterResistance = 10000.0;        // Re
    static constexpr double kOutputCapacitance = 1e-6;           // Cc
    static constexpr double kOutputResistance = 10000.0;         // Ro, to Vref
    static constexpr int kMaxIterations = 100;

    explicit TS999InputBuffer(double sampleRate);

    // Not the audio thread: builds the junction table for the rate.
    void setSampleRate(double rate);
    // The quiescent point: emitter at 3.86075 V, base, series node and output
    // at the bias, no capacitor current.
    void reset()
    {
        state = State{};
        updateHistory();
    }
    // One sample; returns the output voltage (around the 4.5 V bias).
    double processSample(double x)
    {
        State& s = state;
        const double r = (gag1 * (x - s.previousInput + s.seriesNode) + g1 * s.inputCapacitorCurrent + baseBias) *
                         inverseBaseDenominator;
        const double t = r * seriesGain - seriesOffset;

        // Emitter: in the base-emitter voltage z = r - u the junction law is
        // junctionScale (exp(k z) - 1) + emitterConductance z = q.
        const double q = emitterConductance * r - (gr * history + outputBias);
        double z = 0.0;
        if (!junction.lookup(q, z)) [[unlikely]]
            z = r - solveByNewton(r);
        const double u = r - z;
        const double y = (gc * u - history + grVref) * inverseOutputConductance;
        const double next = historyFromEmitter * u + historyDecay * history - historyOffset;
        const double ia = ga * ((t - x) - (s.seriesNode - s.previousInput)) - s.inputCapacitorCurrent;
        if (!std::isfinite(t + y + next + ia + x)) [[unlikely]]
            return returnToQuiescentPoint();

        s.inputCapacitorCurrent = ia;
        s.outputCapacitorCurrent = gc * (u - y) - next;
        s.seriesNode = t;
        s.emitter = u;
        s.output = y;
        s.previousInput = x;
        history = next;
        base = r;
        return y;
    }

    const State& getState() const { return state; }
    // Base voltage of the last sample.
    double getBaseVoltage() const { return base; }
    // Samples whose emitter solve did not give a number (the emitter kept its
    // last value) or whose state was not finite (the buffer went back to the
    // quiescent point).
    int64_t getNewtonFailures() const { return newtonFailures; }

private:
    static constexpr double g1 = 1.0 / kSeriesResistance;
    static constexpr double gb = 1.0 / kBiasResistance;
    static constexpr double ge = 1.0 / kEmitterResistance;
    static constexpr double gr = 1.0 / kOutputResistance;
    static constexpr double grVref = gr * kBiasVoltage;
    static constexpr double seriesGain = (gb + g1) / g1, seriesOffset = gb * kBiasVoltage / g1;

    // The emitter voltage for base r where the table has no answer; an
    // iterate that is not a number keeps the last emitter voltage (counted).
    double solveByNewton(double r);
    // A state that is not a number would stay so: back to the quiescent point
    // instead (counted); returns the output there.
    double returnToQuiescentPoint();
    void updateHistory() { history = gc * (state.emitter - state.output) - state.outputCapacitorCurrent; }

    double sampleRate = 0.0;
    double ga = 0.0, gc = 0.0;    // companion conductances 2 fs C
    double gag1 = 0.0;            // Ga g1
    double baseBias = 0.0;        // (Ga + g1) gb Vref
    double baseDenominator = 0.0; // gb g1 + Ga gb + Ga g1
    double inverseBaseDenominator = 0.0;
    double inverseOutputConductance = 0.0; // 1 / (Gc + Gr)
    double emitterConductance = 0.0;       // Ge Gr + Gc Ge + Gc Gr
    double junctionScale = 0.0;            // Is (Gc + Gr)
    double outputBias = 0.0;               // Gc Gr Vref
    double historyFromEmitter = 0.0;       // 2 Gc Gr / (Gc + Gr)
    double historyDecay = 0.0;             // (Gc - Gr) / (Gc + Gr)
    double historyOffset = 0.0;            // 2 Gc Gr Vref / (Gc + Gr)
    State state;
    double history = 0.0;
    double base = kBiasVoltage;
    int64_t newtonFailures = 0;
    TS999InverseTable junction;
};

} // namespace PyrixLib
