#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/stages/BaseCathodeFollowerCoupledStage.h"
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
