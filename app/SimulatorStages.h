#pragma once

// The amp and cabinet simulators the processor runs. Until a simulator's
// implementation is part of the tree, a pass-through stand-in with the same
// parameters, metadata and entry points takes its place, so the chain, the
// dispatch and the metadata roads can be built and tested around it.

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

#if PYRIX_HAVE_CAB_SIMULATOR
#include "simulators/CabSimulator.h"
using CabSimulatorStage = CabSimulator;
#else
// Stand-in: the 22 parameters, the five metadata keys with their checks
// (a built-in cabinet "Cab 1" to "Cab 64"; a user file that exists), and a
// pass-through in every form.
class CabSimulatorStage : public Pyrix::ProgrammableSpecializedAudioProcessor<float>
{
public:
    static constexpr int kNumParameters = 22;
    static constexpr int kNumBuiltInCabinets = 64;

    explicit CabSimulatorStage(float sampleRate)
        : Pyrix::ProgrammableSpecializedAudioProcessor<float>("Cab Simulator", kNumParameters, 2, 2, sampleRate)
    {
        static const char* const names[kNumParameters] = {
            "Cab Status", "Cab Model", "Cab Mic X", "Cab Mic Y", "Cab Mic Z", "Cab Mic W", "Cab HPF", "Cab LPF",
            "Cab Resonance", "Cab Phase", "Cab Level", "Cab2 Model", "Cab2 Mic X", "Cab2 Mic Y", "Cab2 Mic Z",
            "Cab2 Mic W", "Cab2 HPF", "Cab2 LPF", "Cab2 Resonance", "Cab2 Phase", "Cab2 Level", "Balance"};
        const Pyrix::ParameterRange unit(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
        for (int i = 0; i < kNumParameters; ++i)
            defineParameter(i, names[i], 0.5f, unit);
        defineMetadata("IRPath", Pyrix::Variant(Pyrix::String("")));
        defineMetadata("InternalCabinet", Pyrix::Variant(Pyrix::String("Cab 1")));
        defineMetadata("AmpLock", Pyrix::Variant(false));
        defineMetadata("IRPath2", Pyrix::Variant(Pyrix::String("")));
        defineMetadata("InternalCabinet2", Pyrix::Variant(Pyrix::String("Cab 1")));
    }

    Pyrix::Result validateMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override
    {
        if (key == Pyrix::String("InternalCabinet") || key == Pyrix::String("InternalCabinet2"))
        {
            const Pyrix::String name = value.isString() ? value.getString() : Pyrix::String();
            for (int i = 1; i <= kNumBuiltInCabinets; ++i)
                if (name == Pyrix::String(i, "Cab %i"))
                    return Pyrix::Result(true, "OK");
            return Pyrix::Result(false, Pyrix::String("Cabinet named '") + name + "' does not exist");
        }
        if (key == Pyrix::String("IRPath") || key == Pyrix::String("IRPath2"))
        {
            if (value.isNull() || (value.isString() && value.getString().isNullOrEmpty()))
                return Pyrix::Result(true, "OK");
            const Pyrix::String path = value.isString() ? value.getString() : Pyrix::String("");
            if (!Pyrix::File(path).exists())
                return Pyrix::Result(false, Pyrix::String("File: ") + path + " does not exist");
        }
        return Pyrix::Result(true, "OK");
    }

    using Pyrix::AudioProcessor::renderMono;
    using Pyrix::AudioProcessor::renderMonoToStereo;
    using Pyrix::AudioProcessor::renderStereo;
    void renderMono(const float* in, float* out, std::int32_t n) override { copy(in, out, n); }
    void renderMonoToStereo(const float* in, float* outL, float* outR, std::int32_t n) override
    {
        copy(in, outL, n);
        copy(in, outR, n);
    }
    void renderStereo(const float* inL, const float* inR, float* outL, float* outR, std::int32_t n) override
    {
        copy(inL, outL, n);
        copy(inR, outR, n);
    }

private:
    static void copy(const float* in, float* out, std::int32_t n)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(float));
    }
};
#endif
