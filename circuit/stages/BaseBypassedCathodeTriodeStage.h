#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/curves/TransferCurveCache.h"
#include "circuit/stages/BaseTriodeStage.h"
#include "circuit/stages/TriodeModelODESolver.h"

namespace PyrixLib
{

// Common-cathode triode with a cathode bypass capacitor. The plate current is
// tabulated over the grid-cathode voltage at construction; per sample the grid
// node is solved in closed form, the cathode capacitor is integrated by one
// explicit Euler step and the plate voltage follows the straight load line.
class BaseBypassedCathodeTriodeStage : public BaseTriodeStage, public TriodeModelODESolver
{
public:
    ~BaseBypassedCathodeTriodeStage() override;

    const TransferCurve* getPlateCurrentCurve() const { return plateCurrentCurve; }
    double getCathodeBypassCapacitance() const { return cathodeBypassCapacitance; }

    // Grid, cathode and plate voltages with Vg - Vk held at x, the plate driving
    // its load through the charged coupling capacitor. At most 1000 iterations;
    // on failure (cap reached or a non-finite voltage) the record is restored
    // and false returned. The currents of the record are not filled.
    bool solveAtGridCathodeVoltage(double x, TriodeOperatingPoint& record) const;

protected:
    BaseBypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components,
                                   double sampleRate);

    // One sample given the cathode law of the derived circuit: law(i, vk) is
    // d(Vk)/dt of the cathode capacitor for the tube current i = Ig + Ip and
    // the cathode voltage vk.
    template <typename CathodeLaw>
    double step(double x, const CathodeLaw& law)
    {
        const double vk = state.cathodeVoltage;
        const double d = law(tubeCurrent(x, vk), vk);
        state.cathodeVoltage += d * samplePeriod;
        const double v = inverseLoadLineSlope * state.plateCurrent + cutoffPlateCathodeVoltage + state.cathodeVoltage;
        return outputFilter.processSample(v) * loadCompensation;
    }

    // step over x[0..n) in place, the same arithmetic in the same order. The
    // state, the output filter, the curve and the constants live in locals for
    // the block, so the cathode recursion does not go through memory on every
    // sample; the fixed-law grid solve is called inline.
    template <typename CathodeLaw>
    void stepBlock(double* x, int n, const CathodeLaw& law)
    {
        const TriodeGridCurrentModel* model = definition->gridModel;
        if (model->solvesGridNodeByFixedLaw())
            stepBlockWith(x, n, law, [](double* v, double vk, double r, double inverseR) {
                return TriodeGridCurrentModel::solveFixedLawGridNode(v, vk, r, inverseR);
            });
        else
            stepBlockWith(x, n, law, [model](double* v, double vk, double r, double inverseR) {
                return model->solveGridNode(v, vk, r, inverseR);
            });
    }

    // Solves the grid node for source x and the cathode voltage vk, records the
    // grid current, grid voltage and tabulated plate current in the state, and
    // returns Ig + Ip.
    double tubeCurrent(double x, double vk)
    {
        double vg = x;
        const double ig = definition->gridModel->solveGridNode(&vg, vk, gridResistance, inverseGridResistance);
        state.gridCurrent = ig;
        const double ip = plateCurrentCurve->evaluate(vg - vk);
        state.gridVoltage = vg;
        state.plateCurrent = ip;
        return ig + ip;
    }

    static constexpr int kGridCathodeIterations = 1000;

    // Shared with every stage of the same tube, parts and rate (TransferCurveCache).
    std::shared_ptr<const TransferCurve> plateCurrentCurveOwner;
    const TransferCurve* plateCurrentCurve = nullptr;
    double cathodeBypassCapacitance;
    double inverseCathodeBypassCapacitance;

private:
    template <typename CathodeLaw, typename GridSolve>
    void stepBlockWith(double* x, int n, const CathodeLaw& cathodeLaw, GridSolve solveGrid)
    {
        const CathodeLaw law = cathodeLaw;
        TriodeOperatingPoint s = state;
        OnePoleHighPassFilter filter = outputFilter;
        const TransferCurve::Lookup curve = plateCurrentCurve->getLookup();
        const double period = samplePeriod;
        const double r = gridResistance;
        const double inverseR = inverseGridResistance;
        const double slope = inverseLoadLineSlope;
        const double cutoff = cutoffPlateCathodeVoltage;
        const double compensation = loadCompensation;
        for (int i = 0; i < n; ++i)
        {
            const double vk = s.cathodeVoltage;
            double vg = x[i];
            const double ig = solveGrid(&vg, vk, r, inverseR);
            const double ip = curve.evaluate(vg - vk);
            s.gridCurrent = ig;
            s.gridVoltage = vg;
            s.plateCurrent = ip;
            s.cathodeVoltage += law(ig + ip, vk) * period;
            const double v = slope * ip + cutoff + s.cathodeVoltage;
            x[i] = filter.processSample(v) * compensation;
        }
        state = s;
        outputFilter = filter;
    }
};

} // namespace PyrixLib
