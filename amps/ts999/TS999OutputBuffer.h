#pragma once

#include "amps/ts999/TS999InverseTable.h"

namespace PyrixLib
{

// The pedal's emitter-follower output buffer. The base sits at the tone and
// level output plus the 4.5 V bias; the emitter u has Re to ground and drives
// the load RL through C in series with Rs. w is the emitter voltage less the
// drop across Rs, so w - y is the capacitor voltage (a trapezoidal companion).
// The emitter comes from the junction law, by a table of its inverse built
// for the rate (Newton-Raphson where the table does not reach).
class TS999OutputBuffer
{
public:
    struct State
    {
        double capacitorNode = 3.86075; // w'
        double output = 0.0;            // y'
        double capacitorCurrent = 0.0;  // i'
    };

    static constexpr double kSaturationCurrent = 6.7e-15;
    static constexpr double kInverseThermalVoltage = 38.7596899;
    static constexpr double kBiasVoltage = 4.5;
    static constexpr double kCapacitance = 9.999999999999999e-6; // C
    static constexpr double kEmitterResistance = 10000.0;       // Re
    static constexpr double kSeriesResistance = 100.0;          // Rs
    static constexpr double kLoadResistance = 10000.0;          // RL
    static constexpr int kMaxIterations = 100;

    explicit TS999OutputBuffer(double sampleRate);

    // Not the audio thread: builds the junction table for the rate.
    void setSampleRate(double rate);
    // The quiescent point: emitter at 3.86075 V, no output, no current.
    void reset() { state = State{}; }
    // One sample for the tone and level output s; returns the voltage across
    // the load.
    double processSample(double s);

    const State& getState() const { return state; }
    // Emitter voltage of the last sample.
    double getEmitterVoltage() const { return emitter; }

private:
    double sampleRate = 0.0;
    double gc = 0.0;                // 2 fs C
    double nodeConductance = 0.0;   // K = Gs Gl + Gc Gl + Gc Gs
    double emitterConductance = 0.0; // Ge K + Gc Gs Gl
    double outputGain = 0.0;         // Gs / K
    State state;
    double emitter = 3.86075;
    TS999InverseTable junction;
};

} // namespace PyrixLib
