#pragma once

#include <cstdint>
#include <memory>

namespace PyrixLib
{
// One entry of a processor's parameter table. The name is static text that
// the table does not own.
struct ParameterRecord
{
    int32_t index = -1;
    const char* name = nullptr;
    float value = 0.5f;
    float defaultValue = 0.5f;
};

// The processor interface of the circuit library: every amp model and the
// pedal derive from it. All audio calls go through three stored functions,
// so switching between processing and bypass re-points them instead of
// testing a flag per block.
template <class T>
class AudioProcessorLite
{
public:
    // Values of state and forcedState.
    static constexpr int32_t kActiveState = 10;   // processing (forcedState: not forced)
    static constexpr int32_t kBypassedState = 11; // bypassed (forcedState: forced bypass)

    using MonoFunction = void (AudioProcessorLite::*)(const T* in, T* out, int n);
    using MonoToStereoFunction = void (AudioProcessorLite::*)(const T* in, T* outL, T* outR, int n);
    using StereoFunction = void (AudioProcessorLite::*)(const T* inL, const T* inR, T* outL, T* outR, int n);

    AudioProcessorLite(const AudioProcessorLite&) = delete;
    AudioProcessorLite& operator=(const AudioProcessorLite&) = delete;

    virtual ~AudioProcessorLite() = default;

    virtual void processMono(const T* in, T* out, int n) { (this->*monoFunction)(in, out, n); }
    virtual void processMonoToStereo(const T* in, T* outL, T* outR, int n)
    {
        (this->*monoToStereoFunction)(in, outL, outR, n);
    }
    virtual void processStereo(const T* inL, const T* inR, T* outL, T* outR, int n)
    {
        (this->*stereoFunction)(inL, inR, outL, outR, n);
    }

    virtual void prepare(float /*sampleRate*/) {}
    virtual void setParameter(int /*index*/, float /*value*/) {}
    virtual void reset() {}

    virtual void renderMono(const T* /*in*/, T* /*out*/, int /*n*/) {}
    virtual void renderMonoToStereo(const T* /*in*/, T* /*outL*/, T* /*outR*/, int /*n*/) {}
    virtual void renderStereo(const T* /*inL*/, const T* /*inR*/, T* /*outL*/, T* /*outR*/, int /*n*/) {}

    // Forward copies, four samples per step, then the rest. With in and out
    // the same buffer the data stays as it was.
    virtual void bypassMono(const T* in, T* out, int n)
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            out[i] = in[i];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i + 2];
            out[i + 3] = in[i + 3];
        }
        for (; i < n; ++i)
            out[i] = in[i];
    }

    virtual void bypassMonoToStereo(const T* in, T* outL, T* outR, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const T x = in[i];
            outL[i] = x;
            outR[i] = x;
        }
    }

    virtual void bypassStereo(const T* inL, const T* inR, T* outL, T* outR, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const T l = inL[i];
            const T r = inR[i];
            outL[i] = l;
            outR[i] = r;
        }
    }

    // The one road of a value into a processor by the processor's own
    // numbering: record index takes the value, then setParameter hears it
    // (the models read their record as the control's current value). An
    // index outside the table changes nothing.
    void setRecordedParameter(int32_t index, float value)
    {
        if (index < 0 || index >= parameterCount)
            return;
        parameters[index].value = value;
        setParameter(index, value);
    }

    // Points the stored functions at the render or bypass set, as the
    // effective state (forcedState unless it is 10, then state) says; any
    // other effective value changes nothing.
    void updateProcessFunctions()
    {
        int32_t effective = forcedState;
        if (effective == kActiveState)
            effective = state;

        if (effective == kActiveState)
        {
            monoFunction = &AudioProcessorLite::renderMono;
            monoToStereoFunction = &AudioProcessorLite::renderMonoToStereo;
            stereoFunction = &AudioProcessorLite::renderStereo;
        }
        else if (effective == kBypassedState)
        {
            monoFunction = &AudioProcessorLite::bypassMono;
            monoToStereoFunction = &AudioProcessorLite::bypassMonoToStereo;
            stereoFunction = &AudioProcessorLite::bypassStereo;
        }
    }

    float sampleRate = 0.0f;
    std::unique_ptr<ParameterRecord[]> parameters;
    int32_t parameterCount = 0;
    int32_t forcedState = kActiveState;
    int32_t state = kActiveState;
    MonoFunction monoFunction = &AudioProcessorLite::renderMono;
    MonoToStereoFunction monoToStereoFunction = &AudioProcessorLite::renderMonoToStereo;
    StereoFunction stereoFunction = &AudioProcessorLite::renderStereo;

protected:
    // Rate and table size; every record starts as {-1, no name, 0.5, 0.5}
    // and the processor starts active.
    AudioProcessorLite(float rate, int count)
        : sampleRate(rate), parameters(new ParameterRecord[count > 0 ? count : 0]),
          parameterCount(count > 0 ? count : 0)
    {}

    // The common handling of parameter 0 "Status": 0.5 or more processes,
    // less bypasses; the stored functions change only when the state does.
    void applyStatusParameter(float value)
    {
        const int32_t newState = (value >= 0.5f) ? kActiveState : kBypassedState;
        if (newState != state)
        {
            state = newState;
            updateProcessFunctions();
        }
    }
};
} // namespace PyrixLib

// The plug-in-side twin that the model adapters implement: the same class.
template <class T>
using AudioProcessorLite = PyrixLib::AudioProcessorLite<T>;
using ParameterRecord = PyrixLib::ParameterRecord;
