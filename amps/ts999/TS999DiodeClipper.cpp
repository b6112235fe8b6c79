#include "amps/ts999/TS999DiodeClipper.h"

#include <cmath>
#include <utility>

namespace PyrixLib
{

namespace
{
// I(d) + a d and its slope for the pair selected.
struct ClipperLaw
{
    const AntiparallelDiodesCurrentModel* diodes;
    bool asymmetric;
    double conductance; // a = Gf + 1/R1

    std::pair<double, double> operator()(double d) const
    {
        double current = 0.0, byVa = 0.0, byVb = 0.0;
        if (asymmetric)
            diodes->evaluateAsymmetric(0.0, d, &current, &byVa, &byVb);
        else
            diodes->evaluateSymmetric(0.0, d, &current, &byVa, &byVb);
        return {current + conductance * d, byVb + conductance};
    }

    // The diode current has the sign of d, so a d lies between 0 and c.
    std::pair<double, double> bracket(double c) const
    {
        const double bound = c / conductance;
        return bound < 0.0 ? std::pair{bound, 0.0} : std::pair{0.0, bound};
    }
};
} // namespace

TS999DiodeClipper::TS999DiodeClipper(const AntiparallelDiodesCurrentModel* pair, double r1, double r2, double c1,
                                     double c2, double rate)
    : diodes(pair), feedbackResistance(r1), inverseFeedbackResistance(1.0 / r1), groundLegResistance(r2),
      groundLegCapacitance(c1), feedbackCapacitance(c2), sampleRate(rate), first(std::make_unique<Tables>()),
      second(std::make_unique<Tables>()), active(first.get()), spare(second.get())
{
    core.inverseGroundLegResistance = 1.0 / r2;
    updateNetwork();
    build(*active, feedbackResistance, sampleRate);
    noteTables();
    TS999TableWorker::getInstance().add(this);
}

TS999DiodeClipper::~TS999DiodeClipper()
{
    TS999TableWorker::getInstance().remove(this);
}

void TS999DiodeClipper::updateNetwork()
{
    core.groundLegConductance = 2.0 * groundLegCapacitance * sampleRate;
    core.feedbackConductance = 2.0 * feedbackCapacitance * sampleRate;
    core.inverseGroundLegNodeConductance = 1.0 / (core.groundLegConductance + core.inverseGroundLegResistance);
}

void TS999DiodeClipper::build(Tables& tables, double r1, double rate) const
{
    const double conductance = 2.0 * feedbackCapacitance * rate + 1.0 / r1;
    const ClipperLaw symmetric{diodes, false, conductance};
    const ClipperLaw asymmetricLaw{diodes, true, conductance};
    tables.symmetric.build(symmetric, [&](double c) { return symmetric.bracket(c); });
    tables.asymmetric.build(asymmetricLaw, [&](double c) { return asymmetricLaw.bracket(c); });
    tables.feedbackResistance = r1;
    tables.sampleRate = rate;
}

double TS999DiodeClipper::processByNewton(double x)
{
    Core& k = core;
    const double groundLegNode =
        (k.groundLegConductance * k.groundLegVoltage + x * k.inverseGroundLegResistance + k.groundLegCapacitorCurrent) *
        k.inverseGroundLegNodeConductance;
    const double c = k.history + (x - groundLegNode) * k.inverseGroundLegResistance;
    double d = k.diodeVoltage;
    if (!(asymmetric ? active->asymmetric : active->symmetric).lookup(c, d) || !tablesCurrent)
        d = solveWhileTablesAreMissing(c, d);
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
    const ClipperLaw law{diodes, asymmetric, core.feedbackConductance + inverseFeedbackResistance};
    const auto [lo, hi] = law.bracket(c);
    return TS999InverseTable::solve(law, c, lo, hi, guess, 1e-12, &newtonFailures);
}

double TS999DiodeClipper::solveWhileTablesAreMissing(double c, double guess)
{
    // The delay counts the samples solved without the new tables; the first
    // sample after it takes them, if they are ready (adoptTables at a block
    // boundary does the same, so the split into blocks does not matter).
    if (!tablesCurrent)
    {
        if (samplesUntilAdoption > 0)
            --samplesUntilAdoption;
        else if (tryAdoption())
        {
            double d = guess;
            if ((asymmetric ? active->asymmetric : active->symmetric).lookup(c, d))
                return d;
        }
    }
    return solveByNewton(c, guess);
}

bool TS999DiodeClipper::tryAdoption()
{
    if (spareState.load(std::memory_order_acquire) != spareReady)
        return false;
    if (spare->feedbackResistance != feedbackResistance || spare->sampleRate != sampleRate)
        return false; // outdated: handed back at the block boundary
    std::swap(active, spare);
    spareState.store(spareIdle, std::memory_order_release);
    noteTables();
    return true;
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
}

void TS999DiodeClipper::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return; // the tables are built for it
    // The capacitor's current stays; its companion conductance follows the rate.
    const double current = core.history - core.feedbackConductance * core.diodeVoltage;
    sampleRate = rate;
    updateNetwork();
    core.history = core.feedbackConductance * core.diodeVoltage + current;
    build(*active, feedbackResistance, sampleRate);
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
    if (!tablesCurrent)
    {
        samplesUntilAdoption = static_cast<long long>(kAdoptionDelaySeconds * sampleRate);
        requestTables();
    }
}

void TS999DiodeClipper::setGroundLegCapacitance(double c1)
{
    groundLegCapacitance = c1;
    updateNetwork();
}

void TS999DiodeClipper::requestTables()
{
    if (spareState.load(std::memory_order_acquire) != spareIdle)
        return; // the worker is busy with the spare; asked again on adoption
    spare->feedbackResistance = feedbackResistance;
    spare->sampleRate = sampleRate;
    spareState.store(spareRequested, std::memory_order_release);
    TS999TableWorker::getInstance().wake();
}

void TS999DiodeClipper::adoptTables()
{
    if (tablesCurrent)
        return;
    if (samplesUntilAdoption == 0 && tryAdoption())
        return;
    if (spareState.load(std::memory_order_acquire) == spareReady &&
        (spare->feedbackResistance != feedbackResistance || spare->sampleRate != sampleRate))
        spareState.store(spareIdle, std::memory_order_release);
    requestTables();
}

void TS999DiodeClipper::completeTables()
{
    if (!tablesCurrent)
    {
        build(*active, feedbackResistance, sampleRate);
        noteTables();
    }
}

void TS999DiodeClipper::serviceTables()
{
    if (spareState.load(std::memory_order_acquire) != spareRequested)
        return;
    build(*spare, spare->feedbackResistance, spare->sampleRate);
    spareState.store(spareReady, std::memory_order_release);
}

} // namespace PyrixLib
