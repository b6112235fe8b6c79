#pragma once

#include "core/String.h"
#include "dsp/dynamics/Gate.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Pyrix
{
// The noise gate effect: one mono double gate with four parameters,
// 0 "Status", 1 "Threshold" (-90 to 0 dB), 2 "Attack" (0.01 to 50 ms) and
// 3 "Decay" (1 to 200 ms). The parameters are defined but not applied by the
// constructor: the gate keeps its construction values (0 dB, 10 ms attack,
// 100 ms release) until the owner sets or applies them.
class NoiseGate : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    enum Parameter : int
    {
        statusParameter = 0,
        thresholdParameter = 1,
        attackParameter = 2,
        decayParameter = 3
    };

    NoiseGate(const String& name, float sampleRate);
    ~NoiseGate() override = default;

    void prepareSampleRate(float rate) override;
    void resetState() override;

    using AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override;

    void parameterChanged(int index, float value) override;

    const Gate<double>& getGate() const { return gate; }

private:
    Gate<double> gate;
};
}
