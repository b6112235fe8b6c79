#pragma once

#include "circuit/curves/TransferCurve.h"

#include <cmath>
#include <cstdlib>

namespace PyrixLib
{

// The construction scheme of the table-driven stages: two range walks from a
// start value find where the stage's output stops changing, then a sweep over
// that range on a uniform grid solves the circuit at every point. Each stage
// supplies its solver, its bounds and the watched value as callables; the
// record type is the stage's node-voltage record.
template <typename Record>
struct TransferCurveSweep
{
    // A walk never takes more steps than this (a million volts at 0.1 V), so
    // a stage whose output keeps changing in the last bit still terminates.
    static constexpr int kMaxWalkSteps = 10000000;

    struct WalkSettings
    {
        double subSolveFactor = 5.0;   // sub-solves: round(factor * step) - 1
        bool rollbackSolver = false;   // the solver restores the record on failure
        bool stopOnTinyChange = false; // also stop after a change of 1e-9 or less
    };

    // bounds(x, previousWatched, record) -> bool: false stops the walk before
    // the solve. solve(x, record) -> bool: false when a rollback solve failed.
    // watched(record) -> double. Returns the input value where the walk stopped.
    template <typename Bounds, typename Solve, typename Watched>
    static double walk(double x0, double step, Record& record, const WalkSettings& settings, Bounds&& bounds,
                       Solve&& solve, Watched&& watched)
    {
        double x = x0;
        double previous = 0.0;
        bool lastSolved = true;
        const int subSolves = static_cast<int>(std::nearbyint(settings.subSolveFactor * step));
        for (int steps = 0; steps < kMaxWalkSteps; ++steps)
        {
            if (!bounds(x, previous, record))
                break;
            lastSolved = solve(x, record);
            const double value = watched(record);
            const double change = std::fabs(value - previous);
            previous = value;
            if (!(change > 0.0))
                break;
            for (int k = 1; k < subSolves; ++k)
                solve(x + k * step / subSolves, record);
            x += step;
            if (settings.stopOnTinyChange && change <= 1e-9)
                break;
        }
        if (settings.rollbackSolver && !lastSolved)
        {
            x -= step;
            solve(x, record);
        }
        return x;
    }

    // Number of grid points from lo to hi at the given step.
    static int pointCount(double lo, double hi, double step)
    {
        const double n = std::nearbyint(std::fabs(hi - lo) / step);
        if (!(n >= 0.0) || n > 1e8)
            return 0;
        return static_cast<int>(n) + 1;
    }

    // Solves at lo, lo + step, ... (accumulated) starting from record, and hands
    // every solved point to store(index, x, record). After each point,
    // subSolves - 1 continuation solves toward the next one (not stored).
    template <typename Solve, typename Store>
    static void sweep(double lo, int count, double step, Record record, int subSolves, Solve&& solve, Store&& store)
    {
        double x = lo;
        for (int i = 0; i < count; ++i)
        {
            solve(x, record);
            store(i, x, record);
            for (int k = 1; k < subSolves; ++k)
                solve(x + k * step / subSolves, record);
            x += step;
        }
    }

    // The whole single-curve construction: walks down and up from x0 (each
    // walk from its own copy of start), then tabulates value(record) over the
    // range found, the sweep continuing from the downward walk's record with
    // the walks' sub-solve count. Null when there is no range or no memory.
    // value(record) -> double.
    template <typename Bounds, typename Solve, typename Watched, typename Value>
    static TransferCurve* tabulate(double x0, double step, const Record& start, const WalkSettings& settings,
                                   Bounds&& bounds, Solve&& solve, Watched&& watched, Value&& value)
    {
        Record down = start;
        Record up = start;
        const double lo = walk(x0, -step, down, settings, bounds, solve, watched);
        const double hi = walk(x0, step, up, settings, bounds, solve, watched);

        const int count = pointCount(lo, hi, step);
        Table table(count);
        if (!table.valid())
            return nullptr;
        const int subSolves = static_cast<int>(std::nearbyint(settings.subSolveFactor * step));
        sweep(lo, count, step, down, subSolves, solve, [&](int i, double x, const Record& r) {
            table.x[i] = x;
            table.y[i] = value(r);
        });
        return table.release(count);
    }

    // A one-point curve holding y: the stand-in when a stage has no range to
    // tabulate. Null when the memory is not available.
    static TransferCurve* constant(double y)
    {
        Table single(1);
        if (!single.valid())
            return nullptr;
        single.y[0] = y;
        return single.release(1);
    }

    // A curve over the given number of malloc'd points; null when there are
    // none or the memory is not available.
    struct Table
    {
        double* x = nullptr;
        double* y = nullptr;
        int count = 0;

        explicit Table(int n)
        {
            if (n <= 0)
                return;
            x = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
            y = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
            if (x != nullptr && y != nullptr)
                count = n;
        }
        ~Table()
        {
            std::free(x);
            std::free(y);
        }
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;

        bool valid() const { return count > 0; }

        // Hands the arrays to a new curve (null when empty).
        TransferCurve* release(int usedCount)
        {
            if (count <= 0 || usedCount <= 0)
                return nullptr;
            return new TransferCurve(x, y, usedCount < count ? usedCount : count);
        }
    };
};

} // namespace PyrixLib
