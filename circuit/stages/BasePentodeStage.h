#pragma once

#include <cstdint>

#include "circuit/devices/PentodeDefinition.h"
#include "circuit/stages/OnePoleHighPassFilter.h"
#include "circuit/stages/PentodeOperatingPoint.h"
#include "circuit/stages/PentodeStageComponents.h"

namespace PyrixLib
{

// One power pentode with its supply, screen resistor, plate load and cathode
// resistor, driven through its grid resistance. Holds the components, the
// quiescent point at -45 V input and the output coupling filter.
class BasePentodeStage
{
public:
    virtual ~BasePentodeStage() = default;
    virtual void setSampleRate(double rate);
    virtual void reset();
    virtual double getOutputImpedance() const = 0;
    virtual double getInputCapacitance() const { return inputCapacitance; }

    // Solve the four node voltages in place from the record's voltages for the
    // input x (at most 100 Newton iterations); fill the currents and return the
    // grid current. solveLoaded adds the output loads, which carry the
    // deviation from the quiescent point.
    double solveOperatingPoint(double x, PentodeOperatingPoint& record) const;
    double solveLoaded(double x, PentodeOperatingPoint& record) const;

    const PentodeOperatingPoint& getQuiescentPoint() const { return quiescentPoint; }
    const PentodeDefinition* getDefinition() const { return definition; }
    const PentodeTubeComponents& getComponents() const { return components; }
    double getGain() const { return gain; }
    double getLoadCompensation() const { return loadCompensation; }
    const OnePoleHighPassFilter& getOutputFilter() const { return outputFilter; }
    OnePoleHighPassFilter& getOutputFilter() { return outputFilter; }

    static constexpr double kQuiescentInput = -45.0;
    static constexpr int kSolveIterations = 100;
    // Solves since the last reset() (or the construction) that met a step or
    // voltage that is not finite: each left the record at the voltages it came
    // with instead of returning the non-finite ones.
    int64_t getNewtonFailures() const { return newtonFailures; }

    BasePentodeStage(const BasePentodeStage&) = delete;
    BasePentodeStage& operator=(const BasePentodeStage&) = delete;

protected:
    BasePentodeStage(const PentodeDefinition* definition, const PentodeTubeComponents& components, double sampleRate);

    virtual void onReset() {}

    double sampleRate;
    double samplePeriod;
    const PentodeDefinition* definition;
    PentodeTubeComponents components;
    PentodeTubeComponents reciprocals; // of fields 3 to 11; the supplies stay 0
    PentodeOperatingPoint quiescentPoint;
    double gain = 0.0;
    double inputCapacitance = 0.0;
    double inverseInputCapacitance = 0.0;
    double loadCompensation = 1.0;
    OnePoleHighPassFilter outputFilter;

private:
    double solve(double x, PentodeOperatingPoint& record, bool loaded) const;

    mutable int64_t newtonFailures = 0;
};

} // namespace PyrixLib
