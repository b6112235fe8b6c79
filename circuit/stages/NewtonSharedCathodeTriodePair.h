#pragma once

#include <cstdint>

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/SharedCathodePairComponents.h"

namespace PyrixLib
{

// Two triodes sharing one bypassed cathode resistor, solved on every sample.
// The first is driven through its grid resistor, the second's grid is at 0 V;
// each has its own plate load, coupling capacitor and output load.
class NewtonSharedCathodeTriodePair
{
public:
    struct NodeVoltages
    {
        double grid;
        double plate;
        double cathode;
        double output;
        double secondPlate;
        double secondOutput;
    };

    NewtonSharedCathodeTriodePair(const TriodeDefinition* definition, const SharedCathodePairComponents& components,
                                  double sampleRate);

    // One sample with input voltage x at the far end of the first grid
    // resistor; returns the first triode's coupled output times the gain
    // compensation.
    double processSample(double x);

    void reset();
    // The present node voltages become the operating point.
    void storeOperatingPoint();
    void setGainCompensation(bool on);
    double getOutputResistance() const { return outputResistance; }
    void setSampleRate(double rate);

    NodeVoltages getNodeVoltages() const { return {grid, plate, cathode, output, secondPlate, secondOutput}; }
    NodeVoltages getOperatingPoint() const { return operatingPoint; }
    double getGainCompensation() const { return gainCompensation; }
    // Newton iterations the last sample took (at most 161).
    int getLastIterationCount() const { return lastIterationCount; }
    // Samples since the last reset() whose solve ended with a node voltage
    // that is not finite; each returned the pair to its operating point (as
    // reset() does, the counts kept).
    int64_t getNewtonFailures() const { return newtonFailures; }
    // Newton iterations of every sample since the last reset().
    int64_t getIterationCount() const { return iterations; }

    static constexpr int kMaxIterations = 161;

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
    double supplyVoltage, secondSupplyVoltage;
    double gridResistance, inverseGridResistance;
    double plateLoadResistance, inversePlateLoadResistance;
    double secondPlateLoadResistance, inverseSecondPlateLoadResistance;
    double cathodeResistance, inverseCathodeResistance;
    double plateOutputLoad, inversePlateOutputLoad;
    double secondOutputLoad, inverseSecondOutputLoad;
    double cathodeBypassCapacitance;
    double couplingCapacitance;
    double secondCouplingCapacitance;
    double gridPlateCapacitance;
    double outputResistance;
    double gainCompensation = 1.0;
    double grid = 0.0, plate = 300.0, cathode = 2.0, output = 0.0, secondPlate = 300.0, secondOutput = 0.0;
    double previousGrid = 0.0, previousPlate = 300.0, previousCathode = 2.0, previousOutput = 0.0,
           previousSecondPlate = 300.0, previousSecondOutput = 0.0;
    double gridPlateCurrent = 0.0;
    double cathodeCapacitorCurrent = 0.0;
    double couplingCurrent = 0.0;
    double secondGridPlateCurrent = 0.0;
    double secondCouplingCurrent = 0.0;
    NodeVoltages operatingPoint{0.0, 300.0, 2.0, 0.0, 300.0, 0.0};
    double stepTolerance;
    int lastIterationCount = 0;
    int64_t iterations = 0;
    int64_t newtonFailures = 0;
};

} // namespace PyrixLib
