#include "simulators/cabinet/CabSimulator.h"

#include "framework/ParameterSpec.h"
#include "framework/ProcessingState.h"
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"

#include <algorithm>
#include <cmath>

namespace
{
Pyrix::ParameterRange linearRange(float start, float end)
{
    return Pyrix::ParameterRange(start, end, Pyrix::ParameterRange::Linear, true, true);
}

/** The cabinet (0 or 1) of a user-file key, or -1. */
int userFileCabinet(const Pyrix::String& key)
{
    if (key == Pyrix::String(CabSimulator::irPathKey))
        return 0;
    if (key == Pyrix::String(CabSimulator::irPath2Key))
        return 1;
    return -1;
}

/** The cabinet (0 or 1) of a built-in cabinet key, or -1. */
int builtInCabinet(const Pyrix::String& key)
{
    if (key == Pyrix::String(CabSimulator::internalCabinetKey))
        return 0;
    if (key == Pyrix::String(CabSimulator::internalCabinet2Key))
        return 1;
    return -1;
}

Pyrix::RadialIR4DCabinetProcessor::IRHandler* builtInGrid()
{
    return CabSimulator::CabinetHandler::getInstance().packHandler.grid;
}

std::unique_ptr<Pyrix::Azimut4> makeRenderer(float sampleRate)
{
    Pyrix::RadialIR4DCabinetProcessor::IRHandler* grid = builtInGrid();
    if (grid == nullptr)
        return nullptr;
    return std::make_unique<Pyrix::Azimut4>(grid, sampleRate);
}

// Renderer and convolver parameters that a cabinet parameter reaches.
struct Route
{
    int renderer;  // -1: none
    int convolver; // -1: none
};

Route routeOf(int cabinetIndex)
{
    switch (cabinetIndex)
    {
        case 2:
            return {Pyrix::Azimut4::xParameter, -1};
        case 3:
            return {Pyrix::Azimut4::yParameter, -1};
        case 4:
            return {Pyrix::Azimut4::zParameter, -1};
        case 5:
            return {Pyrix::Azimut4::wParameter, -1};
        case 6:
            return {Pyrix::Azimut4::highPassParameter, CabSimulator::Convolver::highPassParameter};
        case 7:
            return {Pyrix::Azimut4::lowPassParameter, CabSimulator::Convolver::lowPassParameter};
        case 8:
            return {Pyrix::Azimut4::resonanceParameter, CabSimulator::Convolver::resonanceParameter};
        case 9:
            return {Pyrix::Azimut4::phaseParameter, CabSimulator::Convolver::phaseParameter};
        case 10:
            return {Pyrix::Azimut4::levelParameter, CabSimulator::Convolver::inputLevelParameter};
        default:
            return {-1, -1};
    }
}
} // namespace

CabSimulator::CabSimulator(float sampleRate)
    : Pyrix::ProgrammableSpecializedAudioProcessor<float>("CabSimulator", numParameters, 2, 2, sampleRate),
      micRenderers{makeRenderer(sampleRate), makeRenderer(sampleRate), makeRenderer(sampleRate),
                   makeRenderer(sampleRate)},
      convolvers{
          Convolver(Pyrix::String("Convolver1L"), sampleRate), Convolver(Pyrix::String("Convolver1R"), sampleRate),
          Convolver(Pyrix::String("Convolver2L"), sampleRate), Convolver(Pyrix::String("Convolver2R"), sampleRate)},
      passThrough(1, 1, sampleRate), leftMerger(2, 2, sampleRate), rightMerger(2, 2, sampleRate)
{
    passThrough.setProcessingState(Pyrix::ProcessingState::Bypassed);

    for (auto& renderer : micRenderers)
        if (renderer != nullptr)
            renderer->setParameterRange(Pyrix::Azimut4::levelParameter, linearRange(-36.0f, 0.0f));
    for (int position : {cabinet1Left, cabinet2Left, cabinet1Right, cabinet2Right})
        convolvers[position].setParameterRange(Convolver::inputLevelParameter, linearRange(-18.0f, 18.0f));

    defineMetadata(irPathKey, Pyrix::Variant(Pyrix::String("")));
    defineMetadata(internalCabinetKey, Pyrix::Variant(Pyrix::String("Cab 1")));
    defineMetadata(ampLockKey, Pyrix::Variant(false));
    defineMetadata(irPath2Key, Pyrix::Variant(Pyrix::String("")));
    defineMetadata(internalCabinet2Key, Pyrix::Variant(Pyrix::String("Cab 1")));

    const Pyrix::ParameterRange unit = linearRange(0.0f, 1.0f);
    const Pyrix::ParameterRange highPass = linearRange(20.0f, 400.0f);
    const Pyrix::ParameterRange lowPass = linearRange(4000.0f, 22050.0f);
    defineParameter(0, "Cab Status", 1.0f, unit);
    for (int cabinet = 0; cabinet < 2; ++cabinet)
    {
        const int base = cabinet * cabinet2Offset;
        const Pyrix::String prefix(cabinet == 0 ? "Cab" : "Cab2");
        defineParameter(base + 1, prefix + " Model", 0.0f, unit);
        defineParameter(base + 2, prefix + " Mic X", CabinetHandler::defaultMicX, unit);
        defineParameter(base + 3, prefix + " Mic Y", CabinetHandler::defaultMicY, unit);
        defineParameter(base + 4, prefix + " Mic Z", CabinetHandler::defaultMicZ, unit);
        defineParameter(base + 5, prefix + " Mic W", CabinetHandler::defaultMicW, unit);
        defineParameter(base + 6, prefix + " HPF", 0.0f, highPass);
        defineParameter(base + 7, prefix + " LPF", 1.0f, lowPass);
        defineParameter(base + 8, prefix + " Resonance", 0.0f, unit);
        defineParameter(base + 9, prefix + " Phase", 0.0f, unit);
        defineParameter(base + 10, prefix + " Level", 0.5f, unit);
    }
    defineParameter(balanceParameter, "Balance", 0.0f, unit);

    leftMerger.setInnerProcessor(0, processorFor(cabinet1Left, 0.0f));
    leftMerger.setInnerProcessor(1, processorFor(cabinet2Left, 0.0f));
    rightMerger.setInnerProcessor(0, processorFor(cabinet1Right, 0.0f));
    rightMerger.setInnerProcessor(1, processorFor(cabinet2Right, 0.0f));

    applyAllParameters();
    completePendingRenders();
}

