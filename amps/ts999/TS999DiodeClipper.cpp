#include "amps/ts999/TS999DiodeClipper.h"

#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999ClipperLaw.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

TS999DiodeClipper::TS999DiodeClipper(const AntiparallelDiodesCurrentModel* pair, double r1, double r2, double c1,
                                     double c2, double rate)
    : diodes(pair), feedbackResistance(r1), inverseFeedbackResistance(1.0 / r1), groundLegResistance(r2),
      groundLegCapacitance(c1), feedbackCapacitance(c2), sampleRate(rate), tables(TS999Tables::forRate(rate))
{
    core.rho = 1.0;
    updateNetwork();
    reset();
    noteTables();
}

void TS999DiodeClipper::updateNetwork()
{
    // The state is kept scaled by rho, which follows the network: it is
    // carried over unscaled.
    const double history = core.getHistory(), current = core.getGroundLegCurrent();
    const double stepRate = stepRateFor(sampleRate);
    const double gg = 2.0 * groundLegCapacitance * stepRate;
    core.feedbackConductance = feedbackConductanceFor(feedbackCapacitance, stepRate);
    core.rho = 1.0 / (core.feedbackConductance + inverseFeedbackResistance);
    core.groundLegGain = core.rho * gg / (1.0 + groundLegResistance * gg);
    core.groundLegFeedback = (1.0 - groundLegResistance * gg) / (1.0 + groundLegResistance * gg);
    core.historyGain = 2.0 * core.feedbackConductance * core.rho;
    core.inverseHistoryGain = 1.0 / core.historyGain;
    core.setHistory(history);
    core.setGroundLegCurrent(current);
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
    Core& k = core;
    const double u = k.groundLegCurrentAt(x);
    const double c = (k.lastValue + (u - k.olderHistory)) / k.rho;
    double d = k.diodeVoltage;
    if (!tablesCurrent || !table.lookup(c, d))
        d = solveByNewton(c, d);
    if (!std::isfinite(x + d))
        return clearAfterNonFinite();
    return k.take(x, u, k.historyGain * d);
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
    core.lastInput = 0.0;
    core.groundLegCurrent = 0.0;
    core.diodeVoltage = 0.0;
    core.lastValue = 0.0;
    core.olderHistory = 0.0;
    core.oversampler.reset();
}

void TS999DiodeClipper::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the tables are those of the rate
    // The capacitor's current stays; its companion conductance follows the rate.
    const double current = core.getHistory() - core.feedbackConductance * core.diodeVoltage;
    sampleRate = rate;
    tables = TS999Tables::forRate(rate);
    updateNetwork();
    core.setHistory(core.feedbackConductance * core.diodeVoltage + current);
    noteTables();
}

void TS999DiodeClipper::setDiodeMode(int mode)
{
    const bool wasAsymmetric = asymmetric;
    if (mode == 0)
        asymmetric = false;
    else if (mode == 1)
        asymmetric = true;
    if (asymmetric != wasAsymmetric)
        noteTables();
}

void TS999DiodeClipper::setFeedbackResistance(double r1)
{
    if (r1 == feedbackResistance)
        return;
    feedbackResistance = r1;
    inverseFeedbackResistance = 1.0 / r1;
    updateNetwork();
    noteTables();
}

void TS999DiodeClipper::setGroundLegCapacitance(double c1)
{
    groundLegCapacitance = c1;
    updateNetwork();
}

} // namespace PyrixLib
