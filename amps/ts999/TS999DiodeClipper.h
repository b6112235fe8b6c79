#pragma once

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
// rate over the whole drive range and both diode modes (TS999ClipperTable,
// shared by every pedal at the rate), so a step costs one table look-up
// whatever the drive and however it moves: a drive change only picks the
// table's place for the new R1. Nothing on the audio thread builds a table
// or allocates; the output is a function of the input and the settings
// alone. Where the table has no answer (far beyond any signal, a drive
// outside 0 to 1, or a diode model or feedback capacitor other than the
// pedal's) the sample is solved by a bracketed Newton iteration.
//
// The circuit takes TS999ClipperOversampler::kFactor steps a sample (see
// there): its companions and tables are those of the step rate.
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

    // The per-sample state and the coefficients it runs with, in one value:
    // the pedal copies it into locals for a block and back at its end.
    struct Core
    {
        double groundLegConductance, inverseGroundLegResistance, inverseGroundLegNodeConductance;
        double feedbackConductance;
        TS999ClipperTable::Cells table; // of the diode mode and drive selected
        double groundLegVoltage, diodeVoltage /* d' = v' - x' */, history /* Gf d' + the feedback current */;
        double groundLegCapacitorCurrent;
        TS999ClipperOversampler oversampler;

        // One sample of kOversampling steps; step(x) runs one.
        template <typename Step>
        [[gnu::always_inline]] double oversample(double x, Step&& step)
        {
            return oversampler.process(x, step);
        }

        // One sample where the table answers; false, with nothing changed,
        // where it does not (only the Newton path checks for a solution that
        // is not finite: the table answers for a bounded argument).
        [[gnu::always_inline]] bool step(double x, double& out)
        {
            const double groundLegNode =
                (groundLegConductance * groundLegVoltage + x * inverseGroundLegResistance + groundLegCapacitorCurrent) *
                inverseGroundLegNodeConductance;
            // The node equation I(d) + (Gf + 1/R1) d = c, with c the feedback
            // history plus the ground-leg current.
            const double c = history + (x - groundLegNode) * inverseGroundLegResistance;
            double d;
            if (!table.lookupInRange(c, d)) [[unlikely]]
                return false;
            // The feedback capacitor's companion: h' = 2 Gf d - h.
            history = 2.0 * feedbackConductance * d - history;
            diodeVoltage = d;
            groundLegCapacitorCurrent =
                groundLegConductance * (groundLegNode - groundLegVoltage) - groundLegCapacitorCurrent;
            groundLegVoltage = groundLegNode;
            out = x + d;
            return true;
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
    // One step of the circuit at the step rate.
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

    // Samples whose solution was not finite (the state was cleared) and
    // Newton steps rejected for not being finite.
    int64_t getNewtonFailures() const { return newtonFailures; }

    bool isAsymmetric() const { return asymmetric; }
    double getFeedbackResistance() const { return feedbackResistance; }

    static constexpr int kMaxIterations = 100;

private:
    double clearAfterNonFinite();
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
    bool tablesCurrent = false;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
