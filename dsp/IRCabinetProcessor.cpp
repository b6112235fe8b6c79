#include "dsp/IRCabinetProcessor.h"

#include "framework/BufferUtilities.h"

#include <cmath>
#include <memory>
#include <new>

namespace Pyrix
{

namespace
{
// Butterworth quality factor, formed in single precision.
const float butterworthQ = std::sqrt(2.0f) * 0.5f;

// Delay of a new processor's lines: a hundredth of a second, whole samples.
std::int32_t initialDelaySamples(float rate)
{
    const double truncated = std::trunc(static_cast<double>(rate));
    if (!(truncated >= 0.0) || truncated > 2147483647.0)
        return 0;
    return static_cast<std::int32_t>(truncated) / 100;
}

// Samples of maxDelayMs at rate, plus one: the buffer size that holds that
// delay.
std::int32_t maxDelayCapacity(float rate, float ms)
{
    return ceilToSampleCount(static_cast<double>(ms) * static_cast<double>(rate) / 1000.0) + 1;
}

template <typename T>
std::unique_ptr<DelayMixer<T>> makeDelayLine(float rate, float maxMs)
{
    auto line = std::make_unique<DelayMixer<T>>(initialDelaySamples(rate), rate);
    // Room for the longest delay owners set, so that a delay change on the
    // audio thread never has to grow (or clamp) the line.
    line->ensureCapacity(maxDelayCapacity(rate, maxMs));
    return line;
}

// The built-in unit impulse of 64 samples.
template <typename T>
struct UnitImpulse
{
    T samples[64] = {static_cast<T>(1)};
};
} // namespace

template <typename T, int C>
IRCabinetProcessor<T, C>::IRCabinetProcessor(float rate)
    : SpecializedAudioProcessor<T>(1, 1, rate), resonanceFilter(rate),
      delayCrossfader(makeDelayLine<T>(rate, maxDelayMs), makeDelayLine<T>(rate, maxDelayMs), delayFadeMs, 0),
      activeConvolver(new Convolver()),
      highPassFilter(VicanekFilter<double>::highPass, 10.0f, butterworthQ, 1.0f, rate),
      lowPassFilter(VicanekFilter<double>::lowPass, 22000.0f, butterworthQ, 1.0f, rate),
      highPassSetting(FilterSetting{10.0f, 1.0f}), lowPassSetting(FilterSetting{22000.0f, 1.0f}), filteredBuffer(512)
{
    delayCrossfader.registerParameter(DelayMixer<T>::delayMsParameter);
    delayCrossfader.registerParameter(DelayMixer<T>::delaySamplesParameter);
    // Not registered: the mix reaches both lines at once, so the delay
    // starts as a pass-through.
    delayCrossfader.setParameter(DelayMixer<T>::mixParameter, 0.0f);
}

template <typename T, int C>
IRCabinetProcessor<T, C>::~IRCabinetProcessor()
{
    delete activeConvolver;
    delete pendingConvolver.exchange(nullptr, std::memory_order_acq_rel);
    delete standbyConvolver.exchange(nullptr, std::memory_order_acq_rel);
}

template <typename T, int C>
typename IRCabinetProcessor<T, C>::Convolver*
IRCabinetProcessor<T, C>::buildConvolver(const T* ir, std::int32_t length, std::int32_t blockSize, float threshold)
{
    if (ir == nullptr || length < 1)
        return nullptr;
    Convolver* convolver = new (std::nothrow) Convolver();
    if (convolver == nullptr)
        return nullptr;
    if (!convolver->configure(ir, length, blockSize, threshold))
    {
        delete convolver;
        return nullptr;
    }
    return convolver;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::publishConvolver(Convolver* convolver)
{
    // A convolver the audio thread has not taken yet is still ours: the
    // exchange hands it back and the audio thread can never adopt it.
    delete pendingConvolver.exchange(convolver, std::memory_order_acq_rel);
    releaseRetiredConvolver();
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::releaseRetiredConvolver()
{
    delete standbyConvolver.exchange(nullptr, std::memory_order_acq_rel);
}

template <typename T, int C>
bool IRCabinetProcessor<T, C>::setImpulseResponse(const T* ir, std::int32_t length)
{
    releaseRetiredConvolver();
    Convolver* convolver = buildConvolver(ir, length, convolverBlockSize.load(std::memory_order_relaxed),
                                          responseTrimThreshold);
    if (convolver == nullptr)
        return false;
    publishConvolver(convolver);
    return true;
}

template <typename T, int C>
bool IRCabinetProcessor<T, C>::resetImpulseResponse()
{
    static const UnitImpulse<T> unit;
    releaseRetiredConvolver();
    Convolver* convolver = buildConvolver(unit.samples, 64, convolverBlockSize.load(std::memory_order_relaxed), 0.0f);
    if (convolver == nullptr)
        return false;
    publishConvolver(convolver);
    return true;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::adoptPendingConvolver()
{
    // Only while the loader has collected the previous retired convolver;
    // otherwise the adoption waits for a later block (the loader collects
    // right after each publication, so it never waits for long).
    if (standbyConvolver.load(std::memory_order_acquire) != nullptr)
        return;
    Convolver* next = pendingConvolver.exchange(nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    standbyConvolver.store(activeConvolver, std::memory_order_release);
    activeConvolver = next;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setPhaseInverted(bool inverted)
{
    const std::int32_t flag = inverted ? 1 : 0;
    GainState current = gainState.load(std::memory_order_relaxed);
    while (current.inverted != flag)
        if (gainState.compare_exchange_weak(current, GainState{-current.gain, flag}, std::memory_order_relaxed))
            return;
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setInputGain(float linearGain)
{
    GainState current = gainState.load(std::memory_order_relaxed);
    while (!gainState.compare_exchange_weak(current, GainState{linearGain, current.inverted},
                                            std::memory_order_relaxed))
    {
    }
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setInputGainMagnitude(float linearGain)
{
    const float magnitude = std::fabs(linearGain);
    GainState current = gainState.load(std::memory_order_relaxed);
    while (!gainState.compare_exchange_weak(
        current, GainState{current.inverted != 0 ? -magnitude : magnitude, current.inverted},
        std::memory_order_relaxed))
    {
    }
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setHighPassFrequency(float hz)
{
    highPassSetting.write(FilterSetting{hz, 1.0f});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setLowPassFrequency(float hz)
{
    lowPassSetting.write(FilterSetting{hz, 1.0f});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setHighPassMix(float mix)
{
    highPassSetting.write(FilterSetting{highPassSetting.peek().frequency, mix});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::setLowPassMix(float mix)
{
    lowPassSetting.write(FilterSetting{lowPassSetting.peek().frequency, mix});
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::applyFilterSetting(VicanekFilter<double>& filter,
                                                  ConcurrentObject<FilterSetting>& record)
{
    FilterSetting setting;
    if (!record.take(setting))
        return;
    filter.mix = setting.mix;
    if (!(setting.frequency == filter.frequency))
    {
        filter.frequency = setting.frequency;
        filter.computeCoefficients();
    }
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::applyFilterSettings()
{
    applyFilterSetting(highPassFilter, highPassSetting);
    applyFilterSetting(lowPassFilter, lowPassSetting);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::prepareSampleRate(float rate)
{
    applyFilterSettings();
    highPassFilter.sampleRate = rate;
    highPassFilter.computeCoefficients();
    lowPassFilter.sampleRate = rate;
    lowPassFilter.computeCoefficients();
    resonanceFilter.setSampleRate(rate);
    // The fade keeps its 10 ms and restarts; both lines keep the duration of
    // their delay and of their buffer.
    delayCrossfader.setSampleRate(rate);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::prepareBlockSize(std::int32_t n)
{
    if (n <= 0)
        return;
    convolverBlockSize.store(n, std::memory_order_relaxed);

    // No block runs during preparation: complete a pending swap (freeing the
    // convolver it replaces), then carry the response over to the new block
    // size (heard from the next block).
    releaseRetiredConvolver();
    adoptPendingConvolver();
    releaseRetiredConvolver();
    if (Convolver* rebuilt = buildConvolver(activeConvolver->getImpulseResponse(), activeConvolver->getLength(), n,
                                            responseTrimThreshold))
        publishConvolver(rebuilt);

    filteredBuffer.grow(n);
    delayCrossfader.setBlockSize(n);
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::resetState()
{
    resonanceFilter.reset();
    activeConvolver->reset();
    delayCrossfader.reset();
    highPassFilter.resetHistory();
    lowPassFilter.resetHistory();
}

template <typename T, int C>
void IRCabinetProcessor<T, C>::renderMono(const T* in, T* out, std::int32_t n)
{
    adoptPendingConvolver();
    applyFilterSettings();

    T* filtered = filteredBuffer.getBuffer(0);
    const std::int32_t capacity = filteredBuffer.getCapacity();
    if (filtered == nullptr || capacity <= 0 || n <= 0)
        return;

    const float resonance = resonanceMix.load(std::memory_order_relaxed);
    const float inGain = gainState.load(std::memory_order_relaxed).gain;
    const float outGain = outputGain.load(std::memory_order_relaxed);

    // In pieces of the scratch buffer, should a caller pass more samples
    // than were prepared.
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t count = n - done < capacity ? n - done : capacity;
        const T* x = in + done;
        T* y = out + done;

        // The resonance filter always follows the input, whatever the mix.
        for (std::int32_t i = 0; i < count; ++i)
            filtered[i] = static_cast<T>(resonanceFilter.processSample(static_cast<double>(x[i])));
        mixBuffers(resonance, 1.0f - resonance, filtered, x, y, count);

        delayCrossfader.process(y, y, count);
        scaleBuffer(inGain, y, count);
        activeConvolver->process(y, y, count);
        highPassFilter.processBlock(y, y, count);
        lowPassFilter.processBlock(y, y, count);
        scaleBuffer(outGain, y, count);
        done += count;
    }
}

template class IRCabinetProcessor<float, 1>;

} // namespace Pyrix
