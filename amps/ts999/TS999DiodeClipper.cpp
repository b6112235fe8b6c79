/*
 * Runs the clipper's slow path and its changes of settings, while the fast path is the inline
 * column look-up in Core. A step is solved one call late, so the state normally holds an argument
 * still waiting for its answer. A change that alters the diode equation therefore first settles
 * that step under the old settings, then updates the network where needed, and the column last.
 * The settled result is held unscaled until processByNewton takes in the next input.
 */
#include "amps/ts999/TS999DiodeClipper.h"

#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999ClipperLaw.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <cmath>
#include <limits>

namespace PyrixLib
{

TS999DiodeClipper::TS999DiodeClipper(const AntiparallelDiodesCurrentModel* pair, double r1, double r2, double c1,
                                     double c2, double rate)
    : diodes(pair), feedbackResistance(r1), inverseFeedbackResistance(1.0 / r1), groundLegResistance(r2),
      groundLegCapacitance(c1), feedbackCapacitance(c2), sampleRate(rate), tables(TS999Tables::forRate(rate))
{
    // The value-initialised core has rho 0, and updateNetwork divides by the previous rho, so it
    // needs a start other than zero.
    core.rho = 1.0;
    updateNetwork();
    reset();
    noteTables();
}

void TS999DiodeClipper::updateNetwork()
{
    // The state is kept scaled by rho, which follows the network.
    const double previousRho = core.rho;
    const double stepRate = stepRateFor(sampleRate);
    const double gg = 2.0 * groundLegCapacitance * stepRate;
    core.feedbackConductance = feedbackConductanceFor(feedbackCapacitance, stepRate);
    core.rho = 1.0 / (core.feedbackConductance + inverseFeedbackResistance);
    core.groundLegGain = core.rho * gg / (1.0 + groundLegResistance * gg);
    core.groundLegFeedback = (1.0 - groundLegResistance * gg) / (1.0 + groundLegResistance * gg);
    core.historyGain = 2.0 * core.feedbackConductance * core.rho;
    core.inverseHistoryGain = 1.0 / core.historyGain;
    // With rho going from 2 to 3 the scaled values grow by 1.5, which leaves the unscaled history
    // and current as they were.
    if (core.rho != previousRho)
        core.rescale(core.rho / previousRho);
}

void TS999DiodeClipper::noteTables()
{
    // The shared tables are those of the pedal's diodes and capacitor.
    const bool current =
        diodes == &kShockleyAntiparallelDiodes && feedbackCapacitance == TS999::kFeedbackCapacitance &&
        tables->getClipper(asymmetric).cellsFor(core.feedbackConductance + inverseFeedbackResistance, table);
    tablesCurrent = current;
    if (!current)
        return;
    column.fill(table, core.historyGain);
    core.column = column.getCells();
    // On the line near zero d = c zeroSlope with c = s / rho.
    core.zeroSlope = core.historyGain * table.zeroSlope / core.rho;
}

double TS999DiodeClipper::processByNewton(double x)
{
    Core::State& k = core.state;
    const double u = core.groundLegCurrentAt(k, x);
    if (pendingSettled)
    {
        // The step settled before a change: its outcome is known, and the
        // next argument is built from it with the network as it is now.
        pendingSettled = false;
        const double eta = core.rho * settledHistory;
        k.olderHistory = eta;
        k.pendingArgument = eta + u;
        k.diodeVoltage = settledDiodeVoltage;
        const double v = k.lastInput + settledDiodeVoltage;
        k.lastInput = x;
        k.groundLegCurrent = u;
        return v;
    }
    const double d = solvePendingStep();
    if (!std::isfinite(k.lastInput + d))
        return clearAfterNonFinite();
    const double g = core.historyGain * d;
    // The next argument is formed from olderHistory before take overwrites it.
    return core.take(k, x, u, g, g + (u - k.olderHistory));
}

void TS999DiodeClipper::settlePendingStep()
{
    // A second change before the next step must not solve again, because the pending argument is
    // no longer a number by then.
    if (pendingSettled)
        return;
    const double d = solvePendingStep();
    if (!std::isfinite(core.state.lastInput + d))
    {
        clearAfterNonFinite();
        return;
    }
    pendingSettled = true;
    settledDiodeVoltage = d;
    // h' = 2 Gf d - h.
    settledHistory = 2.0 * core.feedbackConductance * d - core.state.olderHistory / core.rho;
    core.state.pendingArgument = std::numeric_limits<double>::quiet_NaN();
}

double TS999DiodeClipper::solvePendingStep()
{
    const double c = core.state.pendingArgument / core.rho;
    double d = core.state.diodeVoltage;
    // A failed look-up leaves d at the last solved voltage, which then serves as Newton's starting
    // guess.
    if (!tablesCurrent || !table.lookup(c, d))
        d = solveByNewton(c, d);
    return d;
}

double TS999DiodeClipper::solveByNewton(double c, double guess)
{
    const TS999ClipperLaw law{diodes, asymmetric, core.feedbackConductance + inverseFeedbackResistance};
    const auto [lo, hi] = law.bracket(c);
    return TS999InverseTable::solve(law, c, lo, hi, guess, 1e-12, &newtonFailures);
}

double TS999DiodeClipper::clearAfterNonFinite()
{
    ++newtonFailures;
    reset();
    return 0.0;
}

void TS999DiodeClipper::reset()
{
    core.state.lastInput = 0.0;
    core.state.groundLegCurrent = 0.0;
    core.state.pendingArgument = 0.0;
    core.state.olderHistory = 0.0;
    core.state.diodeVoltage = 0.0;
    core.oversampler.reset();
    pendingSettled = false;
}

void TS999DiodeClipper::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the tables are those of the rate
    settlePendingStep();
    // The feedback capacitor's current stays; its companion conductance
    // follows the rate.
    if (pendingSettled)
    {
        // The history is h = Gf d + i, so i is taken out with the old Gf and put back with the new
        // one. With h = 1.5, d = 0.5 and Gf going from 2 to 4, i is 0.5 and h becomes 2.5.
        const double current = settledHistory - core.feedbackConductance * settledDiodeVoltage;
        sampleRate = rate;
        updateNetwork();
        settledHistory = core.feedbackConductance * settledDiodeVoltage + current;
    }
    else
    {
        // Settling met a solution that was not finite and cleared the state, so there is no
        // history to convert.
        sampleRate = rate;
        updateNetwork();
    }
    tables = TS999Tables::forRate(rate);
    noteTables();
}

void TS999DiodeClipper::setDiodeMode(int mode)
{
    const bool wanted = mode == 0 ? false : mode == 1 ? true : asymmetric;
    if (wanted == asymmetric)
        return;
    settlePendingStep();
    asymmetric = wanted;
    noteTables();
}

void TS999DiodeClipper::setFeedbackResistance(double r1)
{
    if (r1 == feedbackResistance)
        return;
    // The pending argument belongs to the old resistance, so its step is solved before the network
    // changes. Gf does not depend on r1, so the settled history needs no conversion here.
    settlePendingStep();
    feedbackResistance = r1;
    inverseFeedbackResistance = 1.0 / r1;
    updateNetwork();
    noteTables();
}

void TS999DiodeClipper::setGroundLegCapacitance(double c1)
{
    // Only the ground-leg coefficients depend on c1. Since rho and the column stay valid, no step
    // is settled and noteTables is not called.
    groundLegCapacitance = c1;
    updateNetwork();
}

} // namespace PyrixLib
