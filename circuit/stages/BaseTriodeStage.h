#pragma once

#include <cstdint>

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/OnePoleHighPassFilter.h"
#include "circuit/stages/TriodeComponents.h"
#include "circuit/stages/TriodeOperatingPoint.h"

namespace PyrixLib
{

// Common part of the table-driven single-triode stages: the components, the
// operating point solved at construction, the plate load line through cut-off
// and the operating point, and the output coupling filter. The derived stages
// build their transfer curves at construction and look them up per sample.
class BaseTriodeStage
{
public:
    virtual void setSampleRate(double rate);
    virtual double getOutputImpedance() const { return outputImpedance; }
    virtual double getInputCapacitance() const { return inputCapacitance; }
    virtual TriodeOperatingPoint* getState() { return &state; }
    virtual const TriodeOperatingPoint* getState() const { return &state; }
    virtual const TriodeOperatingPoint* getOperatingPoint() const { return &operatingPoint; }
    virtual void reset();
    // The present state and output-filter state become what reset()
    // restores (a model latches its stages once the circuit has settled at
    // rest); until then reset() restores the computed operating point.
    void latchState();
    virtual ~BaseTriodeStage() = default;

    double getGain() const { return gain; }
    double getLoadCompensation() const { return loadCompensation; }
    const TriodeOperatingPoint& getCutoffPoint() const { return cutoffPoint; }
    double getLoadLineSlope() const { return loadLineSlope; }
    double getCutoffPlateCathodeVoltage() const { return cutoffPlateCathodeVoltage; }
    const TriodeDefinition* getDefinition() const { return definition; }

    // Grid, cathode and plate voltages of the stage with the source voltage x
    // at the far end of the grid resistance, solved in place from the record's
    // voltages (at most 100 iterations). The currents are filled afterwards.
    void solveOperatingPoint(double x, TriodeOperatingPoint& record) const;
    // The same with the plate and the cathode driving their output loads
    // through coupling capacitors charged to the operating point.
    void solveLoaded(double x, TriodeOperatingPoint& record) const;
    // Solves since the last reset() (or the construction) that met a step or
    // voltage that is not finite: each left the record at the voltages it came
    // with instead of returning the non-finite ones.
    int64_t getNewtonFailures() const { return newtonFailures; }

    BaseTriodeStage(const BaseTriodeStage&) = delete;
    BaseTriodeStage& operator=(const BaseTriodeStage&) = delete;

protected:
    BaseTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components, double sampleRate);

    // For the derived stages' own solves.
    void countNewtonFailure() const { ++newtonFailures; }

    virtual void computeGain() = 0;
    virtual void computeInputCapacitance() = 0;
    virtual void computeOutputImpedance() = 0;
    virtual void onReset() {}

    // Miller input capacitance for the stage gain: (Cgp + Cx)(gain + 1) + Cgk.
    void computeCommonInputCapacitance();

    // Amplification factor of the plate law.
    double mu() const { return definition->plateModel->getParameters()[0]; }

    static constexpr int kSolveIterations = 100;

    double sampleRate;
    double samplePeriod;
    double supplyVoltage;
    double gridResistance, inverseGridResistance;
    double plateLoadResistance, inversePlateLoadResistance;
    double cathodeResistance, inverseCathodeResistance;
    double plateOutputLoad, inversePlateOutputLoad;
    double cathodeOutputLoad, inverseCathodeOutputLoad;
    double extraGridPlateCapacitance, inverseExtraGridPlateCapacitance;
    double couplingCapacitance, inverseCouplingCapacitance;
    double spare, inverseSpare;
    double inputCapacitance = 0.0, inverseInputCapacitance = 0.0;
    double gain = 0.0;
    double outputImpedance = 0.0;
    double loadCompensation = 1.0;
    const TriodeDefinition* definition;
    TriodeOperatingPoint operatingPoint;
    TriodeOperatingPoint cutoffPoint;
    TriodeOperatingPoint state;
    TriodeOperatingPoint restState;
    double loadLineSlope = 0.0;
    double inverseLoadLineSlope = 0.0;
    double cutoffPlateCathodeVoltage = 0.0;
    OnePoleHighPassFilter outputFilter;

private:
    void solve(double x, TriodeOperatingPoint& record, bool loaded) const;

    mutable int64_t newtonFailures = 0;
};

} // namespace PyrixLib
