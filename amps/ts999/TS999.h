#pragma once

#include <cstdint>

#include "amps/ts999/TS999DiodeClipper.h"
#include "amps/ts999/TS999InputBuffer.h"
#include "amps/ts999/TS999OutputBuffer.h"
#include "amps/ts999/TS999ToneLevelCircuit.h"
#include "circuit/AudioProcessorLite.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/OnePoleHighPassFilter.h"

namespace PyrixLib
{

// Circuit-level model of the TS999 overdrive pedal: emitter-follower input
// buffer, coupling high-pass removing the 4.5 V bias, the diode clipping
// amplifier, the tone and level network behind a parameter smoother and an
// emitter-follower output buffer. Volts in, volts across the output load out.
// The three nonlinear node equations (the two followers' emitters and the
// clipper's diode voltage) are each a monotone map of one variable, taken
// from tables of their inverses (the clipper's over the whole drive range),
// built once per process and rate and shared by every pedal (TS999Tables):
// a pedal is ready when constructed or prepared, a moving drive costs what a
// still one does, and the output is a function of the input and the
// settings alone.
//
// Parameter slots (records stay unnamed): 0 on/bypass, 1 drive, 2 tone,
// 3 level, 4 diode mode, 5 ground-leg capacitor switch.
class TS999 : public AudioProcessorLite<double>
{
public:
    static constexpr int kParameterCount = 6;
    enum Parameter : int
    {
        kOnOff = 0,
        kDrive,
        kTone,
        kLevel,
        kDiodeMode,
        kGroundLegSwitch
    };
    static constexpr double kMinimumFeedbackResistance = 51000.0; // R1 at drive 0
    static constexpr double kGroundLegCapacitance = 4.7e-8;       // C1, doubled by the switch
    static constexpr double kGroundLegResistance = 4700.0;        // R2
    static constexpr double kFeedbackCapacitance = 51e-12;        // C2
    static constexpr double kCouplingCutoff = 15.915494309189533; // 100 / (2 pi) Hz

    explicit TS999(float sampleRate);
    ~TS999() override = default;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    // Drive control to the clipper's feedback resistance R1 (not clamped).
    static double feedbackResistanceFor(float drive);

    const TS999InputBuffer& getInputBuffer() const { return inputBuffer; }
    const TS999OutputBuffer& getOutputBuffer() const { return outputBuffer; }
    const TS999DiodeClipper& getClipper() const { return clipper; }
    const FilterParameterChangeSmoother<double, TS999ToneLevelCircuit>& getToneLevel() const { return toneLevel; }
    double getFeedbackResistance() const { return feedbackResistance; }
    double getGroundLegCapacitance() const { return groundLegCapacitance; }
    // Times the rendering found the circuit's state no longer finite and
    // returned the model to its rest state (reset()).
    int64_t getRecoveries() const noexcept { return recoveries; }

private:
    // The block part by part, each through its own sample function.
    void renderByParts(const double* in, double* out, int n);
    // The same for a block whose clipper runs from its table and whose tone
    // and level network is not gliding: every part in locals.
    void renderSettled(const double* in, double* out, int n);

    TS999InputBuffer inputBuffer;
    TS999DiodeClipper clipper;
    FilterParameterChangeSmoother<double, TS999ToneLevelCircuit> toneLevel;
    TS999OutputBuffer outputBuffer;
    OnePoleHighPassFilter couplingFilter;
    double feedbackResistance = kMinimumFeedbackResistance;
    double groundLegCapacitance = kGroundLegCapacitance;
    int64_t recoveries = 0;
};

} // namespace PyrixLib
