#include "app/chain/SignalChain.h"

#include "framework/BufferUtilities.h"
#include "framework/ParameterRange.h"
#include "framework/ProcessingState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int maxOversamplingFactor = 8;

Pyrix::ParameterRange linearRange(float start, float end)
{
    return Pyrix::ParameterRange(start, end, Pyrix::ParameterRange::Linear, true, true);
}
}

// ---- Construction ---------------------------------------------------------------------

Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> SignalChain::oversamplerPrototypes()
{
    // One record per 2x stage, so the largest factor is 8; each gives its
    // number of coefficients, so the attenuation is not read.
    static const Pyrix::PolyphaseIIRPrototype<double> stages[3] = {{0.01, 0.0, 8}, {0.025, 0.0, 4}, {0.05, 0.0, 2}};
    Pyrix::Array<Pyrix::PolyphaseIIRPrototype<double>> list(3);
    for (const auto& stage : stages)
        list.add(stage);
    return list;
}

SignalChain::SignalChain()
    : tuner("Guitar Tuner", sampleRateAtConstruction), noiseGateL("Noise Gate", sampleRateAtConstruction),
      noiseGateR("Noise Gate", sampleRateAtConstruction),
      preDelayL("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      preDelayR("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      postDelay("Ping Pong Delay", 0.01, 1000.0, sampleRateAtConstruction),
      preReverbL("Long Plate Reverb", sampleRateAtConstruction),
      preReverbR("Long Plate Reverb", sampleRateAtConstruction),
      postReverb("Long Plate Reverb", sampleRateAtConstruction),
      oversampler(oversamplerPrototypes(), sampleRateAtConstruction), inputMeterL(500.0f, sampleRateAtConstruction),
      inputMeterR(500.0f, sampleRateAtConstruction), outputMeterL(500.0f, sampleRateAtConstruction),
      outputMeterR(500.0f, sampleRateAtConstruction), cabSimulator(sampleRateAtConstruction)
{
    // The amp simulators, one per channel, run inside the oversampler, which
    // owns them.
    oversampler.addProcessor(new AmpSimulatorStage(sampleRateAtConstruction));
    oversampler.addProcessor(new AmpSimulatorStage(sampleRateAtConstruction));
    alignAmpSimulatorLatency();
    setProcessorRanges();
}

void SignalChain::alignAmpSimulatorLatency()
{
    // The amp simulators' delay (the pedal's, matched on its bypass) padded
    // to whole samples at the base rate, so that a click lands on the
    // latency whatever is switched.
    for (int channel : {0, 1})
        getAmpSimulator(channel).setLatencyQuantum(oversampler.getOversamplingFactor());
}

void SignalChain::setProcessorRanges()
{
    for (Pyrix::NoiseGate* gate : {&noiseGateL, &noiseGateR})
    {
        gate->setParameterRange(Pyrix::NoiseGate::thresholdParameter, linearRange(-90.0f, 0.0f));
        gate->setParameter(Pyrix::NoiseGate::thresholdParameter, 0.0f);
        gate->setParameterRange(Pyrix::NoiseGate::attackParameter, linearRange(0.01f, 50.0f));
        gate->setPlainParameter(Pyrix::NoiseGate::attackParameter, 5.0f);
        gate->setParameterRange(Pyrix::NoiseGate::decayParameter, linearRange(1.0f, 200.0f));
        gate->setPlainParameter(Pyrix::NoiseGate::decayParameter, 10.0f);
        gate->commitAsReference();
    }
    // The meters keep the release coefficient of 200 ms at 44100 Hz at every
    // processing rate: nothing gives them another rate.
    for (Pyrix::PeakDetector<float>* meter : {&inputMeterL, &inputMeterR, &outputMeterL, &outputMeterR})
        meter->setTime(200.0f);
    for (Delay* delay : {&preDelayL, &preDelayR, &postDelay})
    {
        delay->setParameterRange(1, linearRange(1.0f, 2000.0f));
        delay->setDefault(0, 0.0f);
    }
    for (Pyrix::LongPlateReverb* reverb : {&preReverbL, &preReverbR, &postReverb})
    {
        reverb->setParameterRange(Pyrix::LongPlateReverb::wetLevelParameter, linearRange(0.0f, 0.5f));
        reverb->setParameterRange(Pyrix::LongPlateReverb::dryLevelParameter, linearRange(0.0f, 1.5f));
        reverb->setParameter(Pyrix::LongPlateReverb::statusParameter, 0.0f);
        reverb->setParameter(Pyrix::LongPlateReverb::bandwidthParameter, 0.75f);
        reverb->setParameter(Pyrix::LongPlateReverb::dryLevelParameter, 1.0f);
        reverb->commitAsReference();
    }
}

AmpSimulatorStage& SignalChain::getAmpSimulator(int channel) const
{
    return *static_cast<AmpSimulatorStage*>(oversampler.getProcessor(channel));
}

float SignalChain::inputGainFor(float level)
{
    const float db = -12.0f + 24.0f * level;
    return 2.0f * std::pow(10.0f, db * 0.05f);
}

void SignalChain::setDelayTempo(float bpm)
{
    preDelayL.setTempo(bpm);
    preDelayR.setTempo(bpm);
    postDelay.setTempo(bpm);
}

// ---- Preparation --------------------------------------------------------------------------------

int SignalChain::oversamplingFactorFor(float sampleRate)
{
    const double factor = std::ceil(44100.0 / static_cast<double>(sampleRate) * 4.0);
    if (!(factor >= 1.0))
        return 1;
    return static_cast<int>(std::min<double>(maxOversamplingFactor, factor));
}

bool SignalChain::prepareSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return false;
    const int factor = oversamplingFactorFor(sampleRate);
    tuner.setSampleRate(sampleRate);
    noiseGateL.setSampleRate(sampleRate);
    noiseGateR.setSampleRate(sampleRate);
    preDelayL.setSampleRate(sampleRate);
    preDelayR.setSampleRate(sampleRate);
    postDelay.setSampleRate(sampleRate);
    preReverbL.setSampleRate(sampleRate);
    preReverbR.setSampleRate(sampleRate);
    postReverb.setSampleRate(sampleRate);
    // Rounded down to a power of two by the oversampler, which tells the amp
    // simulators the rate they really run at.
    oversampler.setOversamplingFactor(factor);
    oversampler.setSampleRate(sampleRate);
    alignAmpSimulatorLatency();
    cabSimulator.setSampleRate(sampleRate);
    prepareFades();
    updateLatency();
    return true;
}

