#pragma once

#include <cstdint>
#include <memory>

#include "amps/bassman/BassmanInterstage12Bright.h"
#include "amps/bassman/BassmanInterstage12Normal.h"
#include "amps/bassman/BassmanLinearizedPowerAmp.h"
#include "amps/bassman/BassmanTonestack.h"
#include "circuit/CompactAmpModel.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/NewtonSharedCathodeTriodePair.h"

namespace PyrixLib
{
// Circuit-level model of the Bassman guitar amplifier: a shared-cathode triode
// pair solved per sample, the normal or bright volume network ("Mode", "Gain"),
// a gain triode driving a cathode follower, the tone stack, the linearised
// power-amp network ("Volume", "Presence") and the push-pull pentode stage.
// Built and settled in the constructor; driven through the processor
// interface by one caller at a time.
class Bassman final : public CompactAmpModel
{
public:
    // Rate and length of the first stage's walk to its DC operating point
    // before the settling.
    static constexpr double kOperatingPointRate = 2.0;
    static constexpr int kOperatingPointSteps = 400;

    explicit Bassman(float sampleRate);
    // As above with an explicit bound on the settling loop's iterations.
    Bassman(float sampleRate, int64_t maximumSettlingIterations);
    ~Bassman() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    std::unique_ptr<FilterParameterChangeSmoother<double, BassmanInterstage12Normal>> normalInterstage;
    std::unique_ptr<FilterParameterChangeSmoother<double, BassmanInterstage12Bright>> brightInterstage;
    std::unique_ptr<FilterFactorizerWrapper<double, BassmanTonestack, 3>> tonestack;
    std::unique_ptr<FilterFactorizerWrapper<double, BassmanLinearizedPowerAmp, 5>> powerAmp;
    std::unique_ptr<NewtonSharedCathodeTriodePair> inputStage;

private:
    void createTubeStages(float sampleRate);
    void createFilterStages(float sampleRate);
    void settleCircuit(int64_t maximumIterations);
    void settleInterstages();

    // From the selected interstage's output to the model output.
    double processTail(double x)
    {
        return powerStage->processSample(
            powerAmp->processSample(tonestack->processSample(cathodeFollowerStage->processSample(x))));
    }

    template <class Interstage>
    double processPath(double x, Interstage& interstage)
    {
        return processTail(interstage.processSample(inputStage->processSample(x)));
    }

    // processPath over a chunk in place, stage by stage, the stages
    // overlapping over parts of the chunk.
    template <class Interstage>
    void processPathChunk(double* x, int n, Interstage& interstage)
    {
        NoNetwork none;
        NetworkPair tonestackAndPowerAmp{*tonestack, *powerAmp};
        runChainOverlapped(x, n, none, *inputStage, interstage, *cathodeFollowerStage, tonestackAndPowerAmp,
                           *powerStage);
    }

    // The path through this "Gain" network, stage by stage while the network
    // does not glide and the cascades are steady.
    template <class Interstage>
    void renderPath(const double* in, double* out, int n, Interstage& interstage)
    {
        renderRecoveringStageByStage(
            in, out, n, !interstage.isSmoothing() && tonestack->isSteady() && powerAmp->isSteady(),
            [this, &interstage](double x) { return processPath(x, interstage); },
            [this, &interstage](double* x, int count) { processPathChunk(x, count, interstage); },
            [this] { recoverFromRunaway(); });
    }
};
} // namespace PyrixLib
