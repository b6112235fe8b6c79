#pragma once

#include "amps/ts999/TS999ClipperTable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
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
// (2^-16 V <= |s| < 2^10 V). Filling costs about 20 microseconds and touches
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

    // The column's cells alone, for a per-step loop that keeps them in a
    // local. Valid as long as the column (its storage never moves).
    struct Cells
    {
        // The address the first cell would have if the cells began at the
        // bits of 0 (a cell index of 0): a cell's address is origin plus its
        // index bits, with no offset left to add.
        std::uintptr_t origin = 0;

        // g = G(s), and next = G(s) + w with w taken into the cubic's sum, for
        // 2^-16 V <= |s| < 2^10 V; false (g and next untouched) anywhere else.
        // What lies between s and next is what bounds a step's speed, so it
        // is kept short: the cells of both signs interleave, 32 bytes each,
        // so a cell pair is 64 bytes and the sign 32; the bits of s shifted
        // and masked give the pair's offset from origin in two operations
        // (the range check reads the same offset), while the sign's 32 bytes
        // are added to origin beside them. The place within the cell comes from
        // the mantissa's bits in the floating-point registers (the same value
        // TS999OctaveGrid gives, exactly), and the cubic is summed from the
        // powers of t, which are ready before the cell arrives.
        [[gnu::always_inline]] bool evaluate(double s, double w, double& g, double& next) const
        {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
            static_assert(sizeof(Cell) == 32);
            // The pair's offset: the exponent and the cell's bits (the sign
            // masked off) times 64. One range check on it covers both ends,
            // infinity and NaN (their exponent lies above the range; below it
            // the difference wraps).
            constexpr std::uint64_t pairBits = ((std::uint64_t{1} << (63 - Grid::kShift)) - 1) << 6;
            const std::uint64_t pair = (bits >> (Grid::kShift - 6)) & pairBits;
            if (pair - (Grid::kFirstIndex << 6) >= (Grid::kCellsPerSide << 6)) [[unlikely]]
                return false;
            const std::uintptr_t side = origin + ((bits >> 58) & 32);
            const Cell& c = *reinterpret_cast<const Cell*>(side + pair);
            const double t = placeInCell(s, bits & ~(std::uint64_t{1} << 63));
            const double t2 = t * t;
            const double high = t2 * c.c2 + (t2 * t) * c.c3;
            const double linear = t * c.c1;
            g = (c.c0 + linear) + high;
            next = ((c.c0 + w) + linear) + high;
            return true;
        }

    private:
        [[gnu::always_inline]] static double placeInCell(double s, std::uint64_t magnitude)
        {
#if defined(__SSE2__)
            (void)magnitude;
            const __m128i bits = _mm_castpd_si128(_mm_set_sd(s));
            const __m128i fraction =
                _mm_and_si128(_mm_slli_epi64(bits, Grid::kOctaveBits), _mm_set1_epi64x(0x000FFFFFFFFFFFFFLL));
            return _mm_cvtsd_f64(_mm_sub_sd(
                _mm_castsi128_pd(_mm_or_si128(fraction, _mm_set1_epi64x(0x3FF0000000000000LL))), _mm_set_sd(1.0)));
#else
            (void)s;
            constexpr std::uint64_t fractionMask = (std::uint64_t{1} << Grid::kShift) - 1;
            return static_cast<double>(magnitude & fractionMask) *
                   (1.0 / static_cast<double>(std::uint64_t{1} << Grid::kShift));
#endif
        }
    };

    Cells getCells() const
    {
        return Cells{reinterpret_cast<std::uintptr_t>(storage.data()) - (Grid::kFirstIndex << 6)};
    }

private:
    std::vector<Cell> storage;
};

} // namespace PyrixLib
