/*
 * Computes pentode curves from an amp's component values and shares them among power stages. For
 * each type and tube a temporary stage builds its curves, which are copied into plain vectors for
 * get() and into immutable curve objects for install(). forAmp() keeps one set per amp for the
 * whole process, so the cost of building is paid once however many stages use it.
 */
#include "circuit/stages/PentodeTables.h"

#include "circuit/stages/PentodeTubeModels.h"
#include "circuit/stages/PushPullPentodeStage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace PyrixLib
{

namespace
{
// Supply and circuit values of each amp's power tubes: plate supply, screen
// supply, grid resistance, screen resistance, plate load, cathode resistance.
struct PowerTubeValues
{
    // The rows below fill these fields by position. All six are doubles, so a changed order would
    // still compile and silently swap volts and ohms.
    double plateSupply;
    double screenSupply;
    double grid;
    double screen;
    double plateLoad;
    double cathode;
};

// Indexed by the numeric value of PentodeTableAmp, so the rows must stay in the order of that
// enum.
constexpr PowerTubeValues kAmpValues[] = {
    {432.0, 430.0, 100.0, 470.0, 2200.0, 1.0},   // Bassman
    {465.0, 460.0, 1500.0, 470.0, 2200.0, 1.0},  // Super Reverb
    {467.0, 464.0, 5600.0, 1000.0, 2200.0, 1.0}, // JCM800
    {450.0, 445.0, 5600.0, 1000.0, 2200.0, 1.0}, // Plexi 1987
    {525.0, 510.0, 4700.0, 1500.0, 2200.0, 1.0}, // Uberschall
    {463.0, 460.0, 47000.0, 22.0, 2200.0, 1.0},  // Ampeg SVT
};

// A null curve leaves both vectors as they are, here empty, which later shows as a view with count
// 0 and a null shared curve.
void copyCurve(const TransferCurve* curve, std::vector<double>& x, std::vector<double>& y)
{
    if (curve == nullptr)
        return;
    x.assign(curve->getX(), curve->getX() + curve->getCount());
    y.assign(curve->getY(), curve->getY() + curve->getCount());
}

// The curve through a table's points; null for an empty table.
std::shared_ptr<const TransferCurve> curveOf(const std::vector<double>& x, const std::vector<double>& y)
{
    // If the lengths differ, the surplus points of the longer vector are dropped, so every x has
    // its y.
    const size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return nullptr;
    const size_t bytes = n * sizeof(double);
    double* xs = static_cast<double*>(std::malloc(bytes));
    double* ys = static_cast<double*>(std::malloc(bytes));
    // One allocation may have succeeded while the other failed; free() ignores null, so both
    // pointers can be released without asking which.
    if (xs == nullptr || ys == nullptr)
    {
        std::free(xs);
        std::free(ys);
        throw std::bad_alloc();
    }
    std::memcpy(xs, x.data(), bytes);
    std::memcpy(ys, y.data(), bytes);
    try
    {
        return std::make_shared<const TransferCurve>(xs, ys, static_cast<int>(n));
    }
    catch (...)
    {
        // The curve never took the arrays over.
        std::free(xs);
        std::free(ys);
        throw;
    }
}
} // namespace

PentodeStageComponents PentodeTables::componentsFor(PentodeTableAmp amp)
{
    int index = static_cast<int>(amp);
    // A value outside the enum falls back to row 0, the same amp that forAmp() picks in its
    // default case.
    if (index < 0 || index >= static_cast<int>(sizeof(kAmpValues) / sizeof(kAmpValues[0])))
        index = 0;
    const PowerTubeValues& v = kAmpValues[index];
    PentodeTubeComponents tube;
    tube.plateSupplyVoltage = v.plateSupply;
    tube.screenSupplyVoltage = v.screenSupply;
    tube.gridResistance = v.grid;
    tube.screenResistance = v.screen;
    tube.plateLoadResistance = v.plateLoad;
    tube.cathodeResistance = v.cathode;
    // At 1e50 ohms even 500 V drives only 5e-48 A, far too little to change a node current in
    // double precision.
    tube.plateOutputLoad = 1e50;
    tube.cathodeOutputLoad = 1e50;
    tube.extraGridPlateCapacitance = 0.0;
    return {tube, tube};
}

PentodeTables::PentodeTables(const PentodeStageComponents& components)
{
    for (int type = 0; type < kTypeCount; ++type)
    {
        for (int tube = 0; tube < kTubeCount; ++tube)
        {
            // Tube A's tables carry the type's -2.5 % set, tube B's the +2.5 %
            // set: the opposite of the tolerances the playing pair is built
            // with, as the shipped tables always were.
            const PentodeTubeModels models(type, tube == 0 ? -0.025 : 0.025);
            const PentodeTubeComponents& values = tube == 0 ? components.tubeA : components.tubeB;
            // The stage is given the address of the definition inside models, so models is
            // declared first and destroyed last. Both live for one pass only, which is why the
            // curves are copied out below.
            const PushPullPentodeStage stage(&models.getDefinition(), values, 44100.0, true);
            Table* set = tables[type][tube];
            copyCurve(stage.getGridCurrentCurve(), set[gridCurrent].x, set[gridCurrent].y);
            copyCurve(stage.getScreenCurrentCurve(), set[screenCurrent].x, set[screenCurrent].y);
            copyCurve(stage.getOutputCurve(), set[transfer].x, set[transfer].y);
            // Relies on the Kind values being consecutive from 0 to 2, as they also index the last
            // array dimension.
            for (int kind = gridCurrent; kind <= transfer; ++kind)
                curves[type][tube][kind] = curveOf(set[kind].x, set[kind].y);
        }
    }
}

// The reference stays valid until static objects are destroyed at program exit. Only amps that are
// asked for are built. If a build throws, that static stays uninitialised and the next request
// tries again.
const PentodeTables& PentodeTables::forAmp(PentodeTableAmp amp)
{
    // Each set is built once, on first use (the language guarantees a single
    // initialisation when several threads ask at once).
    switch (amp)
    {
        case PentodeTableAmp::superReverb:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::superReverb));
            return tables;
        }
        case PentodeTableAmp::jcm800:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::jcm800));
            return tables;
        }
        case PentodeTableAmp::plexi1987:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::plexi1987));
            return tables;
        }
        case PentodeTableAmp::uberschall:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::uberschall));
            return tables;
        }
        case PentodeTableAmp::ampegSvt:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::ampegSvt));
            return tables;
        }
        case PentodeTableAmp::bassman:
        default:
        {
            static const PentodeTables tables(componentsFor(PentodeTableAmp::bassman));
            return tables;
        }
    }
}

