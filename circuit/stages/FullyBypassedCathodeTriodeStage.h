#pragma once

#include "circuit/stages/BaseBypassedCathodeTriodeStage.h"

namespace PyrixLib
{

// Common-cathode gain stage whose whole cathode resistor is bypassed.
class FullyBypassedCathodeTriodeStage final : public BaseBypassedCathodeTriodeStage
{
public:
    // Reads components fields up to cathodeBypassCapacitance.
    FullyBypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components,
                                    double sampleRate);

    // x is the signal at the far end of the grid resistance; returns the plate
    // swing around the quiescent level times the load compensation.
    double processSample(double x) { return step(x, cathodeLaw()); }

    // processSample over a block (runStage takes this path).
    auto blockRunner() { return BlockRunner<CathodeLaw>(*this, cathodeLaw()); }

    // d(Vk)/dt of the cathode capacitor for source x and cathode voltage vk.
    double cathodeVoltageDerivative(double x, double vk) { return cathodeLaw()(tubeCurrent(x, vk), vk); }

protected:
    // d(Vk)/dt for the tube current i and the cathode voltage vk: the tube
    // current less the resistor's charges the capacitor.
    struct CathodeLaw
    {
        double inverseR;
        double inverseC;
        double operator()(double i, double vk) const { return (i - vk * inverseR) * inverseC; }
    };
    CathodeLaw cathodeLaw() const { return {inverseCathodeResistance, inverseCathodeBypassCapacitance}; }

    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;
};

} // namespace PyrixLib
