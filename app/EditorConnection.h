#pragma once

#include "dsp/tuner/TunerReading.h"
#include "framework/ParameterRange.h"

// What the product's editor reads from the processor and sends to it beside
// the host parameters and the metadata of the application: the level meters
// and the held input peak, the tuner's readings and its two switches, and
// the range of the delay time. The main editor takes it from the processor
// once and hands it to the views that need it, so that no view depends on
// the processor's class.
//
// Threads. The level readings are atomics that the audio thread writes:
// any thread reads them without a lock. The tuner's readings and commands
// belong to the message thread (the views' refresh timer); the audio thread
// takes a switched tuner over at its next block, without a lock.
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    // ---- Level readings (any thread, lock-free) ---------------------------------
    // The peak level (linear) of input channel 0 or 1, after the input gain.
    virtual float getInputLevel(int channel) const = 0;
    // The peak level (linear) of output channel 0 or 1.
    virtual float getOutputLevel(int channel) const = 0;
    // The largest absolute sample of input channel 0 before the input gain,
    // since the held peak was last reset.
    virtual float getHeldInputPeak() const = 0;
    // Sets the held input peak to 0; the audio thread raises it again from
    // its next block.
    virtual void resetHeldInputPeak() = 0;

    // ---- Delay (any thread) -----------------------------------------------------
    // The range of the delay time in ms that the delays' "Delay Time" maps
    // its normalised value into (fixed when the chain is built).
    virtual Pyrix::ParameterRange getDelayTimeRange() const = 0;

    // ---- Tuner (message thread) -------------------------------------------------
    // The latest analysis of the tuner; no side effect.
    virtual void getTunerReading(Pyrix::TunerReading& reading) = 0;
    // The needle position (0..1, 0.5 in tune); every call advances the
    // needle's smoothing by one step.
    virtual double getTunerSmoothedPosition() = 0;
    // The reference pitch of A in Hz.
    virtual double getTunerCalibrationFrequency() const = 0;
    // Whether the tuner runs (its "Status" at 0.5 or above).
    virtual bool isTunerRunning() const = 0;
    // Switches the tuner on or off ("Status" 1 or 0). The tuner costs
    // processing only while it runs: the editor runs it while a tuner view
    // shows.
    virtual void setTunerRunning(bool running) = 0;
    // Mutes or unmutes the output while the tuner runs ("Mute" 1 or 0); a
    // tuner that already holds the value is left alone.
    virtual void setTunerMuted(bool muted) = 0;
};