void SignalChain::prepareFades()
{
    const float rate = oversampler.getSampleRate();
    for (Pyrix::SmoothedGain* gain : {&inputGainL, &inputGainR, &outputGainL, &outputGainR})
    {
        gain->setSampleRate(rate);
        gain->snap();
    }
    for (Pyrix::SwitchFader<double>* fade :
         {&preDelayFadeL, &preDelayFadeR, &postDelayFade, &preReverbFadeL, &preReverbFadeR, &postReverbFade})
    {
        fade->prepare(rate, preparedBlockSize);
        fade->snap();
    }
    cabFade.prepare(rate, preparedBlockSize);
    cabFade.snap();
}

bool SignalChain::prepareBlockSize(int blockSize)
{
    if (blockSize <= 0)
        return false;
    blockSize = std::min(blockSize, maxInternalBlockSize);
    tuner.setBlockSize(blockSize);
    noiseGateL.setBlockSize(blockSize);
    noiseGateR.setBlockSize(blockSize);
    preDelayL.setBlockSize(blockSize);
    preDelayR.setBlockSize(blockSize);
    postDelay.setBlockSize(blockSize);
    preReverbL.setBlockSize(blockSize);
    preReverbR.setBlockSize(blockSize);
    postReverb.setBlockSize(blockSize);
    oversampler.setBlockSize(blockSize);
    cabSimulator.setBlockSize(blockSize);
    preparedBlockSize = std::max(preparedBlockSize, blockSize);
    prepareFades();
    updateLatency();
    return true;
}

