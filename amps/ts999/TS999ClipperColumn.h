#pragma once

#include "amps/ts999/TS999ClipperTable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <vector>

namespace PyrixLib
{

// One drive's column of the clipper's table: the blend of TS999ClipperTable's
// four neighbouring grid points done once, when the drive or the diode pair
// changes, instead of at every step. A step then reads one cell (one cache
// line, from a column of about 100 kB the pedal owns) and evaluates one
// cubic, which roughly halves the clipper's dependency chain per step; the
// clipper takes several steps a sample, so the chain is what bounds its
// speed.
//
// The column answers g = scale * d(s) for the scaled argument s = rho c of
// the node equation (TS999ClipperTable), on the table's octave grid
// (2^-16 V <= |s| < 2^10 V). Filling costs a few microseconds and touches
// no allocator: the storage is allocated once, in the constructor.
class TS999ClipperColumn
{
public:
    using Grid = TS999ClipperTable::Grid;
    using Cell = TS999ClipperTable::Cell;
    static constexpr std::uint64_t kCells = 2 * Grid::kCellsPerSide;

    TS999ClipperColumn() : storage(kCells) {}

    // The column of the table at one conductance, every value times scale.
    void fill(const TS999ClipperTable::Cells& table, double scale);

    // The column's cells alone, for a per-sample loop that keeps them in a
    // local. Valid as long as the column (its storage never moves).
    struct Cells
    {
        const Cell* cells = nullptr;

        // g for 2^-16 V <= |s| < 2^10 V; false (g untouched) anywhere else.
        // The place within the cell is taken from the mantissa's bits in the
        // floating-point registers (the same value TS999OctaveGrid gives,
        // exactly), so only the cell's index crosses to the integer side.
        [[gnu::always_inline]] bool lookupInRange(double s, double& g) const
        {
            std::uint64_t cell;
            double t;
            if (!Grid::locate(s, cell, t)) [[unlikely]]
                return false;
#if defined(__SSE2__)
            const __m128i bits = _mm_castpd_si128(_mm_set_sd(s));
            const __m128i fraction = _mm_and_si128(_mm_slli_epi64(bits, Grid::kOctaveBits), mantissaMask());
            t = _mm_cvtsd_f64(_mm_sub_sd(_mm_castsi128_pd(_mm_or_si128(fraction, oneBits())), _mm_set_sd(1.0)));
#endif
            // The cubic from the powers of t, which are ready before the cell
            // arrives: its four terms are then summed in pairs.
            const Cell& c = cells[cell];
            const double t2 = t * t;
            g = (c.c0 + t * c.c1) + (t2 * c.c2 + (t2 * t) * c.c3);
            return true;
        }

#if defined(__SSE2__)
    private:
        static __m128i mantissaMask() { return _mm_set1_epi64x(0x000FFFFFFFFFFFFFLL); }
        static __m128i oneBits() { return _mm_set1_epi64x(0x3FF0000000000000LL); }
#endif
    };

    Cells getCells() const { return Cells{storage.data()}; }

    std::size_t getBytes() const { return storage.size() * sizeof(Cell); }

private:
    std::vector<Cell> storage;
};

} // namespace PyrixLib
