#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/curves/TransferCurveCache.h"
#include "circuit/stages/BaseTriodeStage.h"
#include "circuit/stages/GridNodeSolver.h"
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

    // The stage's samples over a block (runStage): process(x) is step(x) of
    // the derived stage, the same arithmetic in the same order, with the
    // state, the output filter, the curve and the constants held here, in
    // registers, instead of being stored and reloaded around every sample;
    // the fixed-law grid solve runs inline instead of through the virtual
    // call. finish() hands the state back to the stage; the stage must not
    // run otherwise in between.
    template <typename CathodeLaw>
    class BlockRunner
    {
    public:
        BlockRunner(BaseBypassedCathodeTriodeStage& owner, const CathodeLaw& cathodeLaw)
            : stage(owner), law(cathodeLaw), s(owner.state), filter(owner.outputFilter),
              curve(owner.plateCurrentCurve->getLookup()), grid(owner.definition->gridModel),
              period(owner.samplePeriod), r(owner.gridResistance), inverseR(owner.inverseGridResistance),
              slope(owner.inverseLoadLineSlope), cutoff(owner.cutoffPlateCathodeVoltage),
              compensation(owner.loadCompensation)
        {}

        [[gnu::always_inline]] double process(double x)
        {
            const double vk = s.cathodeVoltage;
            double vg = x;
            const double ig = grid.solve(&vg, vk, r, inverseR);
            const double ip = curve.evaluateNear(vg - vk, interval);
            s.gridCurrent = ig;
            s.gridVoltage = vg;
            s.plateCurrent = ip;
            s.cathodeVoltage += law(ig + ip, vk) * period;
            const double v = slope * ip + cutoff + s.cathodeVoltage;
            return filter.processSample(v) * compensation;
        }

        void finish()
        {
            stage.state = s;
            stage.outputFilter = filter;
        }

    private:
        BaseBypassedCathodeTriodeStage& stage;
        const CathodeLaw law;
        TriodeOperatingPoint s;
        OnePoleHighPassFilter filter;
        const TransferCurve::Lookup curve;
        TransferCurve::Lookup::Interval interval;
        const GridNodeSolver grid;
        const double period;
        const double r;
        const double inverseR;
        const double slope;
        const double cutoff;
        const double compensation;
    };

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
};

} // namespace PyrixLib
