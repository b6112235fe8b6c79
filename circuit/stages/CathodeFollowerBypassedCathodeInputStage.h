#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/stages/BaseCathodeFollowerCoupledStage.h"
#include "circuit/stages/GridNodeSolver.h"
#include "circuit/stages/TriodeModelODESolver.h"

namespace PyrixLib
{

// Gain triode with a cathode bypass capacitor driving a cathode follower. The
// follower's cathode voltage and the gain triode's plate current are tabulated
// over the gain triode's grid-cathode voltage; per sample the cathode capacitor
// is integrated by one explicit Euler step.
class CathodeFollowerBypassedCathodeInputStage final : public BaseCathodeFollowerCoupledStage,
                                                       public TriodeModelODESolver
{
public:
    CathodeFollowerBypassedCathodeInputStage(const TriodeDefinition* definition,
                                             const CoupledTriodeComponents& components, double sampleRate);
    ~CathodeFollowerBypassedCathodeInputStage() override;

    double processSample(double x)
    {
        TriodeOperatingPoint& t1 = state.gainTriode;
        const double d = cathodeVoltageDerivative(x, t1.cathodeVoltage);
        t1.cathodeVoltage += d * samplePeriod;
        const double v = curve->evaluate(t1.gridVoltage - t1.cathodeVoltage);
        return outputFilter.processSample(v) * loadCompensation;
    }

    // d(Vk1)/dt of the cathode capacitor for source x and cathode voltage vk1;
    // records the gain triode's grid voltage, grid and plate current in the state.
    double cathodeVoltageDerivative(double x, double vk1)
    {
        TriodeOperatingPoint& t1 = state.gainTriode;
        double vg1 = x;
        const double ig1 = definition->gridModel->solveGridNode(&vg1, vk1, gridResistance[0], inverseGridResistance[0]);
        const double ip1 = plateCurrentCurve->evaluate(vg1 - vk1);
        t1.gridCurrent = ig1;
        t1.gridVoltage = vg1;
        t1.plateCurrent = ip1;
        return (ig1 + ip1 - vk1 * inverseCathodeResistance[0]) * inverseCathodeBypassCapacitance;
    }

    // Vg1 - Vk1 held at x, the follower driving its load; at most 100
    // iterations. On failure the record is restored and false returned.
    bool solveAtGridCathodeVoltage(double x, CoupledOperatingPoint& record) const;

    const TransferCurve* getCurve() const { return curve; }
    const TransferCurve* getPlateCurrentCurve() const { return plateCurrentCurve; }

    // processSample over a block (runStage takes this path): the same
    // arithmetic in the same order, with the gain triode's state, the
    // output filter, both curves and the constants held here, in registers;
    // the plate-current curve is read from the interval of the previous
    // sample while that of this one is checked (evaluateNear), and the
    // fixed-law grid solve runs inline. finish() hands the state back.
    class BlockRunner
    {
    public:
        explicit BlockRunner(CathodeFollowerBypassedCathodeInputStage& owner)
            : stage(owner), t1(owner.state.gainTriode), filter(owner.outputFilter),
              curve(TransferCurve::lookupOf(owner.curve)),
              plateCurrent(TransferCurve::lookupOf(owner.plateCurrentCurve)), grid(owner.definition->gridModel),
              period(owner.samplePeriod), r(owner.gridResistance[0]), inverseR(owner.inverseGridResistance[0]),
              inverseCathodeR(owner.inverseCathodeResistance[0]), inverseC(owner.inverseCathodeBypassCapacitance),
              compensation(owner.loadCompensation)
        {}

        [[gnu::always_inline]] double process(double x)
        {
            const double vk1 = t1.cathodeVoltage;
            double vg1 = x;
            const double ig1 = grid.solve(&vg1, vk1, r, inverseR);
            const double ip1 = plateCurrent.evaluateNear(vg1 - vk1, interval);
            t1.gridCurrent = ig1;
            t1.gridVoltage = vg1;
            t1.plateCurrent = ip1;
            const double d = (ig1 + ip1 - vk1 * inverseCathodeR) * inverseC;
            t1.cathodeVoltage += d * period;
            const double v = curve.evaluate(t1.gridVoltage - t1.cathodeVoltage);
            return filter.processSample(v) * compensation;
        }

        void finish()
        {
            stage.state.gainTriode = t1;
            stage.outputFilter = filter;
        }

    private:
        CathodeFollowerBypassedCathodeInputStage& stage;
        TriodeOperatingPoint t1;
        OnePoleHighPassFilter filter;
        const TransferCurve::Lookup curve;
        const TransferCurve::Lookup plateCurrent;
        TransferCurve::Lookup::Interval interval;
        const GridNodeSolver grid;
        const double period;
        const double r;
        const double inverseR;
        const double inverseCathodeR;
        const double inverseC;
        const double compensation;
    };

    BlockRunner blockRunner() { return BlockRunner(*this); }

protected:
    void computeGains() override;
    void computeInputCapacitance() override;
    void computeOutputImpedances() override;

private:
    TransferCurve* curve = nullptr;
    TransferCurve* plateCurrentCurve = nullptr;
    double cathodeBypassCapacitance;
    double inverseCathodeBypassCapacitance;
};

} // namespace PyrixLib
