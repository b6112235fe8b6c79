#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "amps/jcm800/Jcm800Interstage12.h"
#include "amps/jcm800/Jcm800Interstage23.h"
#include "amps/jcm800/Jcm800LinearizedPowerAmp.h"
#include "amps/jcm800/Jcm800Tonestack.h"
#include "circuit/CompactAmpModel.h"
#include "circuit/filters/FilterFactorizerWrapper.h"
#include "circuit/filters/FilterParameterChangeSmoother.h"
#include "circuit/stages/NewtonBypassedCathodeTriodeStage.h"
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"

namespace PyrixLib
{
// Circuit-level model of the JCM800 guitar amplifier: with "Mode" 1 a first
// triode solved per sample feeds the "Gain" network, with "Mode" 0 the input
// feeds it directly; then a table-driven triode, the fixed coupling network,
// a gain triode driving a cathode follower, the tone stack, the linearised
// power-amp network ("Volume", "Presence") and the push-pull pentode stage.
class Jcm800 final : public CompactAmpModel
{
public:
    // Rate and length of the first stage's walk to its DC operating point
    // before the settling.
    static constexpr double kOperatingPointRate = 100.0;
    static constexpr int kOperatingPointSteps = 400;

    explicit Jcm800(float sampleRate);
    // As above with an explicit bound on the settling loop's iterations.
    Jcm800(float sampleRate, int64_t maximumSettlingIterations);
    ~Jcm800() override;

    void prepare(float sampleRate) override;
    void setParameter(int index, float value) override;
    void reset() override;
    void renderMono(const double* in, double* out, int n) override;

    std::unique_ptr<FilterParameterChangeSmoother<double, Jcm800Interstage12>> inputStageInterstage;
    std::unique_ptr<FilterParameterChangeSmoother<double, Jcm800Interstage12>> directInterstage;
    std::unique_ptr<Jcm800Interstage23> interstage23;
    std::unique_ptr<FilterFactorizerWrapper<double, Jcm800Tonestack, 3>> tonestack;
    std::unique_ptr<FilterFactorizerWrapper<double, Jcm800LinearizedPowerAmp, 4>> powerAmp;
    std::unique_ptr<NewtonBypassedCathodeTriodeStage> inputStage;
    std::unique_ptr<UnbypassedCathodeTriodeStage> secondStage;

private:
    void createTubeStages(float sampleRate);
    void createFilterStages(float sampleRate);
    void settleCircuit(int64_t maximumIterations);
    void settleNetworks();

    // From the selected interstage's output to the model output.
    double processTail(double x)
    {
        lastSecondStageOutput = secondStage->processSample(x);
        const double y = cathodeFollowerStage->processSample(interstage23->processSample(lastSecondStageOutput));
        return powerStage->processSample(powerAmp->processSample(tonestack->processSample(y)));
    }
    double processWithFirstStage(double x)
    {
        return processTail(inputStageInterstage->processSample(inputStage->processSample(x)));
    }
    double processDirect(double x) { return processTail(directInterstage->processSample(x)); }

    // The selected "Gain" network's path over a chunk in place: opening is
    // the first stage (or none, for the direct path) and network is the
    // "Gain" network, then the tail as processTail runs it (the second
    // stage's last output recorded as processTail records it), the stages of
    // the first stage's path overlapping over parts of the chunk
    // (runChainOverlapped).
    template <class Opening, class Interstage>
    void processPathChunk(double* x, int n, Opening& opening, Interstage& network)
    {
        LastOutputRecorder second{*secondStage, lastSecondStageOutput};
        NetworkPair tonestackAndPowerAmp{*tonestack, *powerAmp};
        NoNetwork none;
        // The direct path's three stages measured slower overlapped than one
        // after the other: they run in turn there.
        if constexpr (std::is_same_v<Opening, NoNetwork>)
        {
            network.processBlock(x, x, n);
            runStage(second, x, n);
            interstage23->processBlock(x, x, n);
            runStage(*cathodeFollowerStage, x, n);
            tonestackAndPowerAmp.processBlock(x, x, n);
            runStage(*powerStage, x, n);
        }
        else
            runChainOverlapped(x, n, none, opening, network, second, *interstage23, *cathodeFollowerStage,
                               tonestackAndPowerAmp, *powerStage);
    }
    // Whether the path through this "Gain" network runs unchanged for the
    // block: the network does not glide and the cascades are steady.
    template <class Interstage>
    bool isSteadyThrough(const Interstage& interstage) const
    {
        return !interstage.isSmoothing() && tonestack->isSteady() && powerAmp->isSteady();
    }

    // The rest input of the fixed coupling network (beside the base's), and
    // the second stage's last output, which the settling captures it from.
    double interstage23RestInput = 0.0;
    double lastSecondStageOutput = 0.0;
};
} // namespace PyrixLib
