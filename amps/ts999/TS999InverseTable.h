#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace PyrixLib
{

// The nodes of a table over a value y spaced evenly within each octave of |y|
// (64 cells an octave, each side of zero from 2^Lowest to 2^Highest), so that
// a cell is found from the bits of the double |y| alone and the spacing
// follows the logarithmic shape of a junction law. The two sides' cells
// interleave: cell 2 i + (1 for y < 0) is the i-th from zero.
template <int Lowest, int Highest>
struct TS999OctaveGrid
{
    static constexpr int kOctaveBits = 6;
    static constexpr std::uint64_t kCellsPerSide = static_cast<std::uint64_t>(Highest - Lowest) << kOctaveBits;
    static constexpr double kSmallest = 0x1p0 / static_cast<double>(std::uint64_t{1} << -Lowest);

    // The cell of y and the place t (0 to 1) within it, for 2^Lowest <= |y| <
    // 2^Highest; false anywhere else. One range check covers both ends, NaN
    // and infinity: below the cells the index wraps around.
    [[gnu::always_inline]] static bool locate(double y, std::uint64_t& cell, double& t)
    {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
        const std::uint64_t magnitude = bits & kMagnitudeMask;
        const std::uint64_t index = (magnitude >> kShift) - kFirstIndex;
        if (index >= kCellsPerSide) [[unlikely]]
            return false;
        t = static_cast<double>(magnitude & kFractionMask) * kFractionScale;
        cell = 2 * index + (bits >> 63);
        return true;
    }

    // The node's value of |y|, node 0 at 2^Lowest, node kCellsPerSide at
    // 2^Highest.
    static double node(std::uint64_t node) { return std::bit_cast<double>((kFirstIndex + node) << kShift); }

    // The bits of |y| below a cell's index, and the index of the first cell
    // as the bits of |y| from kShift up give it.
    static constexpr int kShift = 52 - kOctaveBits;
    static constexpr std::uint64_t kFirstIndex = static_cast<std::uint64_t>(1023 + Lowest) << kOctaveBits;

private:
    static_assert(Lowest < Highest && Lowest > -1000 && Highest < 1000);
    static constexpr std::uint64_t kMagnitudeMask = ~(std::uint64_t{1} << 63);
    static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kShift) - 1;
    static constexpr double kFractionScale = 1.0 / static_cast<double>(std::uint64_t{1} << kShift);
};

// The inverse x = h(y) of an increasing function g with g(0) = 0, tabulated
// once so that a per-sample node equation g(x) = y needs no iteration.
//
// The nodes are those of TS999OctaveGrid from 2^-40 to 2^-2. Each cell holds
// the cubic Hermite polynomial through the exact values and slopes at its
// ends. Below 2^-40 the inverse is the line through 0 with the slope there;
// from 2^-2 on, and for a non-finite y, the table has no answer and the
// caller solves by Newton instead.
//
// Building takes one exact solve a node and is meant for a thread other than
// the audio thread; the storage is allocated once, in the constructor.
class TS999InverseTable
{
public:
    using Grid = TS999OctaveGrid<-40, -2>;
    static constexpr std::uint64_t kCellsPerSide = Grid::kCellsPerSide;

    struct Cell
    {
        double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;

        // The polynomial at t, in two halves in parallel (the sample's
        // dependency chain is short).
        [[gnu::always_inline]] double at(double t) const
        {
            const double low = c0 + t * c1, high = c2 + t * c3;
            return low + (t * t) * high;
        }
    };

    TS999InverseTable() : cells(2 * kCellsPerSide) {}

    // g(x) returns {g(x), g'(x)}; bracket(y) returns {lo, hi} with
    // g(lo) <= y <= g(hi).
    template <class G, class Bracket>
    void build(const G& g, const Bracket& bracket)
    {
        inverseSlopeAtZero = 1.0 / g(0.0).second;
        buildCells<Grid>(g, bracket, [&](std::uint64_t cell, const Cell& c) { cells[cell] = c; });
    }

