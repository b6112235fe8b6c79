#pragma once

#include "circuit/curves/TransferCurve.h"
#include "circuit/stages/BasePentodeStage.h"

#include <memory>

namespace PyrixLib
{

// Power pentode without a cathode capacitor, played back from curves over the
// stage input: the output voltage (plate or cathode), the screen current and
// the grid current. The curves are built here or installed from precomputed
// tables; the stage owns them, or shares read-only ones with other stages.
class BaseUnbypassedCathodePentodeStage : public BasePentodeStage
{
public:
    // output: 0 plate, 1 cathode. With buildCurves the stage walks from the
    // quiescent input to the ends of its range and tabulates the curves.
    BaseUnbypassedCathodePentodeStage(const PentodeDefinition* definition, const PentodeTubeComponents& components,
                                      int outputSelector, double sampleRate, bool buildCurves);
    ~BaseUnbypassedCathodePentodeStage() override;

    double getOutputImpedance() const override
    {
        return outputSelector == 1 ? outputImpedanceCathode : outputImpedancePlate;
    }

    // Walks from start in steps of step with the loaded solve until the output
    // stops changing, the solve is not a number or the input passes the plate
    // supply; returns the last changing input truncated to whole volts. The
    // record ends solved at the stopping input.
    double findSweepLimit(double start, PentodeOperatingPoint& record, double step) const;
    // Tabulates the output, screen-current and grid-current curves from lo to
    // hi, starting from the lower walk's final state.
    void buildCurves(double lo, double hi, double step);

    // Install a curve (the stage takes ownership; a previous one is freed).
    void setOutputCurve(TransferCurve* curve);
    void setScreenCurrentCurve(TransferCurve* curve);
    void setGridCurrentCurve(TransferCurve* curve);
    // Install a curve that other stages share (curves are never changed once
    // built, so stages of any thread may evaluate one at the same time).
    void shareOutputCurve(std::shared_ptr<const TransferCurve> curve);
    void shareScreenCurrentCurve(std::shared_ptr<const TransferCurve> curve);
    void shareGridCurrentCurve(std::shared_ptr<const TransferCurve> curve);

    const TransferCurve* getOutputCurve() const { return outputCurve.get(); }
    const TransferCurve* getScreenCurrentCurve() const { return screenCurrentCurve.get(); }
    const TransferCurve* getGridCurrentCurve() const { return hasGridCurrentCurve ? gridCurrentCurve.get() : nullptr; }
    bool hasGridCurrent() const { return hasGridCurrentCurve; }
    int getOutputSelector() const { return outputSelector; }
    double getOutputImpedancePlate() const { return outputImpedancePlate; }
    double getOutputImpedanceCathode() const { return outputImpedanceCathode; }

    static constexpr double kSweepStep = 0.1;

protected:
    double selectedOutput(const PentodeOperatingPoint& r) const
    {
        return outputSelector == 1 ? r.cathodeVoltage : r.plateVoltage;
    }

    std::shared_ptr<const TransferCurve> outputCurve;
    std::shared_ptr<const TransferCurve> gridCurrentCurve;
    std::shared_ptr<const TransferCurve> screenCurrentCurve;
    bool hasGridCurrentCurve = false;
    int outputSelector;
    double outputImpedancePlate = 0.0;
    double outputImpedanceCathode = 0.0;
    PentodeOperatingPoint lowerWalk;
    PentodeOperatingPoint upperWalk;
};

} // namespace PyrixLib