CabSimulator::~CabSimulator()
{
    // The mergers point at the processors: they stop being used first.
    leftMerger.setInnerProcessor(0, nullptr);
    leftMerger.setInnerProcessor(1, nullptr);
    rightMerger.setInnerProcessor(0, nullptr);
    rightMerger.setInnerProcessor(1, nullptr);
}

Pyrix::SpecializedAudioProcessor<float>* CabSimulator::processorFor(int position, float modelValue)
{
    if (modelValue >= 0.5f)
        return &convolvers[position];
    if (micRenderers[position] != nullptr)
        return micRenderers[position].get();
    return &passThrough;
}

template <typename F>
void CabSimulator::forEachProcessor(F&& f)
{
    for (auto& renderer : micRenderers)
        if (renderer != nullptr)
            f(*renderer);
    for (Convolver& convolver : convolvers)
        f(convolver);
    f(passThrough);
}

void CabSimulator::completePendingRenders()
{
    for (auto& renderer : micRenderers)
        if (renderer != nullptr)
            renderer->completePendingRenders();
}

// -------------------------------------------------------------- parameters

float CabSimulator::limitedValue(int index, float value) const
{
    // A NaN (or an infinity, which is no position either) counts as the
    // parameter's default; everything else is clamped into 0..1.
    if (std::isnan(value))
        return getDefaultValue(index);
    return std::clamp(value, 0.0f, 1.0f);
}

float CabSimulator::limitParameterValue(int index, float value)
{
    return limitedValue(index, value);
}

void CabSimulator::setModel(int cabinet, float value)
{
    // Every processor is prepared alike, so the merger's catch-up of rate,
    // block size and tempo finds nothing to do: two pointer stores.
    leftMerger.setInnerProcessor(cabinet, processorFor(cabinet * 2, value));
    rightMerger.setInnerProcessor(cabinet, processorFor(cabinet * 2 + 1, value));
}

void CabSimulator::setOnRenderers(int cabinet, int index, float value)
{
    for (int position : {cabinet * 2, cabinet * 2 + 1})
        if (micRenderers[position] != nullptr)
            micRenderers[position]->setParameter(index, value);
}

void CabSimulator::setOnConvolvers(int cabinet, int index, float value)
{
    for (int position : {cabinet * 2, cabinet * 2 + 1})
        convolvers[position].setParameter(index, value);
}

void CabSimulator::parameterChanged(int index, float value)
{
    if (index < 0 || index >= numParameters)
        return;
    // Also reached with values stored unchecked (a program loaded without
    // the setters), so the limit is applied here as well.
    value = limitedValue(index, value);
    if (index == cabStatusParameter)
    {
        setProcessingState(value >= 0.5f ? Pyrix::ProcessingState::Active : Pyrix::ProcessingState::Bypassed);
        return;
    }
    if (index == balanceParameter)
    {
        // Both weights in one store: a block never sees half a balance.
        const Merger::WeightSet weights{{1.0f - value, value}};
        leftMerger.setWeights(weights);
        rightMerger.setWeights(weights);
        return;
    }
    if (index < 1 || index > 2 * cabinet2Offset)
        return;
    const int cabinet = index > cabinet2Offset ? 1 : 0;
    const int cabinetIndex = index - cabinet * cabinet2Offset;
    if (cabinetIndex == cabModelParameter)
    {
        setModel(cabinet, value);
        return;
    }
    const Route route = routeOf(cabinetIndex);
    if (route.renderer >= 0)
        setOnRenderers(cabinet, route.renderer, value);
    if (route.convolver >= 0)
        setOnConvolvers(cabinet, route.convolver, value);
}

// ---------------------------------------------------------------- metadata

