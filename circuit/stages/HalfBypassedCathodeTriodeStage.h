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

    double processSample(double x) { return step(x, cathodeLaw()); }

    // processSample over a block (runStage takes this path).
    auto blockRunner() { return BlockRunner<CathodeLaw>(*this, cathodeLaw()); }

    // d(Vk)/dt of the cathode capacitor for source x and cathode voltage vk.
    double cathodeVoltageDerivative(double x, double vk) { return cathodeLaw()(tubeCurrent(x, vk), vk); }

protected:
    // d(Vk)/dt for the tube current i and the cathode voltage vk. The
    // capacitor sits across the bypassed part; with vk the tube's cathode
    // voltage its own voltage is vk - Ru i.
    struct CathodeLaw
    {
        double unbypassedR;
        double inverseBypassedR;
        double inverseC;
        double operator()(double i, double vk) const
        {
            return ((1.0 + unbypassedR * inverseBypassedR) * i - vk * inverseBypassedR) * inverseC;
        }
    };
    CathodeLaw cathodeLaw() const
    {
        return {unbypassedCathodeResistance, inverseBypassedCathodeResistance, inverseCathodeBypassCapacitance};
    }

    void computeGain() override;
    void computeInputCapacitance() override;
    void computeOutputImpedance() override;

    double bypassedCathodeResistance;
    double inverseBypassedCathodeResistance;
    double unbypassedCathodeResistance;
    double inverseUnbypassedCathodeResistance;
};

} // namespace PyrixLib
