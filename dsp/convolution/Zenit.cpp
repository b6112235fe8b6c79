/*
 * Runs audio through an impulse response loaded from a file, with gain, filters, delay, balance,
 * phase and solo around it. Metadata supplies the file path; the response is resampled, normalised
 * and given to two chains, one for live audio and one for offline rendering, and parameter changes
 * go to both. Switching consolidation on renders the second chain's reaction to a unit impulse and
 * publishes the results as plain convolvers, which then replace the live chain in the render
 * calls. Convolvers pass to the rendering side through atomic pointers, so the code that renders
 * neither allocates nor deletes them.
 */
#include "dsp/convolution/Zenit.h"

#include "core/File.h"
#include "dsp/convolution/AudioFile.h"
#include "dsp/resampling/Resampler.h"
#include "framework/BufferUtilities.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Pyrix
{

namespace
{
const char* const metadataPrefix = "IRPath";

// The slot number of a key "IRPath<digits>", or -1.
int slotOfKey(const String& key)
{
    const String prefix(metadataPrefix);
    if (key.isNull() || !key.matchesAt(prefix, 0))
        return -1;
    const String digits = key.substring(prefix.length());
    // Nine digits are the most that always fit an int; ten could exceed 2147483647.
    if (digits.isEmpty() || digits.length() > 9)
        return -1;
    for (int64_t i = 0; i < digits.length(); ++i)
    {
        const uint32_t c = digits.codePointAt(i);
        if (c < '0' || c > '9')
            return -1;
    }
    return digits.toInt();
}

String slotName(const char* base, int slot)
{
    return String(base) + String(slot, "%i");
}

// What a response taken from a file is fit for.
enum class SampleCheck
{
    usable,
    silent,
    notFinite
};

// A non-finite sample ends the scan at once and so outranks silence. An empty range counts as
// silent.
SampleCheck checkSamples(const float* samples, int n)
{
    bool anyNonZero = false;
    for (int i = 0; i < n; ++i)
    {
        if (!std::isfinite(samples[i]))
            return SampleCheck::notFinite;
        if (samples[i] != 0.0f)
            anyNonZero = true;
    }
    return anyNonZero ? SampleCheck::usable : SampleCheck::silent;
}

// Tolerates overlapping ranges, hence memmove, and accepts a null source as long as n is zero.
template <typename T>
void copySamples(T* out, const T* in, std::int32_t n)
{
    if (out != in && n > 0)
        std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(T));
}
} // namespace

// ----------------------------------------------------------------- records

template <typename T, int A, int B>
Zenit<T, A, B>::ConvolverRecord::ConvolverRecord() : active(new Convolver())
{}