Pyrix::Result CabSimulator::validateMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    const int fileCabinet = userFileCabinet(key);
    if (fileCabinet >= 0)
    {
        Pyrix::Result result(true, "OK", 0);
        convolvers[fileCabinet * 2].checkMetadata(result, Convolver::metadataKey(), value);
        return result;
    }
    if (builtInCabinet(key) >= 0)
    {
        if (!value.isString())
            return Pyrix::Result(false, "Cabinet name must be a string", 0);
        const Pyrix::String name = value.getString();
        if (!CabinetHandler::getInstance().getBuiltInIRs().containsKey(name))
            return Pyrix::Result(false, Pyrix::String("Cabinet named '") + name + "' does not exist", 0);
        return Pyrix::Result(true, "OK", 0);
    }
    return Pyrix::Result(true, "OK", 0);
}

Pyrix::Result CabSimulator::loadUserFile(int cabinet, const Pyrix::Variant& value)
{
    Convolver& left = convolvers[cabinet * 2];
    Convolver& right = convolvers[cabinet * 2 + 1];
    const Pyrix::String key = Convolver::metadataKey();
    const Pyrix::Variant previous = left.getMetadata(key);
    Pyrix::Result result = left.setMetadata(key, value);
    if (result.ok)
    {
        const Pyrix::Result second = right.setMetadata(key, value);
        if (!second.ok)
        {
            // The file changed between the two loads: both keep the old one.
            left.setMetadata(key, previous);
            result = second;
        }
    }
    userFileStatus[cabinet] = result;
    return result;
}

Pyrix::Result CabSimulator::setMetadata(const Pyrix::String& key, const Pyrix::Variant& value)
{
    const int cabinet = userFileCabinet(key);
    if (cabinet < 0)
        return ProgrammableComponent::setMetadata(key, value);
    if ((getMetadataFlags(key) & Pyrix::ParameterFlags::locked) != 0)
        return Pyrix::Result(false, "Metadata locked", 0);
    const Pyrix::Result valid = validateMetadata(key, value);
    if (!valid.ok)
        return valid;
    // Loaded before it is stored: a file that the convolvers refuse (one
    // that changed since the validation) leaves the stored path as it was.
    const Pyrix::Result loaded = loadUserFile(cabinet, value);
    if (!loaded.ok)
        return loaded;
    liveProgram.setMetadata(key, value);
    for (int i = 0; i < listeners.size(); ++i)
        listeners.get(i)->metadataChanged(this, key, value);
    return valid;
}

void CabSimulator::applyCabinetFilter(int cabinet, const Pyrix::Variant& value)
{
    if (!value.isString())
        return;
    CabinetHandler& handler = CabinetHandler::getInstance();
    const Pyrix::String name = value.getString();
    if (handler.packHandler.grid == nullptr || !handler.cabinetFilters.containsKey(name))
        return; // not a built-in cabinet (a program applied unchecked): the renderers keep theirs
    const float* filter = handler.cabinetFilters.findEntry(name)->value;
    const int32_t length = handler.packHandler.grid->length;
    for (int position : {cabinet * 2, cabinet * 2 + 1})
        if (micRenderers[position] != nullptr)
            micRenderers[position]->setCabinetFilter(filter, length);
}

void CabSimulator::metadataChanged(const Pyrix::String& key, const Pyrix::Variant& value)
{
    const int fileCabinet = userFileCabinet(key);
    if (fileCabinet >= 0)
    {
        // Reached with a value stored unchecked (a program applied without
        // validation): a refused file leaves the path the convolvers play.
        if (!loadUserFile(fileCabinet, value).ok)
            liveProgram.setMetadata(key, convolvers[fileCabinet * 2].getMetadata(Convolver::metadataKey()));
        return;
    }
    const int cabinet = builtInCabinet(key);
    if (cabinet >= 0)
        applyCabinetFilter(cabinet, value);
}

// ------------------------------------------------------------- preparation

void CabSimulator::prepareSampleRate(float rate)
{
    // Every processor, switched in or not: a convolver reloads its file at
    // the new rate, a renderer renders again (both off the audio thread).
    forEachProcessor([rate](Pyrix::SpecializedAudioProcessor<float>& p) { p.setSampleRate(rate); });
    leftMerger.setSampleRate(rate);
    rightMerger.setSampleRate(rate);
}

void CabSimulator::prepareBlockSize(int32_t n)
{
    forEachProcessor([n](Pyrix::SpecializedAudioProcessor<float>& p) { p.setBlockSize(n); });
    leftMerger.setBlockSize(n);
    rightMerger.setBlockSize(n);
}

void CabSimulator::resetState()
{
    leftMerger.reset();
    rightMerger.reset();
}

// -------------------------------------------------------------- processing

void CabSimulator::renderMono(const float* in, float* out, int32_t n)
{
    leftMerger.processMono(in, out, n);
}

void CabSimulator::renderStereo(const float* inL, const float* inR, float* outL, float* outR, int32_t n)
{
    leftMerger.processMono(inL, outL, n);
    rightMerger.processMono(inR, outR, n);
}
