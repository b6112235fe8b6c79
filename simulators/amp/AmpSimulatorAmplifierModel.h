#pragma once

#include <cstdint>
#include <memory>

#include "circuit/AudioProcessorLite.h"
#include "core/Array.h"
#include "core/VicanekFilter.h"
#include "simulators/amp/AmpSimulator.h"

/**
    One amplifier model as a framework processor: a fixed equalisation before
    the circuit (preFilters, in array order), the circuit adapter, a fixed
    equalisation after it (postFilters) and a fixed output gain.

    Its parameters are the circuit's, by the circuit's own indices, without
    names or ranges: a change reaches the circuit through
    setRecordedParameter (its record, then its setParameter). The circuit's own "Status" decides whether it renders; the
    frame never changes the circuit's state. While the frame is bypassed
    (processing state 11) neither the filters nor the circuit run, so their
    state stands still.
*/
class AmpSimulator::AmplifierModel : public Pyrix::ProgrammableSpecializedAudioProcessor<double>
{
public:
    using Filter = Pyrix::VicanekFilter<double>;
    using Filters = Pyrix::Array<Filter>;

    /** Takes the circuit and both arrays (each holds at least one filter);
        the caller's pointers are left empty. Designs nothing and does not
        prepare the circuit. */
    AmplifierModel(std::unique_ptr<AudioProcessorLite<double>>&& circuit, std::unique_ptr<Filters>&& preFilters,
                   std::unique_ptr<Filters>&& postFilters, double outputGain, float sampleRate);
    ~AmplifierModel() override;

    /** A designed filter of the given type: gain and output gain from
        decibels (single precision), mix 1, empty history. For the peaking
        type (3) the magnitude is 1 at 0 Hz and the gain at the centre
        frequency, with the output gain as a broadband factor on top. */
    static Filter setModelEqFilter(int type, float frequency, float q, float gainDb, float outputGainDb,
                                   float sampleRate);
    /** count flat filters (peaking, 1000 Hz, Q 0.70710677, 0 dB, output 0 dB)
        designed at the rate. */
    static std::unique_ptr<Filters> makeFlatFilters(int count, float sampleRate);

    /** Redesigns every filter at the new rate (histories kept) after the
        circuit's rate is stored and the circuit prepared. Reached through
        setSampleRate only when the rate differs. */
    void prepareSampleRate(float rate) override;
    /** Resets the circuit and clears every filter's history. */
    void resetState() override;
    /** Indices outside the circuit's table do nothing. */
    void parameterChanged(int index, float value) override;

    using Pyrix::AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override;

    AudioProcessorLite<double>& getCircuit() const { return *circuit; }
    const Filters& getPreFilters() const { return *preFilters; }
    const Filters& getPostFilters() const { return *postFilters; }
    double getOutputGain() const { return outputGain; }

    /** Whether a filter's response is unity by design: a peaking filter at
        0 dB with output 0 dB and mix 1 (the array's starting filter). Its
        designed coefficients only cancel to rounding error, so running it
        would cost a recursion per sample for nothing: renderMono skips an
        array made only of unity filters (read each block, since the
        simulator writes its equalisation into the arrays after it built the
        frame). */
    static bool isUnity(const Filter& filter);

private:
    std::unique_ptr<AudioProcessorLite<double>> circuit;
    std::unique_ptr<Filters> preFilters;
    std::unique_ptr<Filters> postFilters;
    double outputGain;
};
