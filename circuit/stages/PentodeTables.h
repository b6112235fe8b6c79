#pragma once

#include "circuit/stages/ParametricPushPullPentodeCoupledStages.h"
#include "circuit/stages/PentodeStageComponents.h"

#include <memory>
#include <vector>

namespace PyrixLib
{

// The amplifier models whose power stage plays pentode tables.
enum class PentodeTableAmp : int
{
    bassman = 0,
    superReverb = 1,
    jcm800 = 2,
    plexi1987 = 3,
    uberschall = 4, // the two-channel high-gain model
    ampegSvt = 5    // the bass model
};

// A read-only view of one table: count points of x (ascending, 0.1 V apart)
// and y.
struct PentodeTableView
{
    const double* x = nullptr;
    const double* y = nullptr;
    int count = 0;
};

// The eighteen pentode tables of one power stage: for pentode types 0, 1 and 2
// and tubes A and B, a grid-current, a screen-current and a transfer table.
// They are the curves the pentode stage builds from the amp's components: tube
// A's tables from the type's -2.5 % set, tube B's from the +2.5 % set, walked
// from the quiescent input of -45 V and swept on a 0.1 V grid.
class PentodeTables
{
public:
    static constexpr int kTypeCount = 3;
    static constexpr int kTubeCount = 2; // 0 tube A, 1 tube B

    enum Kind : int
    {
        gridCurrent = 0,
        screenCurrent = 1,
        transfer = 2
    };

    // Builds the tables from a power stage's components.
    explicit PentodeTables(const PentodeStageComponents& components);

    // The tables of an amp, built on the first request and shared read-only by
    // every later caller; safe to request from several threads at once. Costs
    // a few tens of milliseconds the first time per amp.
    static const PentodeTables& forAmp(PentodeTableAmp amp);

    // The power-stage components of an amp (both tubes alike, no output loads).
    static PentodeStageComponents componentsFor(PentodeTableAmp amp);

    // type 0 to 2, tube 0 (A) or 1 (B); an empty view outside those ranges.
    PentodeTableView get(int type, int tube, Kind kind) const;

    // Gives the pairs of types 0, 1 and 2 the eighteen curves of the tables.
    // The curves are built once with the tables and shared by every stage
    // they are installed in (they are read-only), so further stages and
    // processors cost no copy. Returns false when a table is empty (that
    // curve of the stage is left as it was).
    bool install(ParametricPushPullPentodeCoupledStages& stage) const;

private:
    struct Table
    {
        std::vector<double> x;
        std::vector<double> y;
    };

    Table tables[kTypeCount][kTubeCount][3];
    std::shared_ptr<const TransferCurve> curves[kTypeCount][kTubeCount][3];
};

} // namespace PyrixLib