// The view points into this object's vectors and must not outlive it. The kind is checked too,
// because an enum with a fixed underlying type can hold any int.
PentodeTableView PentodeTables::get(int type, int tube, Kind kind) const
{
    if (type < 0 || type >= kTypeCount || tube < 0 || tube >= kTubeCount || kind < gridCurrent || kind > transfer)
        return {};
    const Table& t = tables[type][tube][kind];
    return {t.x.data(), t.y.data(), static_cast<int>(t.x.size())};
}

// Covers types 0 to 2 only; the pairs of the other types keep what they have. The output filters
// are not primed here: primeOutputFiltersAtRest() does that from the installed curves.
bool PentodeTables::install(ParametricPushPullPentodeCoupledStages& stage) const
{
    bool all = true;
    for (int type = 0; type < kTypeCount; ++type)
    {
        PushPullPentodeCoupledStages* pair = stage.getStages(type);
        BaseUnbypassedCathodePentodeStage* tubes[kTubeCount] = {&pair->getTubeA(), &pair->getTubeB()};
        for (int tube = 0; tube < kTubeCount; ++tube)
        {
            const auto& set = curves[type][tube];
            if (set[gridCurrent] != nullptr)
                tubes[tube]->shareGridCurrentCurve(set[gridCurrent]);
            if (set[screenCurrent] != nullptr)
                tubes[tube]->shareScreenCurrentCurve(set[screenCurrent]);
            if (set[transfer] != nullptr)
                tubes[tube]->shareOutputCurve(set[transfer]);
            // A missing curve makes the result false for good but does not end the loop: with one
            // of the eighteen missing, the other seventeen are still installed.
            all = all && set[gridCurrent] != nullptr && set[screenCurrent] != nullptr && set[transfer] != nullptr;
        }
    }
    return all;
}

} // namespace PyrixLib
