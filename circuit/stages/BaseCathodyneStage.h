#pragma once

#include <cstdint>

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/CathodyneComponents.h"
#include "circuit/stages/CathodyneOperatingPoint.h"
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

// Split-load phase inverter: plate load to the supply, bias resistor from the
// cathode to a junction, cathode load from the junction to ground, grid leak
// from the grid to the junction. Holds the components, the operating point and
// the output coupling filter of the selected output.
class BaseCathodyneStage
{
public:
    virtual const CathodyneOperatingPoint* getOperatingPoint() const { return &operatingPoint; }
    virtual void reset();
    // The output filter's present state becomes what reset() restores.
    void latchState() { outputFilter.latchState(); }
    virtual ~BaseCathodyneStage() = default;

    void setSampleRate(double rate);

    double getGain() const { return gain; }
    double getInputCapacitance() const { return inputCapacitance; }
    double getPlateOutputImpedance() const { return plateOutputImpedance; }
    double getCathodeOutputImpedance() const { return cathodeOutputImpedance; }
    double getJunctionOutputImpedance() const { return junctionOutputImpedance; }
    double getLoadCompensation() const { return loadCompensation; }
    int getOutputSelector() const { return outputSelector; }

    // Vg, Vk, Vx and Vp for the source voltage x, in place (at most 100
    // iterations).
    void solveOperatingPoint(double x, CathodyneOperatingPoint& record) const;
    // The same with each output driving its load through a coupling capacitor
    // charged to the operating point; fills the currents afterwards.
    void solveLoaded(double x, CathodyneOperatingPoint& record) const;
    // Solves since the last reset() (or the construction) that met a step or
    // voltage that is not finite: each left the record at the voltages it came
    // with instead of returning the non-finite ones.
    int64_t getNewtonFailures() const { return newtonFailures; }

    BaseCathodyneStage(const BaseCathodyneStage&) = delete;
    BaseCathodyneStage& operator=(const BaseCathodyneStage&) = delete;

protected:
    // output: 0 plate, 1 cathode, 2 junction.
    BaseCathodyneStage(const TriodeDefinition* definition, const CathodyneComponents& components, int output,
                       double sampleRate);

    virtual void computeGain() = 0;
    virtual void computeInputCapacitance() = 0;
    virtual void computeOutputImpedances() = 0;
    virtual void onReset() {}

    double mu() const { return definition->plateModel->getParameters()[0]; }
    double selectedOutput(const CathodyneOperatingPoint& r) const
    {
        return outputSelector == 0 ? r.plateVoltage : outputSelector == 1 ? r.cathodeVoltage : r.junctionVoltage;
    }

    static constexpr int kSolveIterations = 100;

    double sampleRate;
    double samplePeriod;
    double supplyVoltage;
    double gridResistance, inverseGridResistance;
    double gridLeakResistance, inverseGridLeakResistance;
    double plateLoadResistance, inversePlateLoadResistance;
    double biasResistance, inverseBiasResistance;
    double cathodeLoadResistance, inverseCathodeLoadResistance;
    double plateOutputLoad, inversePlateOutputLoad;
    double cathodeOutputLoad, inverseCathodeOutputLoad;
    double junctionOutputLoad, inverseJunctionOutputLoad;
    double extraGridPlateCapacitance, inverseExtraGridPlateCapacitance;
    double spare10, inverseSpare10;
    double spare12, inverseSpare12;
    double inputCapacitance = 0.0, inverseInputCapacitance = 0.0;
    double gain = 0.0;
    double plateOutputImpedance = 0.0;
    double cathodeOutputImpedance = 0.0;
    double junctionOutputImpedance = 0.0;
    const TriodeDefinition* definition;
    CathodyneOperatingPoint operatingPoint;
    OnePoleHighPassFilter outputFilter;
    int outputSelector;
    double loadCompensation = 1.0;

private:
    void solve(double x, CathodyneOperatingPoint& record, bool loaded) const;

    mutable int64_t newtonFailures = 0;
};

} // namespace PyrixLib
