#include "framework/AudioProcessor.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Pyrix
{
namespace
{
constexpr std::int32_t tailChunkSize = 32;

template <typename T>
void copySamples(const T* in, T* out, std::int32_t n)
{
    if (in != out && n > 0)
        std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(T));
}

template <typename T>
void clearSamples(T* out, std::int32_t n)
{
    if (n > 0)
        std::memset(out, 0, static_cast<std::size_t>(n) * sizeof(T));
}

template <typename T>
void clearTwo(T* out1, T* out2, std::int32_t n)
{
    clearSamples(out1, n);
    clearSamples(out2, n);
}

// A duration in samples as int32: NaN gives 0, values beyond the int32 range
// saturate.
std::int32_t toSampleCount(double samples)
{
    if (std::isnan(samples))
        return 0;
    if (samples >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (samples <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<std::int32_t>(samples);
}

// Routine-table entries: plain functions that forward to the processor's
// virtual routine of their group and form, named by Routine.
template <typename T, void (AudioProcessor::*Routine)(const T*, T*, std::int32_t)>
void monoEntry(AudioProcessor& p, const T* in, T* out, std::int32_t n)
{
    (p.*Routine)(in, out, n);
}
template <typename T, void (AudioProcessor::*Routine)(const T*, T*, T*, std::int32_t)>
void oneToTwoEntry(AudioProcessor& p, const T* in, T* out1, T* out2, std::int32_t n)
{
    (p.*Routine)(in, out1, out2, n);
}
template <typename T, void (AudioProcessor::*Routine)(const T*, const T*, T*, T*, std::int32_t)>
void twoToTwoEntry(AudioProcessor& p, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    (p.*Routine)(in1, in2, out1, out2, n);
}

template <typename T>
void multichannelCopy(AudioProcessor&, const T* const* inputs, T* const* outputs, std::int32_t numInputs,
                      std::int32_t numOutputs, std::int32_t n)
{
    for (std::int32_t i = 0; i < numInputs && i < numOutputs; ++i)
        copySamples(inputs[i], outputs[i], n);
}

template <typename T>
void multichannelClear(AudioProcessor&, const T* const*, T* const* outputs, std::int32_t, std::int32_t numOutputs,
                       std::int32_t n)
{
    for (std::int32_t i = 0; i < numOutputs; ++i)
        clearSamples(outputs[i], n);
}

template <typename T>
void multichannelMono(AudioProcessor& p, const T* const* inputs, T* const* outputs, std::int32_t, std::int32_t,
                      std::int32_t n)
{
    p.processMono(inputs[p.getInputChannel()], outputs[p.getOutputChannel()], n);
}

template <typename T>
void multichannelMonoToDual(AudioProcessor& p, const T* const* inputs, T* const* outputs, std::int32_t, std::int32_t,
                            std::int32_t n)
{
    p.processMonoToDual(inputs[p.getInputChannel()], outputs[0], outputs[1], n);
}

template <typename T>
void multichannelMonoToStereo(AudioProcessor& p, const T* const* inputs, T* const* outputs, std::int32_t, std::int32_t,
                              std::int32_t n)
{
    p.processMonoToStereo(inputs[p.getInputChannel()], outputs[0], outputs[1], n);
}

template <typename T>
void multichannelStereo(AudioProcessor& p, const T* const* inputs, T* const* outputs, std::int32_t, std::int32_t,
                        std::int32_t n)
{
    p.processStereo(inputs[0], inputs[1], outputs[0], outputs[1], n);
}

template <typename T>
void multichannelDualMono(AudioProcessor& p, const T* const* inputs, T* const* outputs, std::int32_t, std::int32_t,
                          std::int32_t n)
{
    p.processDualMono(inputs[0], inputs[1], outputs[0], outputs[1], n);
}
}

AudioProcessor::AudioProcessor(std::int32_t numInputs_, std::int32_t numOutputs_, float rate)
    : AudioComponent(rate), numInputs(numInputs_), numOutputs(numOutputs_), transitionRate(rate)
{
    transitionLength.store(toSampleCount(std::ceil(static_cast<double>(rate) * defaultTransitionMs / 1000.0)),
                           std::memory_order_relaxed);
    updateRoutines();
}

void AudioProcessor::setSampleRate(float rate)
{
    transitionLength.store(toSampleCount(std::ceil(static_cast<double>(rate) * transitionMs / 1000.0)),
                           std::memory_order_relaxed);
    transitionRate = rate;
    AudioComponent::setSampleRate(rate);
}

std::int32_t AudioProcessor::getEffectiveState() const
{
    const std::int32_t master = masterState.load(std::memory_order_relaxed);
    return master != ProcessingState::Active ? master : processingState.load(std::memory_order_relaxed);
}

template <typename T>
void AudioProcessor::setStateRoutines(std::int32_t state)
{
    Routines<T>& r = routinesFor<T>();
    const auto relaxed = std::memory_order_relaxed;
    switch (state)
    {
        case ProcessingState::Active:
            r.mono.store(&monoEntry<T, &AudioProcessor::renderMono>, relaxed);
            r.monoToDual.store(&oneToTwoEntry<T, &AudioProcessor::renderMonoToDual>, relaxed);
            r.monoToStereo.store(&oneToTwoEntry<T, &AudioProcessor::renderMonoToStereo>, relaxed);
            r.stereo.store(&twoToTwoEntry<T, &AudioProcessor::renderStereo>, relaxed);
            r.dualMono.store(&twoToTwoEntry<T, &AudioProcessor::renderDualMono>, relaxed);
            break;
        case ProcessingState::Bypassed:
            r.mono.store(&monoEntry<T, &AudioProcessor::bypassMono>, relaxed);
            r.monoToDual.store(&oneToTwoEntry<T, &AudioProcessor::bypassMonoToDual>, relaxed);
            r.monoToStereo.store(&oneToTwoEntry<T, &AudioProcessor::bypassMonoToStereo>, relaxed);
            r.stereo.store(&twoToTwoEntry<T, &AudioProcessor::bypassStereo>, relaxed);
            r.dualMono.store(&twoToTwoEntry<T, &AudioProcessor::bypassDualMono>, relaxed);
            r.multichannel.store(&multichannelCopy<T>, relaxed);
            break;
        case ProcessingState::Muted:
            r.mono.store(&monoEntry<T, &AudioProcessor::muteMono>, relaxed);
            r.monoToDual.store(&oneToTwoEntry<T, &AudioProcessor::muteMonoToDual>, relaxed);
            r.monoToStereo.store(&oneToTwoEntry<T, &AudioProcessor::muteMonoToStereo>, relaxed);
            r.stereo.store(&twoToTwoEntry<T, &AudioProcessor::muteStereo>, relaxed);
            r.dualMono.store(&twoToTwoEntry<T, &AudioProcessor::muteDualMono>, relaxed);
            r.multichannel.store(&multichannelClear<T>, relaxed);
            break;
        case ProcessingState::MutedRunIn:
            r.mono.store(&monoEntry<T, &AudioProcessor::runInMono>, relaxed);
            r.monoToDual.store(&oneToTwoEntry<T, &AudioProcessor::runInMonoToDual>, relaxed);
            r.monoToStereo.store(&oneToTwoEntry<T, &AudioProcessor::runInMonoToStereo>, relaxed);
            r.stereo.store(&twoToTwoEntry<T, &AudioProcessor::runInStereo>, relaxed);
            r.dualMono.store(&twoToTwoEntry<T, &AudioProcessor::runInDualMono>, relaxed);
            break;
        case ProcessingState::BypassWithTail:
            r.mono.store(&monoEntry<T, &AudioProcessor::tailMono>, relaxed);
            r.monoToDual.store(&oneToTwoEntry<T, &AudioProcessor::tailMonoToDual>, relaxed);
            r.monoToStereo.store(&oneToTwoEntry<T, &AudioProcessor::tailMonoToStereo>, relaxed);
            r.stereo.store(&twoToTwoEntry<T, &AudioProcessor::tailStereo>, relaxed);
            r.dualMono.store(&twoToTwoEntry<T, &AudioProcessor::tailDualMono>, relaxed);
            break;
        default:
            break;
    }
}

template <typename T>
void AudioProcessor::setChannelRoutine(std::int32_t mode)
{
    typename Routines<T>::Multichannel routine = &multichannelClear<T>;
    switch (mode)
    {
        case ChannelMode::Mono:
            routine = &multichannelMono<T>;
            break;
        case ChannelMode::MonoToDual:
            routine = &multichannelMonoToDual<T>;
            break;
        case ChannelMode::MonoToStereo:
            routine = &multichannelMonoToStereo<T>;
            break;
        case ChannelMode::Stereo:
            routine = &multichannelStereo<T>;
            break;
        case ChannelMode::DualMono:
            routine = &multichannelDualMono<T>;
            break;
        default:
            break;
    }
    routinesFor<T>().multichannel.store(routine, std::memory_order_relaxed);
}

void AudioProcessor::updateRoutines()
{
    const std::int32_t state = getEffectiveState();
    if (state < ProcessingState::Active || state > ProcessingState::BypassWithTail)
        return;

    setStateRoutines<float>(state);
    setStateRoutines<double>(state);
    if (state == ProcessingState::MutedRunIn || state == ProcessingState::BypassWithTail)
        transitionElapsed.store(0, std::memory_order_relaxed);
    if (state == ProcessingState::Bypassed || state == ProcessingState::Muted)
        return;

    const std::int32_t own = processingState.load(std::memory_order_relaxed);
    if (own != ProcessingState::Bypassed && own != ProcessingState::Muted)
    {
        updateChannelRoutine();
        channelModeChanged(channelMode.load(std::memory_order_relaxed));
    }
}

void AudioProcessor::updateChannelRoutine()
{
    const std::int32_t mode = channelMode.load(std::memory_order_relaxed);
    setChannelRoutine<float>(mode);
    setChannelRoutine<double>(mode);
}

void AudioProcessor::advanceTransition(std::int32_t n)
{
    const std::int32_t before = transitionElapsed.load(std::memory_order_relaxed);
    const std::int32_t elapsed = n > 0 && before > INT32_MAX - n ? INT32_MAX : before + n;
    transitionElapsed.store(elapsed, std::memory_order_relaxed);

    const std::int32_t target = transitionTarget.load(std::memory_order_relaxed);
    if (elapsed >= transitionLength.load(std::memory_order_relaxed) &&
        target != processingState.load(std::memory_order_relaxed))
    {
        processingStateChanging(target);
        processingState.store(target, std::memory_order_relaxed);
        updateRoutines();
        processingStateChanged(target);
    }
}

void AudioProcessor::setProcessingState(std::int32_t state)
{
    if (state == processingState.load(std::memory_order_relaxed))
        return;
    processingStateChanging(state);
    processingState.store(state, std::memory_order_relaxed);
    updateRoutines();
    processingStateChanged(state);
}

void AudioProcessor::setMasterState(std::int32_t state, bool force)
{
    if (state == masterState.load(std::memory_order_relaxed))
        return;
    masterStateChanging(state, force);
    masterState.store(state, std::memory_order_relaxed);
    const std::int32_t own = processingState.load(std::memory_order_relaxed);
    // Without force a running transition keeps its routines until it ends.
    if (force || (own != ProcessingState::MutedRunIn && own != ProcessingState::BypassWithTail))
        updateRoutines();
    masterStateChanged(state);
}

void AudioProcessor::setChannelMode(std::int32_t mode)
{
    channelMode.store(mode, std::memory_order_relaxed);
    const std::int32_t own = processingState.load(std::memory_order_relaxed);
    if (own == ProcessingState::Bypassed || own == ProcessingState::Muted)
        return; // takes effect at the next rebuild
    updateChannelRoutine();
    channelModeChanged(mode);
}

void AudioProcessor::setTransition(float ms, std::int32_t targetState, bool restart)
{
    transitionLength.store(toSampleCount(std::ceil(ms * transitionRate / 1000.0f)), std::memory_order_relaxed);
    transitionMs = ms;
    transitionTarget.store(targetState, std::memory_order_relaxed);
    if (restart)
        transitionElapsed.store(0, std::memory_order_relaxed);
}

void AudioProcessor::setTempo(float bpm)
{
    if (bpm == tempo.load(std::memory_order_relaxed))
        return; // a NaN never compares equal, so it is always taken
    tempo.store(bpm, std::memory_order_relaxed);
    tempoChanged(bpm);
}

bool AudioProcessor::supportsChannelMode(std::int32_t mode) const
{
    if (numInputs <= 0 || numOutputs <= 0)
        return false;
    switch (mode)
    {
        case ChannelMode::Mono:
            return true;
        case ChannelMode::MonoToDual:
        case ChannelMode::MonoToStereo:
            return numOutputs > 1;
        case ChannelMode::Stereo:
        case ChannelMode::DualMono:
            return numInputs >= 2 && numOutputs >= 2;
        default:
            return false;
    }
}

float AudioProcessor::getLatency() const
{
    if (masterState.load(std::memory_order_relaxed) == ProcessingState::Bypassed ||
        processingState.load(std::memory_order_relaxed) == ProcessingState::Bypassed)
        return getBypassLatency();
    return getProcessingLatency();
}

float AudioProcessor::getProcessingLatency() const
{
    return 0.0f;
}

float AudioProcessor::getBypassLatency() const
{
    return 0.0f;
}

void AudioProcessor::tempoChanged(float)
{}

void AudioProcessor::masterStateChanging(std::int32_t, bool)
{}

void AudioProcessor::masterStateChanged(std::int32_t)
{}

void AudioProcessor::processingStateChanging(std::int32_t)
{}

void AudioProcessor::processingStateChanged(std::int32_t)
{}

void AudioProcessor::channelModeChanged(std::int32_t)
{}

void AudioProcessor::ensureInputBuffers(std::int32_t)
{}

void AudioProcessor::ensureOutputBuffers(std::int32_t)
{}

// The float and the double path, defined once for a sample type T.
// Public entries: one indirect call through the routine table.
#define PYRIX_DEFINE_AUDIO_PROCESSOR_PATH(T)                                                                           \
    void AudioProcessor::processChannels(const T* const* inputs, T* const* outputs, std::int32_t numIn,                \
                                         std::int32_t numOut, std::int32_t n)                                          \
    {                                                                                                                  \
        routinesFor<T>().multichannel.load(std::memory_order_relaxed)(*this, inputs, outputs, numIn, numOut, n);       \
    }                                                                                                                  \
    void AudioProcessor::processMono(const T* in, T* out, std::int32_t n)                                              \
    {                                                                                                                  \
        routinesFor<T>().mono.load(std::memory_order_relaxed)(*this, in, out, n);                                      \
    }                                                                                                                  \
    void AudioProcessor::processMonoToDual(const T* in, T* out1, T* out2, std::int32_t n)                              \
    {                                                                                                                  \
        routinesFor<T>().monoToDual.load(std::memory_order_relaxed)(*this, in, out1, out2, n);                         \
    }                                                                                                                  \
    void AudioProcessor::processMonoToStereo(const T* in, T* outL, T* outR, std::int32_t n)                            \
    {                                                                                                                  \
        routinesFor<T>().monoToStereo.load(std::memory_order_relaxed)(*this, in, outL, outR, n);                       \
    }                                                                                                                  \
    void AudioProcessor::processStereo(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n)                   \
    {                                                                                                                  \
        routinesFor<T>().stereo.load(std::memory_order_relaxed)(*this, inL, inR, outL, outR, n);                       \
    }                                                                                                                  \
    void AudioProcessor::processDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                 \
    {                                                                                                                  \
        routinesFor<T>().dualMono.load(std::memory_order_relaxed)(*this, in1, in2, out1, out2, n);                     \
    }                                                                                                                  \
    /* Base render routines. */                                                                                        \
    void AudioProcessor::renderMono(const T*, T*, std::int32_t)                                                        \
    {}                                                                                                                 \
    void AudioProcessor::renderMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)                             \
    {                                                                                                                  \
        renderMono(in, out1, n);                                                                                       \
        copySamples<T>(out1, out2, n);                                                                                 \
    }                                                                                                                  \
    void AudioProcessor::renderMonoToDual(const T* in, T* out1, T* out2, std::int32_t n)                               \
    {                                                                                                                  \
        renderMono(in, out1, n);                                                                                       \
        copySamples<T>(out1, out2, n);                                                                                 \
    }                                                                                                                  \
    void AudioProcessor::renderStereo(const T*, const T*, T*, T*, std::int32_t)                                        \
    {}                                                                                                                 \
    void AudioProcessor::renderDualMono(const T*, const T*, T*, T*, std::int32_t)                                      \
    {}                                                                                                                 \
    /* Muted routines. */                                                                                              \
    void AudioProcessor::muteMono(const T*, T* out, std::int32_t n)                                                    \
    {                                                                                                                  \
        clearSamples(out, n);                                                                                          \
    }                                                                                                                  \
    void AudioProcessor::muteMonoToDual(const T*, T* out1, T* out2, std::int32_t n)                                    \
    {                                                                                                                  \
        clearTwo(out1, out2, n);                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::muteMonoToStereo(const T*, T* out1, T* out2, std::int32_t n)                                  \
    {                                                                                                                  \
        clearTwo(out1, out2, n);                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::muteStereo(const T*, const T*, T* out1, T* out2, std::int32_t n)                              \
    {                                                                                                                  \
        clearTwo(out1, out2, n);                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::muteDualMono(const T*, const T*, T* out1, T* out2, std::int32_t n)                            \
    {                                                                                                                  \
        clearTwo(out1, out2, n);                                                                                       \
    }                                                                                                                  \
    /* Run-in routines. */                                                                                             \
    void AudioProcessor::runInMono(const T* in, T* out, std::int32_t n)                                                \
    {                                                                                                                  \
        runInMonoImpl(in, out, n);                                                                                     \
    }                                                                                                                  \
    void AudioProcessor::runInMonoToDual(const T* in, T* out1, T* out2, std::int32_t n)                                \
    {                                                                                                                  \
        runInOneToTwoImpl(in, out1, out2, n, false);                                                                   \
    }                                                                                                                  \
    void AudioProcessor::runInMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)                              \
    {                                                                                                                  \
        runInOneToTwoImpl(in, out1, out2, n, true);                                                                    \
    }                                                                                                                  \
    void AudioProcessor::runInStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                     \
    {                                                                                                                  \
        runInTwoToTwoImpl(in1, in2, out1, out2, n, true);                                                              \
    }                                                                                                                  \
    void AudioProcessor::runInDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                   \
    {                                                                                                                  \
        runInTwoToTwoImpl(in1, in2, out1, out2, n, false);                                                             \
    }                                                                                                                  \
    /* Tail routines. */                                                                                               \
    void AudioProcessor::tailMono(const T* in, T* out, std::int32_t n)                                                 \
    {                                                                                                                  \
        tailMonoImpl(in, out, n);                                                                                      \
    }                                                                                                                  \
    void AudioProcessor::tailMonoToDual(const T* in, T* out1, T* out2, std::int32_t n)                                 \
    {                                                                                                                  \
        tailOneToTwoImpl(in, out1, out2, n, false);                                                                    \
    }                                                                                                                  \
    void AudioProcessor::tailMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)                               \
    {                                                                                                                  \
        tailOneToTwoImpl(in, out1, out2, n, true);                                                                     \
    }                                                                                                                  \
    void AudioProcessor::tailStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                      \
    {                                                                                                                  \
        tailTwoToTwoImpl(in1, in2, out1, out2, n, true);                                                               \
    }                                                                                                                  \
    void AudioProcessor::tailDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                    \
    {                                                                                                                  \
        tailTwoToTwoImpl(in1, in2, out1, out2, n, false);                                                              \
    }                                                                                                                  \
    /* Bypass routines. */                                                                                             \
    void AudioProcessor::bypassMono(const T* in, T* out, std::int32_t n)                                               \
    {                                                                                                                  \
        copySamples(in, out, n);                                                                                       \
    }                                                                                                                  \
    void AudioProcessor::bypassMonoToDual(const T* in, T* out1, T* out2, std::int32_t n)                               \
    {                                                                                                                  \
        copySamples(in, out1, n);                                                                                      \
        copySamples(in, out2, n);                                                                                      \
    }                                                                                                                  \
    void AudioProcessor::bypassMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)                             \
    {                                                                                                                  \
        copySamples(in, out1, n);                                                                                      \
        copySamples(in, out2, n);                                                                                      \
    }                                                                                                                  \
    void AudioProcessor::bypassStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                    \
    {                                                                                                                  \
        copySamples(in1, out1, n);                                                                                     \
        copySamples(in2, out2, n);                                                                                     \
    }                                                                                                                  \
    void AudioProcessor::bypassDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)                  \
    {                                                                                                                  \
        copySamples(in1, out1, n);                                                                                     \
        copySamples(in2, out2, n);                                                                                     \
    }

