#pragma once

#include "amps/ts999/TS999ClipperTable.h"
#include "amps/ts999/TS999InverseTable.h"

#include <future>
#include <memory>

namespace PyrixLib
{

// The pedal's lookup tables for one sample rate: the inverse junction laws of
// the two emitter followers and the clipper's node equation over the whole
// drive range, for both diode pairs. They depend on the rate alone, so every
// pedal of the process running at that rate shares one read-only set.
class TS999Tables
{
public:
    // The set for rate, built on the first request and shared by every later
    // caller while any holds it; safe to call from several threads at once.
    // Not the audio thread: the first request at a rate builds the tables
    // (some tens of milliseconds).
    static std::shared_ptr<const TS999Tables> forRate(double rate);

    explicit TS999Tables(double rate);

    TS999Tables(const TS999Tables&) = delete;
    TS999Tables& operator=(const TS999Tables&) = delete;

    double getSampleRate() const { return sampleRate; }
    const TS999InverseTable& getInputJunction() const { return inputJunction; }
    const TS999InverseTable& getOutputJunction() const { return outputJunction; }
    // The clipper's table for the pedal's diodes (kShockleyAntiparallelDiodes)
    // and feedback capacitor, symmetric or asymmetric pair.
    const TS999ClipperTable& getClipper(bool asymmetric) const
    {
        return asymmetric ? asymmetricClipper : symmetricClipper;
    }

private:
    TS999Tables(double rate, std::future<TS999ClipperTable> asymmetric);

    double sampleRate;
    TS999InverseTable inputJunction, outputJunction;
    TS999ClipperTable symmetricClipper, asymmetricClipper;
};

} // namespace PyrixLib
