#pragma once

#include "amps/ts999/TS999InverseTable.h"
#include "amps/ts999/TS999TableWorker.h"
#include "circuit/devices/AntiparallelDiodesCurrentModel.h"

#include <atomic>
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
// histories and the ground-leg current. Its increasing left side is
// tabulated for both diode modes (TS999InverseTable), so a sample costs one
// table lookup. The tables depend on R1 and the rate: a drive change asks the
// table worker for new ones and, until they are adopted at a block boundary,
// the samples are solved by a bracketed Newton iteration started from the old
// table's answer. Nothing on the audio thread builds a table or allocates.
//
// The new tables take over kAdoptionDelaySeconds after the last drive change,
// counted in samples (or at the first sample after that at which they are
// ready, should the worker be later), so that the output does not depend on
// how the samples were split into blocks nor, rendering offline, on how fast
// they were rendered: a second of audio takes far longer to render than the
// worker takes to build.
class TS999DiodeClipper : private TS999TableWorker::Client
{
public:
    TS999DiodeClipper(const AntiparallelDiodesCurrentModel* diodes, double feedbackResistance,
                      double groundLegResistance, double groundLegCapacitance, double feedbackCapacitance,
                      double sampleRate);
    ~TS999DiodeClipper() override;

    TS999DiodeClipper(const TS999DiodeClipper&) = delete;
    TS999DiodeClipper& operator=(const TS999DiodeClipper&) = delete;

    // The per-sample state and the coefficients it runs with, in one value:
    // the pedal copies it into locals for a block and back at its end.
    struct Core
    {
        double groundLegConductance, inverseGroundLegResistance, inverseGroundLegNodeConductance;
        double feedbackConductance;
        TS999InverseTable::Cells table; // of the diode mode selected
        double groundLegVoltage, diodeVoltage /* d' = v' - x' */, history /* Gf d' + the feedback current */;
        double groundLegCapacitorCurrent;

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

    // One sample; returns the op-amp output voltage. A sample whose solution
    // is not finite clears the state, returns 0 and is counted.
    [[gnu::always_inline]] double processSample(double x)
    {
        double v;
        if (tablesCurrent && core.step(x, v)) [[likely]]
            return v;
        return processByNewton(x);
    }
    // The sample of processSample where the table has no answer or is not
    // yet the one for the current settings.
    [[gnu::noinline]] double processByNewton(double x);

    Core& getCore() { return core; }
    const Core& getCore() const { return core; }

    void reset();
    // Not the audio thread: builds the tables for the rate at once.
    void setSampleRate(double rate);
    // 0 symmetric pair, 1 asymmetric pair; other values keep the selection.
    void setDiodeMode(int mode);
    // Audio thread allowed: asks for new tables if R1 changed.
    void setFeedbackResistance(double r1);
    void setGroundLegCapacitance(double c1);

    // Audio thread, at a block boundary: hands back tables built for an
    // outdated drive and asks again for ones that are still missing; adopts
    // finished ones if their delay has passed.
    void adoptTables();
    // Not the audio thread (and not while processing): brings the tables up
    // to the current settings at once, for offline rendering and tests.
    void completeTables();
    // Whether the samples are taken from tables of the current settings.
    bool hasCurrentTables() const { return tablesCurrent; }
    // Whether the worker has finished tables that wait for adoption.
    bool hasFinishedTables() const { return spareState.load(std::memory_order_acquire) == spareReady; }

    static constexpr double kAdoptionDelaySeconds = 1.0;

    // Samples whose solution was not finite (the state was cleared) and
    // Newton steps rejected for not being finite.
    int64_t getNewtonFailures() const { return newtonFailures; }

    bool isAsymmetric() const { return asymmetric; }
    double getFeedbackResistance() const { return feedbackResistance; }

    static constexpr int kMaxIterations = 100;

private:
    struct Tables
    {
        double feedbackResistance = 0.0;
        double sampleRate = 0.0;
        TS999InverseTable symmetric, asymmetric;
    };

    enum SpareState : int
    {
        spareIdle,      // the audio side owns the spare tables
        spareRequested, // the worker owns them and builds for their key
        spareReady      // built, handed back to the audio side
    };

    void serviceTables() override;
    double clearAfterNonFinite();
    void build(Tables& tables, double r1, double rate) const;
    void requestTables();
    double solveByNewton(double c, double guess);
    double solveWhileTablesAreMissing(double c, double guess);
    bool tryAdoption();
    void noteTables()
    {
        core.table = (asymmetric ? active->asymmetric : active->symmetric).getCells();
        tablesCurrent = active->feedbackResistance == feedbackResistance && active->sampleRate == sampleRate;
    }
    void updateNetwork();

    const AntiparallelDiodesCurrentModel* diodes;
    bool asymmetric = false;
    double feedbackResistance, inverseFeedbackResistance;
    double groundLegResistance;
    double groundLegCapacitance, feedbackCapacitance;
    double sampleRate;
    Core core{};

    std::unique_ptr<Tables> first, second;
    Tables* active;
    Tables* spare;
    std::atomic<int> spareState{spareIdle};
    bool tablesCurrent = true;
    long long samplesUntilAdoption = 0;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