PYRIX_DEFINE_AUDIO_PROCESSOR_PATH(float)
PYRIX_DEFINE_AUDIO_PROCESSOR_PATH(double)
#undef PYRIX_DEFINE_AUDIO_PROCESSOR_PATH

// Run-in: the processor renders (its state follows the input) while the
// outputs stay silent.
template <typename T>
void AudioProcessor::runInMonoImpl(const T* in, T* out, std::int32_t n)
{
    renderMono(in, out, n);
    clearSamples(out, n);
    advanceTransition(n);
}

template <typename T>
void AudioProcessor::runInOneToTwoImpl(const T* in, T* out1, T* out2, std::int32_t n, bool stereo)
{
    if (stereo)
        renderMonoToStereo(in, out1, out2, n);
    else
        renderMonoToDual(in, out1, out2, n);
    clearSamples(out1, n);
    clearSamples(out2, n);
    advanceTransition(n);
}

template <typename T>
void AudioProcessor::runInTwoToTwoImpl(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n, bool stereo)
{
    if (stereo)
        renderStereo(in1, in2, out1, out2, n);
    else
        renderDualMono(in1, in2, out1, out2, n);
    clearSamples(out1, n);
    clearSamples(out2, n);
    advanceTransition(n);
}

template <typename T>
void AudioProcessor::tailMonoImpl(const T* in, T* out, std::int32_t n)
{
    copySamples(in, out, n);
    alignas(16) T block[tailChunkSize];
    for (std::int32_t position = 0; position < n; position += tailChunkSize)
    {
        const std::int32_t length = std::min(tailChunkSize, n - position);
        std::fill(block, block + tailChunkSize, T(0));
        renderMono(block, block, length);
        addBuffers(out + position, out + position, block, length);
    }
    advanceTransition(n);
}

