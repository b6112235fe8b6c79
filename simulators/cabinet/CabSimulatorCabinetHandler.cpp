/*
 * Builds the table of built-in cabinets and derives one matching filter for each from the response
 * grid. The constructor reads the pack, fills the cabinet map in number order and then computes
 * the filters, which need both the grid and the finished map. The filters share one reference, the
 * grid's response at the default microphone position. If one cabinet cannot be matched, the grid
 * is dropped and no filter is published, while the cabinet list stays. Both maps hold raw pointers
 * that the destructor frees.
 */
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"

#include "core/ZipFile.h"
#include "dsp/convolution/FFTConvolver.h"
#include "framework/ParameterRange.h"
#include "simulators/cabinet/CabinetResources.h"
#include "simulators/cabinet/MatchingFilter.h"
#include "simulators/cabinet/RadialIR4DGridBlend.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
struct BuiltInCabinet
{
    const char* name;
    const char* category;
    float gain; // peak after construction
};

// Shared by the table and the category set, so a cabinet's category text equals its entry in the
// set.
const char* const customBass = "Custom Bass";
const char* const customGuitar = "Custom Guitar";
const char* const vkoGuitar = "VKO Guitar";
const char* const vkoBass = "VKO Bass";

// "Cab 1" to "Cab 64", in order; the samples are the carried resources of
// the same position.
const BuiltInCabinet builtInCabinets[Pyrix::CabinetResources::builtInCabinetCount] = {
    {"Matching Amp 1", "", 1.0f},        {"Matching Amp 2", "", 1.0f},        {"Matching Amp 3", "", 1.0f},
    {"Matching Amp 4", "", 1.0f},        {"Matching Amp 5", "", 1.0f},        {"Matching Amp 6", "", 1.0f},
    {"Velvet Hour", customBass, 1.85f},  {"Quartz", customBass, 6.0f},        {"Salt Marsh", customBass, 1.5f},
    {"Kestrel", customBass, 1.85f},      {"Tundra", customBass, 6.0f},        {"Pewter", customBass, 1.85f},
    {"Cobalt", customBass, 4.5f},        {"Juniper", customBass, 3.0f},       {"Low Tide", customBass, 1.85f},
    {"Red Kite", customBass, 1.85f},     {"Meadow", customBass, 1.85f},       {"Slate Hill", customBass, 1.85f},
    {"High Gain 1", customGuitar, 1.0f}, {"High Gain 2", customGuitar, 1.0f}, {"High Gain 3", customGuitar, 1.0f},
    {"High Gain 4", customGuitar, 1.0f}, {"High Gain 5", customGuitar, 1.0f}, {"High Gain 6", customGuitar, 1.0f},
    {"Rock 1", customGuitar, 1.0f},      {"Rock 2", customGuitar, 1.0f},      {"Rock 3", customGuitar, 1.0f},
    {"Rock 4", customGuitar, 1.0f},      {"Clean 1", customGuitar, 1.0f},     {"Clean 2", customGuitar, 1.0f},
    {"Granite Riff", vkoGuitar, 0.8f},   {"Granite Rhyt", vkoGuitar, 0.8f},   {"Granite Verse", vkoGuitar, 0.8f},
    {"Iron Gate", vkoGuitar, 2.0f},      {"Willow Rhyt 1", vkoGuitar, 0.8f},  {"Willow Power", vkoGuitar, 0.8f},
    {"Willow Rhyt 2", vkoGuitar, 0.8f},  {"Willow Lead", vkoGuitar, 0.8f},    {"Basalt Rhyt", vkoGuitar, 1.2f},
    {"Basalt Lead", vkoGuitar, 0.8f},    {"Basalt Octv", vkoGuitar, 0.8f},    {"Cinder Rhyt", vkoGuitar, 0.8f},
    {"Cinder Chorus", vkoGuitar, 0.8f},  {"Cinder Lead", vkoGuitar, 0.8f},    {"Canyon Rhyt", vkoGuitar, 1.0f},
    {"Canyon Lead", vkoGuitar, 0.8f},    {"Canyon Verse", vkoGuitar, 0.8f},   {"Orchid Rhyt", vkoGuitar, 0.5f},
    {"Orchid Power", vkoGuitar, 0.8f},   {"Orchid Verse", vkoGuitar, 0.8f},   {"Saffron", vkoBass, 1.5f},
    {"Sorrel Clean", vkoBass, 1.4f},     {"Sorrel Dirty", vkoBass, 1.0f},     {"Zephyr", vkoBass, 0.7f},
    {"Glacier Clean", vkoBass, 1.6f},    {"Glacier Dirty", vkoBass, 0.5f},    {"Harbor Clean", vkoBass, 0.5f},
    {"Harbor Dirty", vkoBass, 1.0f},     {"Granite", vkoBass, 0.32f},         {"Walnut Clean", vkoBass, 1.0f},
    {"Walnut Dirty", vkoBass, 1.0f},     {"Marble", vkoBass, 1.0f},           {"Lantern Clean", vkoBass, 1.62f},
    {"Lantern Dirty", vkoBass, 0.5f},
};

constexpr float builtInSampleRate = 44100.0f;

// Number 7 gives "Cab 7". The same key serves builtInIRs and, taken from there, cabinetFilters.
Pyrix::String cabinetKey(int number)
{
    return Pyrix::String("Cab ") + Pyrix::String(number, "%i");
}

