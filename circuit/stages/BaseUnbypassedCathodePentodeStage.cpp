/*
 * Turns the static behaviour of a pentode with an unbypassed cathode resistor into curves over the
 * input voltage. The constructor first derives gain and impedances from the small-signal formulas,
 * then, if asked, walks down and up from the quiescent input to find the usable range and
 * tabulates it. The lower walk's final record seeds the tabulation, so the walks must come first.
 * Without building, the curves stay empty until the set or share methods install them.
 */
#include "circuit/stages/BaseUnbypassedCathodePentodeStage.h"

#include "circuit/stages/TransferCurveSweep.h"

#include <cmath>

namespace PyrixLib
{

namespace
{
// A walk never takes more steps than this, whatever the components.
constexpr int kMaxWalkSteps = 10000000;
} // namespace

BaseUnbypassedCathodePentodeStage::BaseUnbypassedCathodePentodeStage(const PentodeDefinition* pentode,
                                                                     const PentodeTubeComponents& c, int output,
                                                                     double rate, bool build)
    : BasePentodeStage(pentode, c, rate), outputSelector(output)
{
    const double m = definition->plateModel->getAmplificationFactor();
    const double rl = c.plateLoadResistance;
    const double rk = c.cathodeResistance;
    const double rp = definition->plateResistance;
    // The unbypassed cathode resistor counts (m + 1) times and lowers the gain. With m = 20, rl =
    // 2 k, rk = 250 and rp = 5 k: 40000 / 12250, about 3.27.
    gain = m * rl / ((m + 1.0) * rk + rl + rp);
    inputCapacitance = (definition->gridPlateCapacitance + c.extraGridPlateCapacitance) * (1.0 + gain) +
                       definition->gridCathodeCapacitance;
    inverseInputCapacitance = 1.0 / inputCapacitance;
    // The plate load in parallel with the tube as seen from the plate; the same values give 2000 *
    // 10250 / 12250, about 1673 ohms.
    outputImpedancePlate = rl * ((m + 1.0) * rk + rp) / ((m + 1.0) * rk + rp + rl);
    // Seen from the cathode, the plate circuit shrinks by (m + 1): 7000 / 21 is about 333 ohms,
    // and in parallel with 250 it gives about 143.
    const double z = (rl + rp) / (m + 1.0);
    outputImpedanceCathode = rk * z / (z + rk);
    // Inverse of the divider that the output impedance forms with its load. A selector other than
    // 1 means the plate.
    if (outputSelector == 1)
        loadCompensation = (outputImpedanceCathode + c.cathodeOutputLoad) / c.cathodeOutputLoad;
    else
        loadCompensation = (outputImpedancePlate + c.plateOutputLoad) / c.plateOutputLoad;

    if (build)
    {
        lowerWalk = quiescentPoint;
        upperWalk = quiescentPoint;
        const double lo = findSweepLimit(kQuiescentInput, lowerWalk, -kSweepStep);
        const double hi = findSweepLimit(kQuiescentInput, upperWalk, kSweepStep);
        buildCurves(lo, hi, kSweepStep);
    }
}

BaseUnbypassedCathodePentodeStage::~BaseUnbypassedCathodePentodeStage() = default;

double BaseUnbypassedCathodePentodeStage::findSweepLimit(double start, PentodeOperatingPoint& record, double step) const
{
    double x = start;
    double previous = 0.0;
    for (int steps = 0; steps < kMaxWalkSteps && components.plateSupplyVoltage >= x && !std::isnan(previous); ++steps)
    {
        solveLoaded(x, record);
        const double out = selectedOutput(record);
        // Written as a negated comparison so that a NaN output also ends the walk. As previous
        // starts at zero, a first output of exactly zero ends it too.
        if (!(std::fabs(out - previous) > 0.0))
            break;
        previous = out;
        x = x + step;
    }
    solveLoaded(x, record);
    // Steps back to the last input that still changed the output, then truncates toward zero: a
    // downward stop at -80.3 gives -80, an upward stop at 12.4 gives 12.
    return std::trunc(x - step);
}

void BaseUnbypassedCathodePentodeStage::buildCurves(double lo, double hi, double step)
{
    using Table = TransferCurveSweep<PentodeOperatingPoint>::Table;
    const int count = TransferCurveSweep<PentodeOperatingPoint>::pointCount(lo, hi, step);
    Table output(count);
    Table screen(count);
    if (!output.valid() || !screen.valid())
        return;

    // Each solve starts from the previous point's voltages, so the sweep must begin near the state
    // the lower walk ended in and go upwards in order.
    PentodeOperatingPoint record = lowerWalk;
    int gridStart = -1;
    int gridCount = 0;
    Table* grid = nullptr;
    double x = lo;
    for (int k = 0; k < count; ++k)
    {
        const double g = solveLoaded(x, record);
        output.x[k] = x;
        output.y[k] = selectedOutput(record);
        screen.x[k] = x;
        screen.y[k] = record.screenCurrent;
        if (g > 1e-18)
        {
            if (grid == nullptr)
            {
                gridStart = k;
                // Room for the remaining points plus a leading zero: with 100 points and
                // conduction from k = 60, 41 entries.
                grid = new Table(count - gridStart + 1);
                if (grid->valid())
                {
                    // One zero-current point a step before conduction gives the curve a start at
                    // zero.
                    grid->x[0] = x - step;
                    grid->y[0] = 0.0;
                    gridCount = 1;
                }
            }
            // gridCount stays 0 if the table could not be allocated, so nothing is written and no
            // curve is installed.
            if (gridCount > 0 && gridCount < grid->count)
            {
                grid->x[gridCount] = x;
                grid->y[gridCount] = g;
                ++gridCount;
            }
        }
        x = x + step;
    }

    setOutputCurve(output.release(count));
    setScreenCurrentCurve(screen.release(count));
    if (grid != nullptr)
    {
        // Only the points that were filled become the curve: the grid current
        // rises monotonically, so that is every point from the first one on.
        if (gridCount >= 2)
            setGridCurrentCurve(grid->release(gridCount));
        delete grid;
    }
}

void BaseUnbypassedCathodePentodeStage::setOutputCurve(TransferCurve* curve)
{
    // Resetting to the pointer already held would free the curve being installed.
    if (curve != outputCurve.get())
        outputCurve.reset(curve);
}

void BaseUnbypassedCathodePentodeStage::setScreenCurrentCurve(TransferCurve* curve)
{
    if (curve != screenCurrentCurve.get())
        screenCurrentCurve.reset(curve);
}

void BaseUnbypassedCathodePentodeStage::setGridCurrentCurve(TransferCurve* curve)
{
    if (curve != gridCurrentCurve.get())
        gridCurrentCurve.reset(curve);
    hasGridCurrentCurve = curve != nullptr;
}

void BaseUnbypassedCathodePentodeStage::shareOutputCurve(std::shared_ptr<const TransferCurve> curve)
{
    outputCurve = std::move(curve);
}

void BaseUnbypassedCathodePentodeStage::shareScreenCurrentCurve(std::shared_ptr<const TransferCurve> curve)
{
    screenCurrentCurve = std::move(curve);
}

void BaseUnbypassedCathodePentodeStage::shareGridCurrentCurve(std::shared_ptr<const TransferCurve> curve)
{
    // Must be read before the move, which leaves the argument null.
    hasGridCurrentCurve = curve != nullptr;
    gridCurrentCurve = std::move(curve);
}

} // namespace PyrixLib
