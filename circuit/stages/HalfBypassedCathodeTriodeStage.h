#pragma once

#include "circuit/stages/BaseBypassedCathodeTriodeStage.h"

namespace PyrixLib
{

// Common-cathode gain stage whose cathode resistance is split: only the part
// next to ground is bypassed by the capacitor.
class HalfBypassedCathodeTriodeStage final : public BaseBypassedCathodeTriodeStage
{
public:
    // Reads every components field; cathodeResistance is the whole resistance,
    // bypassedCathodeResistance and unbypassedCathodeResistance its parts.
    HalfBypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components,
                                   double sampleRate);

    double processSample(double x)
    {
        return step(x, [this](double input, double vk) { return cathodeVoltageDerivative(input, vk); });
    }

    // The capacitor sits across the bypassed part; with vk the tube's cathode
    // voltage its own voltage is vk - Ru (Ig + Ip).
    double cathodeVoltageDerivative(double x, double vk)
    {
        const double i = tubeCurrent(x, vk);
        return ((1.0 + unbypassedCathodeResistance * inverseBypassedCathodeResistance) * i -
                vk * inverseBypassedCathodeResistance) *
               inverseCathodeBypassCapacitance;
    }

protected:
    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;

    double bypassedCathodeResistance;
    double inverseBypassedCathodeResistance;
    double unbypassedCathodeResistance;
    double inverseUnbypassedCathodeResistance;
};

} // namespace PyrixLib