/** The renderer's "X" and "Y" ranges: normalised 0..1 onto -1..1. */
float plainMicCoordinate(float normalised)
{
    // With the linear curve, 0.3 becomes -1 + 2 * 0.3 = -0.4 and 0.5 becomes 0.
    const Pyrix::ParameterRange range(-1.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
    return range.start +
           (range.end - range.start) * Pyrix::applyRangeCurve(normalised, range.curveType, range.skew, range.pivot);
}
} // namespace

CabSimulator::CabinetHandler& CabSimulator::CabinetHandler::getInstance()
{
    static CabinetHandler instance(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    return instance;
}

// The ZipFile is a temporary that is destroyed once packHandler is constructed, so the archive can
// be read only during packHandler's constructor.
CabSimulator::CabinetHandler::CabinetHandler(const char* packData, uint64_t packSize)
    : packHandler(std::make_unique<Pyrix::ZipFile>(packData, packSize).get())
{
    // Categories are added by hand and must follow the table: cabinets 7 to 18 are Custom Bass, 19
    // to 30 Custom Guitar, 31 to 50 VKO Guitar and 51 to 64 VKO Bass. The empty category of 1 to 6
    // is left out of the set.
    categories.add(customBass);
    categories.add(customGuitar);
    addBuiltInIRs(1, 30);
    categories.add(vkoGuitar);
    categories.add(vkoBass);
    addBuiltInIRs(31, 64);

    // Without a grid there is no reference to match against, so the filter step is skipped.
    if (packHandler.grid != nullptr)
    {
        const Pyrix::Result filters = computeCabinetFilters();
        // A failed match gives up the grid as well, passing on the reason, so that a grid is never
        // offered without its filters.
        if (!filters.ok)
            packHandler.discardGrid(filters);
    }
}

CabSimulator::CabinetHandler::~CabinetHandler()
{
    // The maps do not delete what their raw pointers refer to. Cabinets come from new and filters
    // from new[], hence the two forms of delete.
    for (int i = 0; i < builtInIRs.size(); ++i)
        delete builtInIRs.entryAt(i)->value;
    for (int i = 0; i < cabinetFilters.size(); ++i)
        delete[] cabinetFilters.entryAt(i)->value;
}

// Both ends are included and must lie within 1 to 64, because number - 1 indexes the table and
// both resource arrays: 31 to 64 reads rows 30 to 63.
void CabSimulator::CabinetHandler::addBuiltInIRs(int first, int last)
{
    for (int number = first; number <= last; ++number)
    {
        const BuiltInCabinet& cabinet = builtInCabinets[number - 1];
        builtInIRs.set(cabinetKey(number), new BuiltInIR(cabinet.name, cabinet.category,
                                                         Pyrix::CabinetResources::builtInCabinetSamples[number - 1],
                                                         Pyrix::CabinetResources::builtInCabinetLengths[number - 1],
                                                         builtInSampleRate, cabinet.gain));
    }
}

// Requires a grid and a completely filled builtInIRs; a cabinet added later would get no filter.
Pyrix::Result CabSimulator::CabinetHandler::computeCabinetFilters()
{
    const Pyrix::RadialIR4DCabinetProcessor::IRHandler& grid = *packHandler.grid;
    const int32_t ns = grid.length;

    // The grid's response at the default microphone position, as a renderer
    // sees it with a neutral cabinet filter: the blend, followed by the
    // grid's extra response when it has one. It is the same reference for
    // every cabinet.
    std::vector<float> reference(static_cast<size_t>(ns), 0.0f);
    Pyrix::RadialIR4DGridBlend blend;
    // X and Y are converted to the renderer's range, here -0.4 and 0, while Z and W go in as they
    // are.
    blend.setPosition(grid, plainMicCoordinate(defaultMicX), plainMicCoordinate(defaultMicY), defaultMicZ, defaultMicW);
    blend.mix(grid, reference.data());
    if (grid.extraResponse != nullptr)
    {
        Pyrix::FFTConvolver<float, 1> extra(grid.extraResponse, ns, 64, 1e-6f);
        // Convolves in place and takes only ns samples of output, so the reference keeps the
        // grid's length.
        extra.process(reference.data(), reference.data(), ns);
    }

    // Every filter is computed before any is published, so a pack that
    // cannot be matched leaves no filter behind.
    std::vector<std::unique_ptr<float[]>> filters;
    std::vector<float> target(static_cast<size_t>(ns));
    for (int i = 0; i < builtInIRs.size(); ++i)
    {
        const auto* entry = builtInIRs.entryAt(i);
        const BuiltInIR& ir = *entry->value;
        // The buffer is reused, so without this a short response would keep the tail of a longer
        // one before it. With ns 2048 and 500 samples, 500 are copied and 1548 stay zero; a
        // response longer than ns is cut.
        std::fill(target.begin(), target.end(), 0.0f);
        std::copy(ir.samples, ir.samples + std::min(ns, ir.length), target.begin());

        filters.emplace_back(new float[static_cast<size_t>(ns)]());
        // Fails, for example, when the reference has no energy in a frequency bin where the
        // cabinet has some. The early return then frees the filters made so far through their
        // unique_ptrs.
        if (!Pyrix::computeMatchingFilter(filters.back().get(), reference.data(), target.data(), ns))
            return Pyrix::Result(false, Pyrix::String("Cabinet pack cannot be matched to cabinet ") + entry->key, 0);
    }
    // builtInIRs is unchanged since the loop above, so position i still pairs each filter with its
    // own key. release() passes ownership to the map, and the destructor frees it.
    for (int i = 0; i < builtInIRs.size(); ++i)
        cabinetFilters.set(builtInIRs.entryAt(i)->key, filters[static_cast<size_t>(i)].release());
    return Pyrix::Result(true, "OK", 0);
}
