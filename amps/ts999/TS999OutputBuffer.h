#pragma once

#include <cmath>
#include <cstdint>

#include "amps/ts999/TS999InverseTable.h"
#include "amps/ts999/TS999JunctionLaw.h"
#include "amps/ts999/TS999Tables.h"

#include <memory>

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

    // Not the audio thread: takes the junction table for the rate (building
    // it once per process).
    void setSampleRate(double rate);
    // The emitter's junction law at a rate, in the base-emitter voltage.
    static TS999JunctionLaw junctionLawFor(double rate);
    // The rest point for a silent base (the bias alone), as the sample step
    // computes it: no capacitor current and the emitter where the next silent
    // sample leaves it (the junction's root, near 3.86075 V), no output.
    void reset();
    // The per-sample state and the coefficients it runs with, in one value:
    // the pedal copies it into locals for a block and back at its end.
    struct Core
    {
        double emitterConductance, gc, outputGain, historyFromEmitter, historyDecay;
        TS999InverseTable::Cells junction;
        double history, capacitorNode, output, emitter; // the last three of the last sample

        // One sample where the junction's table answers; false, with nothing
        // changed, where it does not (only the Newton path checks for a
        // state that is not finite: the table answers for a bounded argument).
        [[gnu::always_inline]] bool step(double s, double& out)
        {
            const double b = s + kBiasVoltage;
            // In the base-emitter voltage z = b - u the junction law is
            // scale (exp(k z) - 1) + emitterConductance z = q.
            const double q = emitterConductance * b - gsgl * history;
            double z;
            if (!junction.lookupInRange(q, z)) [[unlikely]]
                return false;
            const double u = b - z;
            const double y = (gc * u - history) * outputGain;
            const double next = historyFromEmitter * u + historyDecay * history;
            capacitorNode = u - y * seriesDrop;
            output = y;
            history = next;
            emitter = u;
            out = y;
            return true;
        }
    };

    // One sample for the tone and level output s; returns the voltage across
    // the load.
    double processSample(double s)
    {
        double y;
        if (core.step(s, y)) [[likely]]
            return y;
        return processByNewton(s);
    }
    // The sample of processSample where the table has no answer.
    [[gnu::noinline]] double processByNewton(double s);

    Core& getCore() { return core; }
    const Core& getCore() const { return core; }

    State getState() const
    {
        return State{core.capacitorNode, core.output, core.history - core.gc * (core.capacitorNode - core.output)};
    }

    // Emitter voltage of the last sample.
    double getEmitterVoltage() const { return core.emitter; }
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

    // The emitter voltage for base b and history h: the junction's table,
    // else Newton-Raphson.
    double emitterFor(double b, double h);
    // The emitter voltage for base b where the table has no answer; an
    // iterate that is not a number keeps the last emitter voltage (counted).
    double solveByNewton(double b, double h);
    // A state that is not a number would stay so: back to the quiescent point
    // instead (counted); returns the output there, 0.
    double returnToQuiescentPoint();
    void setState(const State& s)
    {
        core.capacitorNode = s.capacitorNode;
        core.output = s.output;
        core.history = core.gc * (s.capacitorNode - s.output) + s.capacitorCurrent;
    }

    double sampleRate = 0.0;
    double nodeConductance = 0.0; // K = Gs Gl + Gc Gl + Gc Gs
    Core core{};
    int64_t newtonFailures = 0;
    std::shared_ptr<const TS999Tables> tables;
};

} // namespace PyrixLib