// The record owns all three pointers. No thread may be inside adopt any more when it is destroyed.
template <typename T, int A, int B>
Zenit<T, A, B>::ConvolverRecord::~ConvolverRecord()
{
    delete active;
    delete pending.exchange(nullptr, std::memory_order_acq_rel);
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

// Hands over ownership of a convolver from the non-rendering side. A pending one that is swapped
// out here was not adopted, since adopt also takes it by exchange, so it can be deleted directly.
// The second release frees a convolver that the rendering side retired in the meantime.
template <typename T, int A, int B>
void Zenit<T, A, B>::ConvolverRecord::publish(Convolver* convolver)
{
    releaseRetired();
    delete pending.exchange(convolver, std::memory_order_acq_rel);
    releaseRetired();
}

template <typename T, int A, int B>
void Zenit<T, A, B>::ConvolverRecord::releaseRetired()
{
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

// Called by the rendering side, and takes a new convolver only when the retired place is empty.
// The old one is parked there instead of being deleted, so no memory is freed while rendering. If
// the place is still occupied, the pending convolver waits until releaseRetired has run and a
// later call picks it up.
template <typename T, int A, int B>
typename Zenit<T, A, B>::Convolver* Zenit<T, A, B>::ConvolverRecord::adopt()
{
    if (retired.load(std::memory_order_acquire) == nullptr)
        if (Convolver* next = pending.exchange(nullptr, std::memory_order_acq_rel))
        {
            // A plain store suffices after the check above, because the other side only ever sets
            // this pointer to null.
            retired.store(active, std::memory_order_release);
            active = next;
        }
    return active;
}

// ------------------------------------------------------------ construction

template <typename T, int A, int B>
String Zenit<T, A, B>::metadataKey()
{
    return slotName(metadataPrefix, 0);
}

template <typename T, int A, int B>
Zenit<T, A, B>::Zenit(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<T>(name, numParameters, 2, 2, sampleRate), inputScratch(512),
      outputScratch1(512), outputScratch2(512)
{
    // The render chain takes delay changes at once: it only ever renders
    // one impulse at a time.
    for (int c = 0; c < 2; ++c)
        renderProcessors[0].getProcessor(c).delayCrossfader.setCrossfadeEnabled(false);

    // Defaults are given in normalised form: 0.5 for the input level means 0 dB in the range of
    // -18 to 18, and 1.0 for the low pass means 22000 Hz.
    const ParameterRange unit(0.0f, 1.0f, ParameterRange::Linear, true, true);
    const int slot = 0;
    this->defineParameter(statusParameter, slotName("Status", slot), 1.0f, unit);
    this->defineParameter(inputLevelParameter, slotName("Input Level", slot), 0.5f,
                          ParameterRange(-18.0f, 18.0f, ParameterRange::Linear, true, true));
    this->defineParameter(resonanceParameter, slotName("Resonance", slot), 0.0f,
                          ParameterRange(0.0f, 100.0f, ParameterRange::Linear, true, true));
    this->defineParameter(highPassParameter, slotName("HPF Frequency", slot), 0.0f,
                          ParameterRange(10.0f, 400.0f, ParameterRange::Linear, true, true));
    this->defineParameter(lowPassParameter, slotName("LPF Frequency", slot), 1.0f,
                          ParameterRange(6000.0f, 22000.0f, ParameterRange::Linear, true, true));
    ParameterRange delayRange(0.0f, 20.0f, ParameterRange::Rational, true, true);
    delayRange.skew = 9.0f;
    this->defineParameter(delayParameter, slotName("Delay", slot), 0.0f, delayRange);
    this->defineParameter(panningParameter, slotName("Panning", slot), 0.0f,
                          ParameterRange(-100.0f, 100.0f, ParameterRange::Linear, true, true));
    this->defineParameter(outputLevelParameter, slotName("Output Level", slot), 0.5f, unit);
    this->defineParameter(phaseParameter, slotName("Phase", slot), 0.0f, unit);
    this->defineParameter(soloParameter, slotName("Solo", slot), 0.0f, unit);
    this->defineMetadata(metadataKey(), Variant(String("")));
    slotEnabled[0] = true;
    slotSoloed[0] = false;
    this->defineParameter(consolidateParameter, String("Consolidate"), 0.0f, unit);

    // Has to come after the slot flags are set, since it derives the state of both chains from
    // them.
    updateProcessingState();
}

// Only the rendered responses are freed by hand; the convolver records delete what they own.
template <typename T, int A, int B>
Zenit<T, A, B>::~Zenit()
{
    for (T*& response : consolidatedResponses)
    {
        freeAlignedBuffer(response);
        response = nullptr;
    }
}

// ---------------------------------------------------------------- metadata

template <typename T, int A, int B>
Result Zenit<T, A, B>::validateMetadata(const String& key, const Variant& value)
{
    if (key.isNull() || !key.matchesAt(String(metadataPrefix), 0))
        return Result(false, String("Unknown Metadata key: ") + key);
    // An empty value is valid and stands for no file; loadResponse answers it with the unit
    // impulse.
    if (value.isNull() || (value.isString() && value.getString().isNullOrEmpty()))
        return Result(true, String("OK"));

    const File file(value.getString());
    const String path = file.getPath();
    if (path.isNullOrEmpty() || !file.exists())
        return Result(false, String("File: ") + path + " does not exist");

    // Only a regular file is opened (without blocking), so a FIFO or a
    // device never holds up the applying thread.
    AudioFile header;
    if (header.load(path, 0, maxResponseFrames, true) != AudioFile::ok)
        return Result(false, String("File: ") + path + " is not a valid audio format");
    if (header.getNumChannels() <= 0 || header.getNumSamples() <= 0)
        return Result(false, String("File: ") + path + " is empty");

    // A response that cannot be normalised would turn every block into
    // non-finite samples: refuse it here, with its reason.
    AudioFile audio;
    if (audio.load(path, 0, maxResponseFrames, false) != AudioFile::ok)
        return Result(false, String("File: ") + path + " is not a valid audio format");
    const float* samples = audio.getSamples(0, false);
    if (samples == nullptr)
        return Result(false, String("File: ") + path + " is empty");
    switch (checkSamples(samples, audio.getNumSamples()))
    {
        case SampleCheck::silent:
            return Result(false, String("File: ") + path + " holds only silence");
        case SampleCheck::notFinite:
            return Result(false, String("File: ") + path + " holds samples that are not finite numbers");
        case SampleCheck::usable:
            break;
    }
    return Result(true, String("OK"));
}

// Keys that slotOfKey rejects give -1 and are ignored here, just like slots other than 0.
template <typename T, int A, int B>
void Zenit<T, A, B>::metadataChanged(const String& key, const Variant& value)
{
    const int slot = slotOfKey(key);
    if (slot != 0)
        return;
    loadResponse(value);
}

// The common fallback for each failure in loadResponse. It resets both chains, so they do not end
// up with different responses.
template <typename T, int A, int B>
void Zenit<T, A, B>::loadUnitImpulse()
{
    liveProcessors[0].resetImpulseResponse();
    renderProcessors[0].resetImpulseResponse();
    loadedResponseLength = 64;
}

// Reads, resamples, normalises and installs the response. The checks of validateMetadata are
// repeated because this also runs on a change of sample rate, when the file may have been altered
// or removed since. Each path that fails ends in the unit impulse, and the temporary buffer is
// freed on the way out.
template <typename T, int A, int B>
void Zenit<T, A, B>::loadResponse(const Variant& value)
{
    if (value.isNull() || !value.isString() || value.getString().isNullOrEmpty())
    {
        loadUnitImpulse();
        return;
    }
    const File file(value.getString());
    AudioFile audio;
    if (audio.load(file.getPath(), 0, maxResponseFrames, false) != AudioFile::ok || audio.getNumChannels() <= 0 ||
        audio.getNumSamples() <= 0)
    {
        loadUnitImpulse();
        return;
    }
    const float* samples = audio.getSamples(0, false);
    const int frames = audio.getNumSamples();
    if (samples == nullptr || checkSamples(samples, frames) != SampleCheck::usable)
    {
        loadUnitImpulse();
        return;
    }

    // The response at the processing rate.
    const float processingRate = this->getSampleRate();
    const int fileRate = audio.getSampleRate();
    std::int32_t length = frames;
    float* response = nullptr;
    // Compared as whole numbers, so a fractional part of the processing rate does not trigger
    // resampling.
    if (fileRate == static_cast<int>(processingRate))
    {
        response = allocateAlignedBuffer<float>(length);
        if (response != nullptr)
            std::memcpy(response, samples, static_cast<std::size_t>(length) * sizeof(float));
    }
    else
    {
        // From 48000 to 96000 Hz the ratio is 2, so 500 frames become 1001 and are scaled by 0.5:
        // twice as many samples would otherwise sum to twice the gain. A file rate of zero gives
        // an infinite ratio, which the test below turns away.
        const double ratio = static_cast<double>(processingRate) / static_cast<double>(fileRate);
        const double outputLength = std::floor(static_cast<double>(frames) * ratio) + 1.0;
        if (std::isfinite(ratio) && ratio > 0.0 && outputLength < static_cast<double>(std::numeric_limits<int>::max()))
        {
            length = static_cast<std::int32_t>(outputLength);
            response = allocateAlignedBuffer<float>(length);
            const Resampler resampler(static_cast<double>(fileRate), static_cast<double>(processingRate), frames);
            // The length must match exactly, as a shorter result would leave the end of the buffer
            // unwritten.
            if (response != nullptr && resampler.oneshot(samples, frames, response, length) == length)
                // The convolution keeps its gain at the new rate.
                scaleBuffer(static_cast<float>(1.0 / ratio), response, length);
            else
            {
                freeAlignedBuffer(response);
                response = nullptr;
            }
        }
    }
    if (response == nullptr)
    {
        loadUnitImpulse();
        return;
    }

    // Polarity: inverted when the most negative sample comes before the most
    // positive one (first occurrences).
    std::int32_t highest = 0, lowest = 0;
    double absoluteSum = 0.0;
    for (std::int32_t i = 0; i < length; ++i)
    {
        // Strict comparisons keep the first of several equal extremes. For 0, -0.5, 1.0 the lowest
        // is at 1 and the highest at 2, so the response gets inverted.
        if (response[i] > response[highest])
            highest = i;
        if (response[i] < response[lowest])
            lowest = i;
        absoluteSum += std::fabs(static_cast<double>(response[i]));
    }
    // Written as a negation so that a NaN sum is caught along with zero.
    if (!(absoluteSum > 0.0) || !std::isfinite(absoluteSum))
    {
        freeAlignedBuffer(response);
        loadUnitImpulse();
        return;
    }
    // A response without negative samples is never inverted and one without
    // positive samples always is (the zeros before its first peak do not
    // count as its extreme).
    const bool hasNegative = response[lowest] < 0.0f;
    const bool hasPositive = response[highest] > 0.0f;
    // For 0, 0.5, 0.2 the lowest value is the zero at index 0, ahead of the peak; without the sign
    // test this purely positive response would be inverted.
    const bool inverted = hasNegative && (!hasPositive || lowest < highest);
    const double sign = inverted ? -1.0 : 1.0;
    // One factor does both jobs: it flips the sign if needed and brings the sum of magnitudes to
    // responseAbsoluteSum, so files of different loudness come out at a comparable level.
    scaleBuffer(static_cast<float>(sign * responseAbsoluteSum / absoluteSum), response, length);

    const bool live = liveProcessors[0].setImpulseResponse(response, length);
    const bool render = renderProcessors[0].setImpulseResponse(response, length);
    freeAlignedBuffer(response);
    // If just one chain accepted the response, both go back to the unit impulse, so that live and
    // consolidated sound stay alike.
    if (!live || !render)
    {
        loadUnitImpulse();
        return;
    }
    loadedResponseLength = length;
}

// -------------------------------------------------------------- parameters

template <typename T, int A, int B>
void Zenit<T, A, B>::forEachProcessor(void (*action)(IRCabinetProcessor<T, 1>&, float), float value)
{
    for (Chain* chain : {&liveProcessors[0], &renderProcessors[0]})
        for (int c = 0; c < 2; ++c)
            action(chain->getProcessor(c), value);
}

template <typename T, int A, int B>
void Zenit<T, A, B>::updateProcessingState()
{
    bool anySolo = false;
    for (bool soloed : slotSoloed)
        anySolo = anySolo || soloed;
    // Solo overrides the status switch: a soloed slot is heard even when disabled. Without any
    // solo the status decides.
    const bool audible = slotSoloed[0] || (!anySolo && slotEnabled[0]);
    const std::int32_t state = audible ? ProcessingState::Active : ProcessingState::Muted;
    liveProcessors[0].setProcessingState(state);
    renderProcessors[0].setProcessingState(state);
}

// Receives normalised values. Some settings take them as they are, others use the plain value
// converted through the parameter's range, so check which one a setter expects before changing a
// case.
template <typename T, int A, int B>
void Zenit<T, A, B>::parameterChanged(int index, float value)
{
    if (index == consolidateParameter)
    {
        const bool on = value >= 0.5f;
        // Renders only on the step from off to on. Parameter changes made while consolidation is
        // on reach the chains but not the convolvers, until it is switched off and on again.
        if (on && !consolidated.load(std::memory_order_relaxed))
            consolidate();
        // Stored after consolidate has published, with release order, so a render call that reads
        // true also sees the new convolvers.
        consolidated.store(on, std::memory_order_release);
        return;
    }
    if (index < 0 || index >= consolidateParameter)
        return;

    // With the linear high pass range of 10 to 400 Hz, a value of 0.5 becomes 205 Hz.
    const float plain = this->getParameterRange(index).fromNormalised(value);
    switch (index % 10)
    {
        case statusParameter:
            slotEnabled[0] = value >= 0.5f;
            updateProcessingState();
            break;
        case inputLevelParameter:
            forEachProcessor(
                [](IRCabinetProcessor<T, 1>& p, float dB) {
                    // Decibels to amplitude: 0 dB gives 1, and the upper end of 18 dB gives about
                    // 7.94.
                    const float gain = static_cast<float>(std::pow(10.0, 0.05 * static_cast<double>(dB)));
                    p.setInputGainMagnitude(gain);
                },
                plain);
            break;
        case resonanceParameter:
            forEachProcessor([](IRCabinetProcessor<T, 1>& p, float v) { p.setResonanceMix(v); }, value);
            break;
        case highPassParameter:
            forEachProcessor([](IRCabinetProcessor<T, 1>& p, float hz) { p.setHighPassFrequency(hz); }, plain);
            // The lower end of the range means no high pass at all. The mix is cleared after the
            // frequency is set, so this is the last word on the filter.
            if (value == 0.0f)
                forEachProcessor([](IRCabinetProcessor<T, 1>& p, float) { p.setHighPassMix(0.0f); }, 0.0f);
            break;
        case lowPassParameter:
            forEachProcessor([](IRCabinetProcessor<T, 1>& p, float hz) { p.setLowPassFrequency(hz); }, plain);
            // Likewise for the low pass, whose neutral position is the upper end of the range.
            if (value == 1.0f)
                forEachProcessor([](IRCabinetProcessor<T, 1>& p, float) { p.setLowPassMix(0.0f); }, 0.0f);
            break;
        case delayParameter:
            liveProcessors[0].setDelay(plain);
            renderProcessors[0].setDelay(plain);
            break;
        case panningParameter:
            liveProcessors[0].setBalance(value);
            renderProcessors[0].setBalance(value);
            break;
        case outputLevelParameter:
            forEachProcessor([](IRCabinetProcessor<T, 1>& p, float v) { p.setOutputGain(v); }, value);
            break;
        case phaseParameter:
            liveProcessors[0].setPhaseInverted(value >= 0.5f);
            renderProcessors[0].setPhaseInverted(value >= 0.5f);
            break;
        case soloParameter:
            // Solo is exclusive among slots; this convolver has one.
            slotSoloed[0] = value >= 0.5f;
            updateProcessingState();
            break;
        default:
            break;
    }
}

// ----------------------------------------------------------- consolidation

template <typename T, int A, int B>
void Zenit<T, A, B>::consolidate()
{
    for (T*& response : consolidatedResponses)
    {
        // Allocated on first use and kept for later runs, hence the clearing below.
        if (response == nullptr)
            response = allocateAlignedBuffer<T>(renderLength);
        if (response == nullptr)
            return; // nothing to render into: the convolvers keep what they hold
        std::memset(response, 0, static_cast<std::size_t>(renderLength) * sizeof(T));
    }
    T* impulse = allocateAlignedBuffer<T>(renderLength);
    if (impulse == nullptr)
        return;
    impulse[0] = static_cast<T>(1);

    Chain& chain = renderProcessors[0];
    // Lets the chain take the complete impulse in a single call of renderLength samples.
    chain.setBlockSize(renderLength);
    chain.reset();
    // Mono and one-input forms: the first channel's response.
    chain.processMono(impulse, consolidatedResponses[0], renderLength);
    // Clears what the mono pass left in the chain, which would otherwise sound into the stereo
    // responses.
    chain.reset();
    // Stereo form: each channel's response with the balance applied.
    chain.processStereo(impulse, impulse, consolidatedResponses[1], consolidatedResponses[2], renderLength);
    chain.reset();
    freeAlignedBuffer(impulse);

    static const T unitImpulse[64] = {static_cast<T>(1)};
    // Convolvers 0 and 1 share the mono response but stay separate objects, since each keeps the
    // signal history of its own channel. Convolvers 2 and 3 are the left and right stereo
    // responses.
    const int sources[4] = {0, 0, 1, 2};
    for (int r = 0; r < 4; ++r)
    {
        const T* response = consolidatedResponses[sources[r]];
        bool silent = true;
        // Stops at the first non-zero sample, so only a fully silent response is scanned to its
        // end.
        for (int i = 0; i < renderLength && silent; ++i)
            silent = response[i] == static_cast<T>(0);
        Convolver* convolver = new (std::nothrow) Convolver();
        if (convolver == nullptr)
            continue;
        const bool ok = silent ? convolver->configure(unitImpulse, 64, 64, 0.0f)
                               : convolver->configure(response, renderLength, consolidatedBlockSize,
                                                      IRCabinetProcessor<T, 1>::responseTrimThreshold);
        if (!ok)
        {
            delete convolver;
            // This record keeps the convolver it has; the others are still updated.
            continue;
        }
        consolidatedConvolvers[r].publish(convolver);
    }
}

// ------------------------------------------------------------- preparation

template <typename T, int A, int B>
void Zenit<T, A, B>::prepareSampleRate(float rate)
{
    liveProcessors[0].setSampleRate(rate);
    renderProcessors[0].setSampleRate(rate);
    // The file again, resampled for the new rate.
    loadResponse(this->getMetadata(metadataKey()));
}

// Grows the scratch buffers and rebuilds the consolidated convolvers for the new block size from
// the responses they already hold, without rendering the chain again. It must not overlap a render
// call, because it calls adopt itself.
template <typename T, int A, int B>
void Zenit<T, A, B>::prepareBlockSize(std::int32_t n)
{
    if (n <= 0)
        return;
    inputScratch.grow(n);
    outputScratch1.grow(n);
    outputScratch2.grow(n);
    liveProcessors[0].setBlockSize(n);
    if (n != consolidatedBlockSize)
    {
        for (ConvolverRecord& record : consolidatedConvolvers)
        {
            // No block runs during preparation: take what is pending first.
            record.releaseRetired();
            record.adopt();
            record.releaseRetired();
            // This reference stays valid through publish, which deletes pending and retired
            // convolvers but not the active one.
            const Convolver& current = *record.active;
            Convolver* rebuilt = new (std::nothrow) Convolver();
            if (rebuilt == nullptr)
                continue;
            if (!rebuilt->configure(current.getImpulseResponse(), current.getLength(), n,
                                    IRCabinetProcessor<T, 1>::responseTrimThreshold))
            {
                delete rebuilt;
                continue;
            }
            // The rebuilt convolver becomes active at the next adopt, that is in the next render
            // call using this record.
            record.publish(rebuilt);
        }
        consolidatedBlockSize = n;
    }
}

template <typename T, int A, int B>
void Zenit<T, A, B>::resetState()
{
    liveProcessors[0].reset();
}

// --------------------------------------------------------------- rendering

template <typename T, int A, int B>
void Zenit<T, A, B>::renderLive(int mode, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    const std::int32_t capacity = inputScratch.getCapacity();
    const float gain = outputGains[0];
    Chain& chain = liveProcessors[0];
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t count = n - done < capacity ? n - done : capacity;
        T* x1 = inputScratch.getBuffer(0);
        T* x2 = inputScratch.getBuffer(1);
        T* y1 = outputScratch1.getBuffer(0);
        T* y2 = outputScratch2.getBuffer(0);
        // Copies first, so that calls with an output equal to an input work.
        copySamples(x1, in1 + done, count);
        if (mode == ChannelMode::Stereo || mode == ChannelMode::DualMono)
            copySamples(x2, in2 + done, count);
        switch (mode)
        {
            case ChannelMode::Mono:
                chain.processMono(x1, y1, count);
                break;
            case ChannelMode::MonoToStereo:
                chain.processMonoToStereo(x1, y1, y2, count);
                break;
            case ChannelMode::Stereo:
                chain.processStereo(x1, x2, y1, y2, count);
                break;
            default:
                chain.processDualMono(x1, x2, y1, y2, count);
                break;
        }
        for (std::int32_t i = 0; i < count; ++i)
            out1[done + i] = static_cast<T>(gain * y1[i]);
        if (mode != ChannelMode::Mono)
            for (std::int32_t i = 0; i < count; ++i)
                out2[done + i] = static_cast<T>(gain * y2[i]);
        done += count;
    }
}

// The counterpart of renderLive with one convolver per output channel. Stereo uses records 2 and
// 3, whose responses contain the balance, with a gain for each side; the other modes use records 0
// and 1 with a common gain. In mono the second convolver stays null and out2 is not touched.
template <typename T, int A, int B>
void Zenit<T, A, B>::renderConsolidated(int mode, const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    Convolver* first = nullptr;
    Convolver* second = nullptr;
    float gain1 = outputGains[0], gain2 = outputGains[0];
    if (mode == ChannelMode::Stereo)
    {
        // Adopted once per call, ahead of the loop, so all chunks of a call go through the same
        // convolver. Records of modes not in use keep their pending convolver until they are
        // needed.
        first = consolidatedConvolvers[2].adopt();
        second = consolidatedConvolvers[3].adopt();
        gain1 = outputGains[1];
        gain2 = outputGains[2];
    }
    else
    {
        first = consolidatedConvolvers[0].adopt();
        if (mode != ChannelMode::Mono)
            second = consolidatedConvolvers[1].adopt();
    }
    const bool oneInput = mode == ChannelMode::Mono || mode == ChannelMode::MonoToStereo;
    const std::int32_t capacity = inputScratch.getCapacity();
    for (std::int32_t done = 0; done < n;)
    {
        const std::int32_t count = n - done < capacity ? n - done : capacity;
        T* x1 = inputScratch.getBuffer(0);
        T* x2 = inputScratch.getBuffer(1);
        copySamples(x1, in1 + done, count);
        if (!oneInput)
            copySamples(x2, in2 + done, count);
        first->process(x1, out1 + done, count);
        scaleBuffer(gain1, out1 + done, count);
        if (second != nullptr)
        {
            // With one input both convolvers read the scratch copy, which is still intact even if
            // out1 has just overwritten in1.
            second->process(oneInput ? x1 : x2, out2 + done, count);
            scaleBuffer(gain2, out2 + done, count);
        }
        done += count;
    }
}

// The flag is read once per call, so a block is rendered entirely by one path and a switch takes
// effect at the next block. The acquire load pairs with the release store in parameterChanged.
template <typename T, int A, int B>
void Zenit<T, A, B>::renderMono(const T* in, T* out, std::int32_t n)
{
    if (consolidated.load(std::memory_order_acquire))
        renderConsolidated(ChannelMode::Mono, in, nullptr, out, nullptr, n);
    else
        renderLive(ChannelMode::Mono, in, nullptr, out, nullptr, n);
}

template <typename T, int A, int B>
void Zenit<T, A, B>::renderMonoToStereo(const T* in, T* out1, T* out2, std::int32_t n)
{
    if (consolidated.load(std::memory_order_acquire))
        renderConsolidated(ChannelMode::MonoToStereo, in, nullptr, out1, out2, n);
    else
        renderLive(ChannelMode::MonoToStereo, in, nullptr, out1, out2, n);
}

template <typename T, int A, int B>
void Zenit<T, A, B>::renderStereo(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    if (consolidated.load(std::memory_order_acquire))
        renderConsolidated(ChannelMode::Stereo, in1, in2, out1, out2, n);
    else
        renderLive(ChannelMode::Stereo, in1, in2, out1, out2, n);
}

template <typename T, int A, int B>
void Zenit<T, A, B>::renderDualMono(const T* in1, const T* in2, T* out1, T* out2, std::int32_t n)
{
    if (consolidated.load(std::memory_order_acquire))
        renderConsolidated(ChannelMode::DualMono, in1, in2, out1, out2, n);
    else
        renderLive(ChannelMode::DualMono, in1, in2, out1, out2, n);
}

// Emits the code for the single combination of template arguments used here; another one has to be
// added beside it, as the definitions are not in the header.
template class Zenit<float, 1, 1>;

} // namespace Pyrix
