#pragma once

#include "amps/ts999/TS999ClipperColumn.h"
#include "amps/ts999/TS999ClipperOversampler.h"
#include "amps/ts999/TS999ClipperTable.h"
#include "amps/ts999/TS999Tables.h"
#include "circuit/devices/AntiparallelDiodesCurrentModel.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace PyrixLib
{

// The pedal's non-inverting op-amp clipper with the antiparallel diode pair
// in its feedback loop (the circuit of DiodeClipperStage: the inverting input
// follows x; R1 parallel C2 and the diodes from the output to it, R2 in
// series with C1 to ground; trapezoidal companion capacitors).
//
// With the companions the node equation is one of the diode voltage
// d = v - x alone: I(d) + (Gf + 1/R1) d = c, where c gathers the capacitor
// histories and the ground-leg current. Its solution is tabulated for the
// step rate over the whole drive range and both diode modes
// (TS999ClipperTable, shared by every pedal at the rate); a drive or diode
// change blends the pedal's own column from it (TS999ClipperColumn, about
// 20 microseconds), and a step costs one look-up in that column. Nothing on the
// audio thread builds a table or allocates; the output is a function of the
// input and the settings alone. Where the column has no answer (far beyond
// any signal, a drive outside 0 to 1, or a diode model or feedback capacitor
// other than the pedal's) the step is solved by a bracketed Newton
// iteration.
//
// The circuit takes kOversampling steps a sample (TS999ClipperOversampler,
// see there): its companions and tables are those of the step rate. With the
// step answered one step late (see Core), the clipper's output is the
// oversampler's delay and a quarter of a sample late: four samples, one at
// 48 kHz where the product runs the pedal at four times that rate.
class TS999DiodeClipper
{
public:
    static constexpr int kOversampling = TS999ClipperOversampler::kFactor;

    // The rate the circuit's companions and tables are made for, at the
    // clipper's given rate.
    static double stepRateFor(double rate) { return rate * kOversampling; }

    TS999DiodeClipper(const AntiparallelDiodesCurrentModel* diodes, double feedbackResistance,
                      double groundLegResistance, double groundLegCapacitance, double feedbackCapacitance,
                      double sampleRate);

    TS999DiodeClipper(const TS999DiodeClipper&) = delete;
    TS999DiodeClipper& operator=(const TS999DiodeClipper&) = delete;
    TS999DiodeClipper(TS999DiodeClipper&&) = default;

    // The feedback capacitor's companion conductance Gf = 2 C2 fs.
    static double feedbackConductanceFor(double feedbackCapacitance, double rate)
    {
        return 2.0 * feedbackCapacitance * rate;
    }

    // The per-step state and the coefficients it runs with, in one value:
    // the pedal copies it into locals for a block and back at its end (the
    // state and the oversampler apart from the coefficients, so that the
    // few values a step changes stay in registers).
    //
    // Everything is kept scaled by rho = 1 / (Gf + 1/R1), so that the node
    // equation's argument s = rho c is what the column takes and g =
    // 2 Gf rho d what it answers. The feedback history h (Gf d' plus the
    // feedback current) is kept as eta = rho h: the companion's update
    // h' = 2 Gf d - h is eta' = g - eta. The ground leg (R2 in series with
    // C1, trapezoidal) is the first-order high-pass its current u =
    // rho (x - n) / R2 makes of x.
    //
    // A step's argument is s' = eta + u' = g + (u' - eta_before), so the
    // look-up answers the next argument directly when it is given w =
    // u' - eta_before, and nothing else lies between two look-ups. For that
    // a step is solved when the next step's input arrives: each call takes
    // in one step's input and returns the output of the step before it, one
    // step late.
    struct Core
    {
        // What a step changes.
        struct State
        {
            double lastInput, groundLegCurrent; // x and u of the step taken in last
            double pendingArgument;             // its s, solved at the next call
            double olderHistory;                // eta of the step before it
            double diodeVoltage;                // d of the step solved last
        };

        double feedbackConductance; // Gf
        double rho;                 // 1 / (Gf + 1/R1)
        double groundLegGain;       // rho Gg / (1 + R2 Gg), with Gg = 2 C1 fs
        double groundLegFeedback;   // (1 - R2 Gg) / (1 + R2 Gg)
        double historyGain;         // 2 Gf rho: g = historyGain d
        double inverseHistoryGain;
        double zeroSlope;                 // g / s on the line near zero
        TS999ClipperColumn::Cells column; // of the diode mode and drive selected
        State state;
        TS999ClipperOversampler oversampler;

        // One sample of kOversampling steps; step(x) runs one.
        template <typename Step>
        [[gnu::always_inline]] double oversample(double x, Step&& step)
        {
            return oversampler.process(x, step);
        }

        // The ground leg's current at the next input x, scaled.
        [[gnu::always_inline]] double groundLegCurrentAt(const State& k, double x) const
        {
            return groundLegGain * (x - k.lastInput) - groundLegFeedback * k.groundLegCurrent;
        }

        // The pending step solved with g = historyGain d, the next one (input
        // x, ground-leg current u, argument next) taken in; returns the
        // solved step's output.
        [[gnu::always_inline]] double take(State& k, double x, double u, double g, double next) const
        {
            k.olderHistory = g - k.olderHistory;
            k.pendingArgument = next;
            const double d = g * inverseHistoryGain;
            k.diodeVoltage = d;
            const double v = k.lastInput + d;
            k.lastInput = x;
            k.groundLegCurrent = u;
            return v;
        }

        // One step of state k where the column (or the line near zero)
        // answers for the pending argument; false, with nothing changed,
        // where it does not (only the Newton path checks for a solution that
        // is not finite: the column answers for a bounded argument).
        [[gnu::always_inline]] bool step(State& k, double x, double& out) const
        {
            const double u = groundLegCurrentAt(k, x);
            const double w = u - k.olderHistory;
            double g, next;
            if (!column.evaluate(k.pendingArgument, w, g, next)) [[unlikely]]
            {
                if (!(std::fabs(k.pendingArgument) < TS999ClipperColumn::Grid::kSmallest))
                    return false;
                g = k.pendingArgument * zeroSlope;
                next = g + w;
            }
            out = take(k, x, u, g, next);
            return true;
        }
        [[gnu::always_inline]] bool step(double x, double& out) { return step(state, x, out); }

        // Multiplies the scaled state by ratio: for a new rho.
        void rescale(double ratio)
        {
            state.groundLegCurrent *= ratio;
            state.pendingArgument *= ratio;
            state.olderHistory *= ratio;
        }
    };

    // One sample; returns the op-amp output voltage (filtered from the
    // steps, see above). An input that is not finite, or a step whose
    // solution is not, clears the state, plays 0 and is counted.
    [[gnu::always_inline]] double processSample(double x)
    {
        if (!std::isfinite(x)) [[unlikely]]
            return clearAfterNonFinite();
        return core.oversample(x, [this](double xs) { return processStep(xs); });
    }
    // One step of the circuit at the step rate: takes in x and returns the
    // output of the step before it (see Core).
    [[gnu::always_inline]] double processStep(double x)
    {
        double v;
        if (tablesCurrent && core.step(x, v)) [[likely]]
            return v;
        return processByNewton(x);
    }
    // The step of processStep where the table has no answer.
    [[gnu::noinline]] double processByNewton(double x);

    Core& getCore() { return core; }
    const Core& getCore() const { return core; }

    void reset();
    // Not the audio thread: takes the tables for the rate (building them
    // once per process).
    void setSampleRate(double rate);
    // 0 symmetric pair, 1 asymmetric pair; other values keep the selection.
    void setDiodeMode(int mode);
    // Audio thread allowed: no table is built, none allocated.
    void setFeedbackResistance(double r1);
    void setGroundLegCapacitance(double c1);

    // Whether the samples are taken from the table (the drive within its
    // range and the pedal's own diodes and feedback capacitor).
    bool hasCurrentTables() const { return tablesCurrent; }

    // The step taken in last, solved now with the network and tables as
    // they are, so that a change of drive, diode pair or rate applies from
    // the next step on (as it would if each step were solved when taken
    // in). The next call completes it through processByNewton: the pending
    // argument is then not a number, which no look-up answers.
    void settlePendingStep();

    // Samples whose solution was not finite (the state was cleared) and
    // Newton steps rejected for not being finite.
    int64_t getNewtonFailures() const { return newtonFailures; }

    bool isAsymmetric() const { return asymmetric; }
    double getFeedbackResistance() const { return feedbackResistance; }

    static constexpr int kMaxIterations = 100;

private:
    double clearAfterNonFinite();
    // The pending step's diode voltage, from the drive-wide table or by
    // Newton (the slow path's solve, not the column's).
    double solvePendingStep();
    double solveByNewton(double c, double guess);
    void noteTables();
    void updateNetwork();

    const AntiparallelDiodesCurrentModel* diodes;
    bool asymmetric = false;
    double feedbackResistance, inverseFeedbackResistance;
    double groundLegResistance;
    double groundLegCapacitance, feedbackCapacitance;
    double sampleRate;
    Core core{};

    std::shared_ptr<const TS999Tables> tables;
    TS999ClipperTable::Cells table; // of the diode mode and drive selected
    TS999ClipperColumn column;
    bool tablesCurrent = false;
    // A step settled by settlePendingStep: its diode voltage and the
    // feedback history after it, unscaled.
    bool pendingSettled = false;
    double settledDiodeVoltage = 0.0, settledHistory = 0.0;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
