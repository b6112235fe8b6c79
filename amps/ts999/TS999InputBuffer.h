#pragma once

#include <cmath>
#include <cstdint>

#include "amps/ts999/TS999InverseTable.h"
#include "amps/ts999/TS999JunctionLaw.h"
#include "amps/ts999/TS999Tables.h"

#include <memory>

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

    // Not the audio thread: takes the junction table for the rate (building
    // it once per process).
    void setSampleRate(double rate);
    // The emitter's junction law at a rate, in the base-emitter voltage.
    static TS999JunctionLaw junctionLawFor(double rate);
    // The rest point for silence in, as the sample step computes it: no
    // capacitor current, the base and series node at the bias, and the
    // emitter and output where the next silent sample leaves them (the
    // junction's root, near 3.86075 V), so silence in gives silence out.
    void reset();
    // The per-sample state and the coefficients it runs with, in one value:
    // the pedal copies it into locals for a block (nothing it writes can
    // alias them) and back at the block's end.
    struct Core
    {
        double gag1, baseBias, inverseBaseDenominator, emitterConductance, outputBias, gc, inverseOutputConductance;
        double historyFromEmitter, historyDecay, historyOffset, ga;
        TS999InverseTable::Cells junction;
        double previousInput, seriesNode, inputCapacitorCurrent, history;
        double emitter, output, base; // of the last sample

        // One sample where the junction's table answers; false, with nothing
        // changed, where it does not. A state that is finite stays so here
        // (the table answers only for a bounded argument), so only the
        // Newton path checks.
        [[gnu::always_inline]] bool step(double x, double& out)
        {
            const double r = (gag1 * (x - previousInput + seriesNode) + g1 * inputCapacitorCurrent + baseBias) *
                             inverseBaseDenominator;
            const double t = r * seriesGain - seriesOffset;
            // Emitter: in the base-emitter voltage z = r - u the junction law
            // is junctionScale (exp(k z) - 1) + emitterConductance z = q.
            const double q = emitterConductance * r - (gr * history + outputBias);
            double z;
            if (!junction.lookupInRange(q, z)) [[unlikely]]
                return false;
            const double u = r - z;
            const double y = (gc * u - history + grVref) * inverseOutputConductance;
            const double next = historyFromEmitter * u + historyDecay * history - historyOffset;
            const double ia = ga * ((t - x) - (seriesNode - previousInput)) - inputCapacitorCurrent;
            inputCapacitorCurrent = ia;
            seriesNode = t;
            emitter = u;
            output = y;
            previousInput = x;
            history = next;
            base = r;
            out = y;
            return true;
        }
    };

    // One sample; returns the output voltage (around the 4.5 V bias).
    double processSample(double x)
    {
        double y;
        if (core.step(x, y)) [[likely]]
            return y;
        return processByNewton(x);
    }
    // The sample of processSample where the table has no answer.
    [[gnu::noinline]] double processByNewton(double x);

    Core& getCore() { return core; }
    const Core& getCore() const { return core; }

    State getState() const
    {
        return State{core.previousInput,
                     core.seriesNode,
                     core.emitter,
                     core.output,
                     core.inputCapacitorCurrent,
                     core.gc * (core.emitter - core.output) - core.history};
    }

    // Base voltage of the last sample.
    double getBaseVoltage() const { return core.base; }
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

    // The emitter voltage for base r and history h: the junction's table,
    // else Newton-Raphson.
    double emitterFor(double r, double h);
    // The emitter voltage for base r where the table has no answer; an
    // iterate that is not a number keeps the last emitter voltage (counted).
    double solveByNewton(double r, double h);
    // A state that is not a number would stay so: back to the quiescent point
    // instead (counted); returns the output there.
    double returnToQuiescentPoint();
    void setState(const State& s)
    {
        core.previousInput = s.previousInput;
        core.seriesNode = s.seriesNode;
        core.emitter = s.emitter;
        core.output = s.output;
        core.inputCapacitorCurrent = s.inputCapacitorCurrent;
        core.history = core.gc * (s.emitter - s.output) - s.outputCapacitorCurrent;
    }

    double sampleRate = 0.0;
    double baseDenominator = 0.0; // gb g1 + Ga gb + Ga g1
    double junctionScale = 0.0;   // Is (Gc + Gr)
    Core core{};
    int64_t newtonFailures = 0;
    std::shared_ptr<const TS999Tables> tables;
};

} // namespace PyrixLib
