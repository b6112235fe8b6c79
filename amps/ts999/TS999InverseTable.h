#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace PyrixLib
{

// The inverse x = h(y) of an increasing function g with g(0) = 0, tabulated
// once so that a per-sample node equation g(x) = y needs no iteration.
//
// The nodes are spaced evenly within each octave of |y| (64 cells an octave,
// each side of zero from 2^-40 to 2^-2), so that a cell is found from the
// bits of the double |y| alone and the spacing follows the logarithmic shape
// of a junction law. Each cell holds the cubic Hermite polynomial through the
// exact values and slopes at its ends. Below 2^-40 the inverse is the line
// through 0 with the slope there; from 2^-2 on, and for a non-finite y, the
// table has no answer and the caller solves by Newton instead.
//
// Building takes one exact solve a node and is meant for a thread other than
// the audio thread; the storage is allocated once, in the constructor.
class TS999InverseTable
{
public:
    static constexpr int kOctaveBits = 6;
    static constexpr int kLowestExponent = -40;
    static constexpr int kHighestExponent = -2;
    static constexpr std::uint64_t kCellsPerSide = static_cast<std::uint64_t>(kHighestExponent - kLowestExponent)
                                                   << kOctaveBits;

    TS999InverseTable() : cells(2 * kCellsPerSide) {}

    // g(x) returns {g(x), g'(x)}; bracket(y) returns {lo, hi} with
    // g(lo) <= y <= g(hi).
    template <class G, class Bracket>
    void build(const G& g, const Bracket& bracket)
    {
        inverseSlopeAtZero = 1.0 / g(0.0).second;
        for (int side = 0; side < 2; ++side)
        {
            const double sign = side == 0 ? 1.0 : -1.0;
            double previousY = 0.0, previousX = 0.0, previousSlope = 0.0;
            for (std::uint64_t node = 0; node <= kCellsPerSide; ++node)
            {
                const double y = sign * std::bit_cast<double>((kFirstIndex + node) << kShift);
                const auto [lo, hi] = bracket(y);
                const double x = solve(g, y, lo, hi, previousX, 0.0);
                const double slope = 1.0 / g(x).second;
                if (node > 0)
                {
                    // dx/dt at the ends for t from 0 to 1 across the cell.
                    const double width = y - previousY;
                    const double m0 = previousSlope * width, m1 = slope * width;
                    Cell& c = cells[2 * (node - 1) + static_cast<std::uint64_t>(side)];
                    c.c0 = previousX;
                    c.c1 = m0;
                    c.c2 = 3.0 * (x - previousX) - 2.0 * m0 - m1;
                    c.c3 = 2.0 * (previousX - x) + m0 + m1;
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
        if (std::fabs(y) < kSmallest)
        {
            x = y * inverseSlopeAtZero;
            return true;
        }
        return false;
    }

    struct Cell
    {
        double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    };

    // The table's cells alone, for a per-sample loop that keeps them in a
    // local: the look-up within the cells without going through the table.
    // Valid as long as the table (its storage never moves).
    struct Cells
    {
        const Cell* cells;

        // lookup for 2^-40 <= |y| < 2^-2 (the cells); false (x untouched)
        // anywhere else, the line near zero included. One range check covers
        // both ends, NaN and infinity: below the cells the index wraps around.
        [[gnu::always_inline]] bool lookupInRange(double y, double& x) const
        {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
            const std::uint64_t magnitude = bits & kMagnitudeMask;
            const std::uint64_t index = (magnitude >> kShift) - kFirstIndex;
            if (index >= kCellsPerSide) [[unlikely]]
                return false;
            const double t = static_cast<double>(magnitude & kFractionMask) * kFractionScale;
            // The two sides' cells interleave: the sign bit picks one of a pair.
            const Cell& c = cells[2 * index + (bits >> 63)];
            // Two halves in parallel (the sample's dependency chain is short).
            const double low = c.c0 + t * c.c1, high = c.c2 + t * c.c3;
            x = low + (t * t) * high;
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
    static constexpr int kShift = 52 - kOctaveBits;
    static constexpr std::uint64_t kFirstIndex = static_cast<std::uint64_t>(1023 + kLowestExponent) << kOctaveBits;
    static constexpr std::uint64_t kMagnitudeMask = ~(std::uint64_t{1} << 63);
    static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kShift) - 1;
    static constexpr double kFractionScale = 1.0 / static_cast<double>(std::uint64_t{1} << kShift);
    static constexpr double kSmallest = 0x1p-40;
    static_assert(kLowestExponent == -40, "kSmallest is 2^kLowestExponent");

    std::vector<Cell> cells;
    double inverseSlopeAtZero = 0.0;
};

} // namespace PyrixLib
