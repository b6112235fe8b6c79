/*
 * Solves the diode clipper's node equation ahead of time over a range of conductances and answers
 * later requests by interpolation. The constructor lays a grid uniform in the logarithm of rho and
 * fills one column of inverse cells per grid point. cellsFor turns a conductance into a position
 * on that grid and hands back a pointer, a stride and four blending weights. The pointer leads
 * into the table's own storage, so the table must outlive the result.
 */
#include "amps/ts999/TS999ClipperTable.h"

#include "amps/ts999/TS999ClipperLaw.h"

#include <algorithm>
#include <cmath>

namespace PyrixLib
{

TS999ClipperTable::TS999ClipperTable(const AntiparallelDiodesCurrentModel* pair, bool asymmetricPair,
                                     double lowestConductance, double highestConductance)
    : diodes(pair), asymmetric(asymmetricPair)
{
    lowestLogRho = std::log(1.0 / highestConductance);
    const double range = std::log(1.0 / lowestConductance) - lowestLogRho;
    // Rounding up keeps the spacing at or below kLogSpacing: a range of 0.1 gives 4 intervals of
    // 0.025 and 7 points.
    intervals = std::max(1, static_cast<int>(std::ceil(range / kLogSpacing)));
    spacing = range / intervals;
    points = intervals + 3;
    zeroCurrentSlope = TS999ClipperLaw{diodes, asymmetric, 0.0}(0.0).second;
    storage.resize(2 * Grid::kCellsPerSide * static_cast<std::uint64_t>(points));

    for (int m = 0; m < points; ++m)
    {
        // Grid point m sits at ln rho = lowestLogRho + (m - 1) spacing.
        const double rho = std::exp(lowestLogRho + (m - 1) * spacing);
        const TS999ClipperLaw law{diodes, asymmetric, 1.0 / rho};
        // rho (I(d) + a d) = s; d lies between 0 and s.
        const auto scaled = [&](double d) {
            const auto [value, slope] = law(d);
            return std::pair{rho * value, rho * slope};
        };
        const auto bracket = [](double s) { return s < 0.0 ? std::pair{s, 0.0} : std::pair{0.0, s}; };
        const auto column = static_cast<std::uint64_t>(m);
        TS999InverseTable::buildCells<Grid>(scaled, bracket, [&](std::uint64_t cell, const Cell& c) {
            storage[cell * static_cast<std::uint64_t>(points) + column] = c;
        });
    }
}

bool TS999ClipperTable::cellsFor(double a, Cells& cells) const
{
    if (!(a > 0.0))
        return false;
    const double u = (std::log(1.0 / a) - lowestLogRho) / spacing;
    // The ends of the range to within rounding.
    constexpr double slack = 1e-9;
    // Written as a negation so that a u that is not a number also fails.
    if (!(u >= -slack && u <= intervals + slack))
        return false;
    // At the top end u equals intervals, so j stops at intervals - 1 and f becomes 1, which puts
    // the whole weight on w2.
    const int j = std::clamp(static_cast<int>(std::floor(u)), 0, intervals - 1);
    const double f = std::clamp(u - j, 0.0, 1.0);
    // Grid points j .. j + 3 lie at -1, 0, 1, 2 from position j; Lagrange's
    // weights for f (exactly 0, 1, 0, 0 at f = 0).
    cells.cells = storage.data() + j;
    cells.stride = static_cast<std::uint64_t>(points);
    cells.rho = 1.0 / a;
    cells.zeroSlope = 1.0 / (a + zeroCurrentSlope);
    cells.w0 = -f * (f - 1.0) * (f - 2.0) / 6.0;
    cells.w1 = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
    cells.w2 = -(f + 1.0) * f * (f - 2.0) / 2.0;
    cells.w3 = (f + 1.0) * f * (f - 1.0) / 6.0;
    return true;
}

} // namespace PyrixLib
