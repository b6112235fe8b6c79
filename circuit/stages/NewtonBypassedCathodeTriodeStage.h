#pragma once

#include <cstdint>

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{

// Common-cathode triode with a bypassed cathode resistor and an output coupling
// capacitor, solved on every sample: Kirchhoff's current law at the grid,
// plate, cathode and output nodes, the capacitors as trapezoidal companion
// models and the tube laws linearised by Newton-Raphson.
class NewtonBypassedCathodeTriodeStage
{
public:
    struct NodeVoltages
    {
        double grid;
        double plate;
        double cathode;
        double output;
    };

    // Reads supplyVoltage, gridResistance, plateLoadResistance,
    // cathodeResistance, plateOutputLoad, couplingCapacitance and
    // cathodeBypassCapacitance.
    NewtonBypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components,
                                     double sampleRate);

    // One sample with input voltage x at the far end of the grid resistor;
    // returns the output node voltage times the gain compensation. A solve
    // whose step or result is not finite returns the stage to its operating
    // point (as reset() does, the counts kept) and is counted.
    double processSample(double x);
    // Samples since the last reset() whose Newton solve was rejected for a
    // non-finite step or value.
    int64_t getNewtonFailures() const { return newtonFailures; }
    // Newton iterations of every sample since the last reset().
    int64_t getIterationCount() const { return iterations; }

    // Node voltages back to the stored operating point, capacitor currents 0,
    // the failure and iteration counts 0.
    void reset();
    // The present node voltages become the operating point; with resetHistory
    // the previous sample's voltages follow and the capacitor currents clear.
    void storeOperatingPoint(bool resetHistory);
    // On: the output is scaled by (RL + Rout) / RL to make up for the load.
    void setGainCompensation(bool on);
    double getOutputResistance() const { return outputResistance; }
    void setSampleRate(double rate);

    NodeVoltages getNodeVoltages() const { return {grid, plate, cathode, output}; }
    NodeVoltages getOperatingPoint() const { return operatingPoint; }
    double getGainCompensation() const { return gainCompensation; }

    static constexpr int kMaxIterations = 100;

private:
    // processSample() with the given laws: their final types when they are
    // known, so that the iteration runs with the laws inlined.
    template <class GridModel, class PlateModel>
    double solveSample(const GridModel& gridModel, const PlateModel& plateModel, double x);
    // reset() without clearing the counts.
    void returnToOperatingPoint();

    const TriodeDefinition* definition;
    double sampleRate;
    double samplePeriod;
    double supplyVoltage;
    double gridResistance, inverseGridResistance;
    double plateLoadResistance, inversePlateLoadResistance;
    double cathodeResistance, inverseCathodeResistance;
    double plateOutputLoad, inversePlateOutputLoad;
    double cathodeBypassCapacitance;
    double couplingCapacitance;
    double gridPlateCapacitance;
    double outputResistance;
    double gainCompensation = 1.0;
    double grid = 0.0, plate = 300.0, cathode = 2.0, output = 0.0;
    double previousGrid = 0.0, previousPlate = 300.0, previousCathode = 2.0, previousOutput = 0.0;
    double gridPlateCurrent = 0.0;
    double cathodeCapacitorCurrent = 0.0;
    double couplingCurrent = 0.0;
    NodeVoltages operatingPoint{0.0, 300.0, 2.0, 0.0};
    double stepTolerance;
    int64_t iterations = 0;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