int SignalChain::measureResamplingLatency(float sampleRate, int factor)
{
    // The 2x stages are IIR filters: their delay grows towards the top of
    // each band, so a click's peak comes somewhat later than the delay at low
    // frequencies. The latency the host compensates is where a click arrives:
    // measured once per preparation on stages of the same design without an
    // inner processor (the samples pass them unchanged).
    Oversampler probe(oversamplerPrototypes(), sampleRate);
    probe.setOversamplingFactor(factor);
    constexpr int length = 256;
    probe.setBlockSize(length);
    std::vector<float> click(static_cast<size_t>(length), 0.0f);
    click[0] = 1.0f;
    probe.processMonoBlock(click.data(), click.data(), length);
    const auto largest =
        std::max_element(click.begin(), click.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<int>(largest - click.begin());
}

void SignalChain::updateLatency()
{
    const float rate = oversampler.getSampleRate();
    const int factor = oversampler.getOversamplingFactor();
    if (rate != latencyRate || factor != latencyFactor)
    {
        resamplingLatency = factor > 1 ? measureResamplingLatency(rate, factor) : 0;
        latencyRate = rate;
        latencyFactor = factor;
    }
    // The amp simulators' own latency, at their rate (a whole multiple of the
    // factor), and the cabinets'; the other stages have none.
    const double inner = factor > 0 ? static_cast<double>(getAmpSimulator(0).getLatency()) / factor : 0.0;
    chainLatency = resamplingLatency + static_cast<int>(std::lround(inner)) +
                   static_cast<int>(std::lround(static_cast<double>(cabSimulator.getLatency())));
}

void SignalChain::reset()
{
    inputPeakHolder.setPeak(0.0f);
    tuner.reset();
    noiseGateL.reset();
    noiseGateR.reset();
    preDelayL.reset();
    preDelayR.reset();
    postDelay.reset();
    preReverbL.reset();
    preReverbR.reset();
    postReverb.reset();
    oversampler.reset();
    cabSimulator.reset();
    inputMeterL.reset();
    inputMeterR.reset();
    outputMeterL.reset();
    outputMeterR.reset();
    for (Pyrix::SmoothedGain* gain : {&inputGainL, &inputGainR, &outputGainL, &outputGainR})
        gain->snap();
    for (Pyrix::SwitchFader<double>* fade :
         {&preDelayFadeL, &preDelayFadeR, &postDelayFade, &preReverbFadeL, &preReverbFadeR, &postReverbFade})
        fade->snap();
    cabFade.snap();
}

void SignalChain::completeHandOvers()
{
    getAmpSimulator(0).completeHandOvers();
    getAmpSimulator(1).completeHandOvers();
    cabSimulator.completePendingRenders();
}

void SignalChain::settle()
{
    completeHandOvers();
    getAmpSimulator(0).settle();
    getAmpSimulator(1).settle();
    reset();
}

void SignalChain::settleInRealTime(bool stereoOutput)
{
    getAmpSimulator(0).settleNewSettings();
    if (stereoOutput && routingMode.load(std::memory_order_relaxed) == Stereo)
        getAmpSimulator(1).settleNewSettings();
    reset();
}

// ---- The block ------------------------------------------------------------------------------------

void SignalChain::applyPendingWork()
{
    if (reverbResetPending.exchange(false, std::memory_order_acq_rel))
    {
        preReverbL.reset();
        preReverbR.reset();
        postReverb.reset();
    }
}

bool SignalChain::processBlock(float* left, float* right, int n)
{
    if (left == nullptr || n <= 0 || preparedBlockSize <= 0)
        return false;

    // The road: one output channel always runs mono.
    int road = right == nullptr ? Mono : routingMode.load(std::memory_order_relaxed);
    if (road != MonoStereo && road != Stereo)
        road = Mono;

    // A non-finite input sample never reaches the processors (whose filter
    // states it would poison, out of sight of the output check): it becomes 0
    // and counts as a repair.
    bool repaired = Pyrix::clearNonFiniteSamples(left, n);
    if (road == Stereo && right != nullptr)
        repaired = Pyrix::clearNonFiniteSamples(right, n) || repaired;

    // Longer blocks than prepared run in prepared-size pieces.
    for (int offset = 0; offset < n; offset += preparedBlockSize)
    {
        const int count = std::min(preparedBlockSize, n - offset);
        runChain(left + offset, right != nullptr ? right + offset : nullptr, count, road);
    }

    // A non-finite sample anywhere is set to 0 (the caller resets every
    // processor once).
    repaired = Pyrix::clearNonFiniteSamples(left, n) || repaired;
    if (road != Mono && right != nullptr)
        repaired = Pyrix::clearNonFiniteSamples(right, n) || repaired;

    // The mono road's copy, of the repaired samples.
    if (road == Mono && right != nullptr)
        std::copy(left, left + n, right);
    return repaired;
}

void SignalChain::followAmpCrossfade(int n)
{
    const AmpSimulatorStage& amp = getAmpSimulator(0);
    const std::int32_t remaining = amp.getModelCrossfadeRemaining();
    int fromStart = 0;
    if (remaining > 0 && amp.getSampleRate() > 0.0f)
    {
        const double ratio = static_cast<double>(oversampler.getSampleRate()) / amp.getSampleRate();
        fromStart = n + static_cast<int>(std::ceil(static_cast<double>(remaining) * ratio));
    }
    // Every piece, so that a stage not run in this one takes nothing stale.
    outputGainL.followCrossfade(fromStart);
    outputGainR.followCrossfade(fromStart);
    cabFade.followCrossfade(fromStart);
    postDelayFade.followCrossfade(fromStart);
    postReverbFade.followCrossfade(fromStart);
}

void SignalChain::runChain(float* left, float* right, int n, int road)
{
    const float inGain = inputGain.load(std::memory_order_relaxed);
    const float outGain = outputGain.load(std::memory_order_relaxed);
    reached(PieceStarted);

    if (road == Stereo)
    {
        inputPeakHolder.process(left, n);
        inputGainL.apply(inGain, left, n);
        inputGainR.apply(inGain, right, n);
        inputMeterL.detectBlock(left, n);
        inputMeterR.detectBlock(right, n);
        tuner.processStereoBlock(left, right, left, right, n);
        noiseGateL.processMonoBlock(left, left, n);
        noiseGateR.processMonoBlock(right, right, n);
        reached(InputStages);
        preDelayFadeL.processMono(preDelayL, left, left, n);
        preDelayFadeR.processMono(preDelayR, right, right, n);
        reached(PreAmpDelay);
        preReverbFadeL.processMono(preReverbL, left, left, n);
        preReverbFadeR.processMono(preReverbR, right, right, n);
        reached(PreAmpReverb);
        oversampler.processStereoBlock(left, right, left, right, n);
        followAmpCrossfade(n);
        reached(AmpStages);
        cabFade.processStereo(cabSimulator, left, right, left, right, n);
        reached(Cabinets);
        postDelayFade.processStereo(postDelay, left, right, left, right, n);
        reached(PostAmpDelay);
        postReverbFade.processStereo(postReverb, left, right, left, right, n);
        reached(PostAmpReverb);
        outputGainL.apply(outGain, left, n);
        outputGainR.apply(outGain, right, n);
        outputMeterL.detectBlock(left, n);
        outputMeterR.detectBlock(right, n);
        reached(OutputStages);
        return;
    }

    // Mono up to the cabinets on both other roads.
    inputPeakHolder.process(left, n);
    inputGainL.apply(inGain, left, n);
    inputMeterL.detectBlock(left, n);
    inputMeterR.reset();
    tuner.processMonoBlock(left, left, n);
    noiseGateL.processMonoBlock(left, left, n);
    reached(InputStages);
    preDelayFadeL.processMono(preDelayL, left, left, n);
    reached(PreAmpDelay);
    preReverbFadeL.processMono(preReverbL, left, left, n);
    reached(PreAmpReverb);
    oversampler.processMonoBlock(left, left, n);
    followAmpCrossfade(n);
    reached(AmpStages);
    cabFade.processMono(cabSimulator, left, left, n);
    reached(Cabinets);

    if (road == MonoStereo && right != nullptr)
    {
        // The stereo image after the cabinets: the post-amp delay when it is
        // in use there (or still fading out), else the post-amp reverb.
        if (postDelay.getProcessingState() == Pyrix::ProcessingState::Active || postDelayFade.isHeard(postDelay))
        {
            postDelayFade.processMonoToStereo(postDelay, left, left, right, n);
            reached(PostAmpDelay);
            postReverbFade.processStereo(postReverb, left, right, left, right, n);
        }
        else
        {
            reached(PostAmpDelay);
            postReverbFade.processMonoToStereo(postReverb, left, left, right, n);
        }
        reached(PostAmpReverb);
        outputGainL.apply(outGain, left, n);
        outputGainR.apply(outGain, right, n);
        outputMeterL.detectBlock(left, n);
        outputMeterR.detectBlock(right, n);
        reached(OutputStages);
        return;
    }

    postDelayFade.processMono(postDelay, left, left, n);
    reached(PostAmpDelay);
    postReverbFade.processMono(postReverb, left, left, n);
    reached(PostAmpReverb);
    outputGainL.apply(outGain, left, n);
    outputMeterL.detectBlock(left, n);
    outputMeterR.setLevel(outputMeterL.getLevel());
    reached(OutputStages);
}
