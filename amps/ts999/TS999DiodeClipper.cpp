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
    core.inverseGroundLegResistance = 1.0 / r2;
    updateNetwork();
    noteTables();
}

void TS999DiodeClipper::updateNetwork()
{
    const double stepRate = stepRateFor(sampleRate);
    core.groundLegConductance = 2.0 * groundLegCapacitance * stepRate;
    core.feedbackConductance = feedbackConductanceFor(feedbackCapacitance, stepRate);
    core.inverseGroundLegNodeConductance = 1.0 / (core.groundLegConductance + core.inverseGroundLegResistance);
}

void TS999DiodeClipper::noteTables()
{
    // The shared tables are those of the pedal's diodes and capacitor.
    tablesCurrent =
        diodes == &kShockleyAntiparallelDiodes && feedbackCapacitance == TS999::kFeedbackCapacitance &&
        tables->getClipper(asymmetric).cellsFor(core.feedbackConductance + inverseFeedbackResistance, core.table);
}

double TS999DiodeClipper::processByNewton(double x)
{
    Core& k = core;
    const double groundLegNode =
        (k.groundLegConductance * k.groundLegVoltage + x * k.inverseGroundLegResistance + k.groundLegCapacitorCurrent) *
        k.inverseGroundLegNodeConductance;
    const double c = k.history + (x - groundLegNode) * k.inverseGroundLegResistance;
    double d = k.diodeVoltage;
    if (!tablesCurrent || !k.table.lookup(c, d))
        d = solveByNewton(c, d);
    const double v = x + d;
    if (!std::isfinite(v))
        return clearAfterNonFinite();
    k.history = 2.0 * k.feedbackConductance * d - k.history;
    k.diodeVoltage = d;
    k.groundLegCapacitorCurrent =
        k.groundLegConductance * (groundLegNode - k.groundLegVoltage) - k.groundLegCapacitorCurrent;
    k.groundLegVoltage = groundLegNode;
    return v;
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
    core.groundLegVoltage = 0.0;
    core.diodeVoltage = 0.0;
    core.history = 0.0;
    core.groundLegCapacitorCurrent = 0.0;
    core.oversampler.reset();
}

void TS999DiodeClipper::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the tables are those of the rate
    // The capacitor's current stays; its companion conductance follows the rate.
    const double current = core.history - core.feedbackConductance * core.diodeVoltage;
    sampleRate = rate;
    tables = TS999Tables::forRate(rate);
    updateNetwork();
    core.history = core.feedbackConductance * core.diodeVoltage + current;
    noteTables();
}

void TS999DiodeClipper::setDiodeMode(int mode)
{
    if (mode == 0)
        asymmetric = false;
    else if (mode == 1)
        asymmetric = true;
    noteTables();
}

void TS999DiodeClipper::setFeedbackResistance(double r1)
{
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
