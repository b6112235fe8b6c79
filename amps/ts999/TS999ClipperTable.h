#pragma once

#include "amps/ts999/TS999InverseTable.h"
#include "circuit/devices/AntiparallelDiodesCurrentModel.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace PyrixLib
{

// The clipper's node equation I(d) + a d = c solved in advance for every
// feedback conductance a of the drive's range (a = Gf + 1/R1), so that moving
// the drive changes no table and costs nothing per sample.
//
// Scaled by rho = 1/a the equation reads rho I(d) + d = s with s = rho c, the
// diode voltage the circuit would have without the diodes. At a fixed s the
// answer d changes only gently with rho (by a few tens of millivolts over the
// whole drive range, smoothly in ln rho), so the table holds the inverse
// d(s) as Hermite cells over the octaves of s (TS999OctaveGrid, 2^-16 V to
// 2^10 V) for rho on a grid uniform in ln rho, and a look-up blends four
// neighbouring grid values by cubic Lagrange interpolation. Below 2^-16 V the
// diodes are a line (d = c / (a + I'(0)) to well under a femtovolt); from
// 2^10 V on, and for a non-finite c, there is no answer and the caller solves
// by Newton.
//
// The cells of one s for neighbouring rho lie side by side, so a look-up
// reads two cache lines. Built once (a few tens of milliseconds), then
// read-only.
class TS999ClipperTable
{
public:
    using Grid = TS999OctaveGrid<-16, 10>;
    using Cell = TS999InverseTable::Cell;
    // The grid's spacing in ln rho, at most: the blend is then within a few
    // picovolts of the exact root at the clipper's step rate for four times
    // 44.1 kHz.
    static constexpr double kLogSpacing = 0.03;

    // For the conductances lowest to highest (both positive) of the feedback
    // network whose capacitor's companion conductance is given.
    TS999ClipperTable(const AntiparallelDiodesCurrentModel* diodes, bool asymmetric, double lowestConductance,
                      double highestConductance);

    // The table at one conductance: what a per-sample loop keeps in locals.
    struct Cells
    {
        const Cell* cells = nullptr; // the first of the four grid points' cells
        std::uint64_t stride = 0;    // grid points
        double rho = 0.0;            // 1 / a
        double zeroSlope = 0.0;      // 1 / (a + I'(0)), the line near zero
        double w0 = 0.0, w1 = 0.0, w2 = 0.0, w3 = 0.0;

        // d for c where the cells answer (2^-16 V <= |rho c| < 2^10 V); false
        // (d untouched) anywhere else.
        [[gnu::always_inline]] bool lookupInRange(double c, double& d) const
        {
            std::uint64_t cell;
            double t;
            if (!Grid::locate(c * rho, cell, t)) [[unlikely]]
                return false;
            const Cell* p = cells + cell * stride;
            d = (w0 * p[0].at(t) + w1 * p[1].at(t)) + (w2 * p[2].at(t) + w3 * p[3].at(t));
            return true;
        }

        // lookupInRange, and the line near zero; false only from 2^10 V on or
        // for a c that is not finite.
        bool lookup(double c, double& d) const
        {
            if (lookupInRange(c, d))
                return true;
            if (std::fabs(c * rho) < Grid::kSmallest)
            {
                d = c * zeroSlope;
                return true;
            }
            return false;
        }
    };

    // The cells for conductance a; false, with cells untouched, for an a
    // outside the table's range (or not a number).
    bool cellsFor(double a, Cells& cells) const;

    int getGridPoints() const { return points; }
    std::size_t getBytes() const { return storage.size() * sizeof(Cell); }

private:
    const AntiparallelDiodesCurrentModel* diodes;
    bool asymmetric;
    double lowestLogRho = 0.0; // ln rho at the highest conductance
    double spacing = 0.0;      // between grid points, in ln rho
    int intervals = 0;         // from the highest conductance to the lowest
    int points = 0;            // intervals + 3: one beyond each end, two at the top
    double zeroCurrentSlope = 0.0;
    std::vector<Cell> storage;
};

} // namespace PyrixLib