    // The Hermite cells of the inverse of g on a grid's nodes: cell(k, c)
    // receives the cell numbered k as TS999OctaveGrid numbers them.
    template <class Nodes, class G, class Bracket, class Store>
    static void buildCells(const G& g, const Bracket& bracket, const Store& cell)
    {
        for (int side = 0; side < 2; ++side)
        {
            const double sign = side == 0 ? 1.0 : -1.0;
            double previousY = 0.0, previousX = 0.0, previousSlope = 0.0;
            for (std::uint64_t node = 0; node <= Nodes::kCellsPerSide; ++node)
            {
                const double y = sign * Nodes::node(node);
                const auto [lo, hi] = bracket(y);
                const double x = solve(g, y, lo, hi, previousX, 0.0);
                const double slope = 1.0 / g(x).second;
                if (node > 0)
                {
                    // dx/dt at the ends for t from 0 to 1 across the cell.
                    const double width = y - previousY;
                    const double m0 = previousSlope * width, m1 = slope * width;
                    Cell c;
                    c.c0 = previousX;
                    c.c1 = m0;
                    c.c2 = 3.0 * (x - previousX) - 2.0 * m0 - m1;
                    c.c3 = 2.0 * (previousX - x) + m0 + m1;
                    cell(2 * (node - 1) + static_cast<std::uint64_t>(side), c);
                }
                previousY = y;
                previousX = x;
                previousSlope = slope;
            }
        }
    }

    // x with g(x) = y, or false (x untouched) where the table has no answer.
    bool lookup(double y, double& x) const
    {
        if (lookupInRange(y, x))
            return true;
        if (std::fabs(y) < Grid::kSmallest)
        {
            x = y * inverseSlopeAtZero;
            return true;
        }
        return false;
    }

    // The table's cells alone, for a per-sample loop that keeps them in a
    // local: the look-up within the cells without going through the table.
    // Valid as long as the table (its storage never moves).
    struct Cells
    {
        const Cell* cells;

        // lookup for 2^-40 <= |y| < 2^-2 (the cells); false (x untouched)
        // anywhere else, the line near zero included.
        [[gnu::always_inline]] bool lookupInRange(double y, double& x) const
        {
            std::uint64_t cell;
            double t;
            if (!Grid::locate(y, cell, t)) [[unlikely]]
                return false;
            x = cells[cell].at(t);
            return true;
        }
    };

    Cells getCells() const { return Cells{cells.data()}; }

    [[gnu::always_inline]] bool lookupInRange(double y, double& x) const { return getCells().lookupInRange(y, x); }

    // Newton's method on g(x) = y kept inside [lo, hi] (g(lo) <= y <= g(hi)):
    // a step that would leave the bracket, is not finite, or would not be
    // less than half the step before the last one (the slow walk down an
    // exponential from far above the root) is replaced by bisection, so the
    // solve converges from any start. Stops once a step is at most tolerance
    // (0: until the bracket cannot shrink) or after kMaxIterations. Each
    // Newton step rejected for not being finite is counted in
    // *nonFiniteSteps, if given.
    template <class G>
    static double solve(const G& g, double y, double lo, double hi, double guess, double tolerance,
                        std::int64_t* nonFiniteSteps = nullptr)
    {
        double x = (guess > lo && guess < hi) ? guess : 0.5 * (lo + hi);
        double step = hi - lo, olderStep = step;
        for (int iteration = 0; iteration < kMaxIterations; ++iteration)
        {
            const auto [value, slope] = g(x);
            const double residual = value - y;
            if (residual == 0.0)
                return x;
            (residual > 0.0 ? hi : lo) = x;
            double next = x - residual / slope;
            olderStep = step;
            if (nonFiniteSteps != nullptr && !std::isfinite(next))
                ++*nonFiniteSteps;
            if (!(next > lo && next < hi) || !(2.0 * std::fabs(next - x) < std::fabs(olderStep)))
                next = 0.5 * (lo + hi);
            step = next - x;
            if (next == x || !(std::fabs(step) > tolerance))
                return next;
            x = next;
        }
        return x;
    }

    static constexpr int kMaxIterations = 200;

private:
    std::vector<Cell> cells;
    double inverseSlopeAtZero = 0.0;
};

} // namespace PyrixLib
