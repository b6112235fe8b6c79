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

    // One sample given the cathode-capacitor derivative of the derived circuit.
    template <typename Derivative>
    double step(double x, Derivative&& derivative)
    {
        const double d = derivative(x, state.cathodeVoltage);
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
