#pragma once

// The amp and cabinet simulators the processor runs. Until the amp
// simulator's implementation is part of the tree, a pass-through stand-in
// with its parameters and entry points takes its place, so the chain and the
// dispatch can be built and tested around it.

#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ParameterRange.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>
#include <cstring>

#if PYRIX_HAVE_AMP_SIMULATOR
#include "simulators/AmpSimulator.h"
using AmpSimulatorStage = AmpSimulator;
#else
// Stand-in: 51 parameters ("OD Status", "OD Model", "Amp Status", "Amp Model",
// ...), the overdrive slot switch, and a mono pass-through.
class AmpSimulatorStage : public Pyrix::ProgrammableSpecializedAudioProcessor<double>
{
public:
    static constexpr int kNumParameters = 51;

    explicit AmpSimulatorStage(float sampleRate)
        : Pyrix::ProgrammableSpecializedAudioProcessor<double>("Amp Simulator", kNumParameters, 1, 1, sampleRate)
    {
        const Pyrix::ParameterRange unit(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
        for (int i = 0; i < kNumParameters; ++i)
            defineParameter(i, Pyrix::String(i, "Amp Simulator %i"), 0.5f, unit);
    }
    void setOverdriveSlotEnabled(bool enabled) { overdriveSlotEnabled = enabled; }
    bool isOverdriveSlotEnabled() const { return overdriveSlotEnabled; }

    using Pyrix::AudioProcessor::renderMono;
    void renderMono(const double* in, double* out, std::int32_t n) override
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(double));
    }

private:
    std::atomic<bool> overdriveSlotEnabled{true};
};
#endif

#include "simulators/CabSimulator.h"
using CabSimulatorStage = CabSimulator;
