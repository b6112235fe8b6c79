/*
 * Holds what a solver for two coupled triodes shares with its callers: circuit constants, a fixed
 * resting point and a state that moves with the signal. Derived classes solve the circuit and
 * supply the gain, capacitance and impedance calculations, whose results the getters return.
 */
#pragma once

#include "circuit/devices/TriodeDefinition.h"
#include "circuit/stages/CoupledOperatingPoint.h"
#include "circuit/stages/CoupledTriodeComponents.h"
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

// Base of two triodes solved as one circuit (index 0 the gain triode, index 1
// the follower): both component sets with reciprocals, the operating point, the
// per-sample state and the output coupling filter.
class BaseCoupledStages
{
public:
    virtual ~BaseCoupledStages() = default;
    // Gives direct write access to the live state; the pointer is good only as long as this
    // object.
    virtual CoupledOperatingPoint* getState() { return &state; }
    virtual const CoupledOperatingPoint* getState() const { return &state; }
    virtual const CoupledOperatingPoint* getOperatingPoint() const { return &operatingPoint; }
    virtual void reset();
    // The filter's present state becomes the one that reset() restores.
    virtual void latchState() { outputFilter.latchState(); }

    void setSampleRate(double rate);

    // The index must be 0 or 1; it is not checked here or in the two getters below.
    double getGain(int index) const { return gain[index]; }
    double getInputCapacitance(int index) const { return inputCapacitance[index]; }
    double getOutputImpedance(int index) const { return outputImpedance[index]; }
    double getLoadCompensation() const { return loadCompensation; }
    const OnePoleHighPassFilter& getOutputFilter() const { return outputFilter; }

    BaseCoupledStages(const BaseCoupledStages&) = delete;
    BaseCoupledStages& operator=(const BaseCoupledStages&) = delete;

protected:
    BaseCoupledStages(const TriodeDefinition* definition, const CoupledTriodeComponents& components, double sampleRate);

    // Pure virtual, so this constructor cannot call them; the results stay at zero until a derived
    // class runs them.
    virtual void computeGains() = 0;
    virtual void computeInputCapacitance() = 0;
    virtual void computeOutputImpedances() = 0;
    // Optional hook that reset() calls after restoring the filter and the state.
    virtual void onReset() {}

    // Reads the plate model's first parameter, so definition and its plate model must exist.
    double mu() const { return definition->plateModel->getParameters()[0]; }

    double sampleRate;
    double samplePeriod;
    double supplyVoltage[2];
    double gridResistance[2], inverseGridResistance[2];
    double plateLoadResistance[2], inversePlateLoadResistance[2];
    double cathodeResistance[2], inverseCathodeResistance[2];
    double plateOutputLoad[2], inversePlateOutputLoad[2];
    double cathodeOutputLoad[2], inverseCathodeOutputLoad[2];
    double extraGridPlateCapacitance[2], inverseExtraGridPlateCapacitance[2];
    double couplingCapacitance[2], inverseCouplingCapacitance[2];
    double spare[2], inverseSpare[2];
    // Both start at zero, so the inverse is a true reciprocal only after computeInputCapacitance()
    // has set the pair.
    double inputCapacitance[2] = {0.0, 0.0}, inverseInputCapacitance[2] = {0.0, 0.0};
    double gain[2] = {0.0, 0.0};
    double outputImpedance[2] = {0.0, 0.0};
    double loadCompensation = 1.0;
    // Held as a plain pointer and not deleted here, so the definition must outlive the stage.
    const TriodeDefinition* definition;
    CoupledOperatingPoint operatingPoint;
    // Starts each run as a copy of operatingPoint, which reset() restores.
    CoupledOperatingPoint state;
    OnePoleHighPassFilter outputFilter;
};

} // namespace PyrixLib