template <typename T>
void AudioProcessor::tailOneToTwoImpl(const T* in, T* out1, T* out2, std::int32_t n, bool stereo)
{
    copySamples(in, out1, n);
    copySamples(in, out2, n);
    alignas(16) T block1[tailChunkSize];
    alignas(16) T block2[tailChunkSize];
    for (std::int32_t position = 0; position < n; position += tailChunkSize)
    {
        const std::int32_t length = std::min(tailChunkSize, n - position);
        std::fill(block1, block1 + tailChunkSize, T(0));
        std::fill(block2, block2 + tailChunkSize, T(0));
        if (stereo)
            renderMonoToStereo(block1, block1, block2, length);
        else
            renderMonoToDual(block1, block1, block2, length);
        addBuffers(out1 + position, out1 + position, block1, length);
        addBuffers(out2 + position, out2 + position, block2, length);
    }
    advanceTransition(n);
}

template <typename T>
void AudioProcessor::tailTwoToTwoImpl(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n, bool stereo)
{
    copySamples(in1, out1, n);
    copySamples(in2, out2, n);
    alignas(16) T block1[tailChunkSize];
    alignas(16) T block2[tailChunkSize];
    for (std::int32_t position = 0; position < n; position += tailChunkSize)
    {
        const std::int32_t length = std::min(tailChunkSize, n - position);
        std::fill(block1, block1 + tailChunkSize, T(0));
        std::fill(block2, block2 + tailChunkSize, T(0));
        if (stereo)
            renderStereo(block1, block2, block1, block2, length);
        else
            renderDualMono(block1, block2, block1, block2, length);
        addBuffers(out1 + position, out1 + position, block1, length);
        addBuffers(out2 + position, out2 + position, block2, length);
    }
    advanceTransition(n);
}
}
