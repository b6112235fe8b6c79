#include "amps/ts999/TS999ClipperColumn.h"

namespace PyrixLib
{

void TS999ClipperColumn::fill(const TS999ClipperTable::Cells& table, double scale)
{
    // The cubic of a cell is linear in its coefficients, so blending the
    // four grid points' coefficients gives the blend of their values.
    const double w0 = scale * table.w0, w1 = scale * table.w1, w2 = scale * table.w2, w3 = scale * table.w3;
    for (std::uint64_t i = 0; i < kCells; ++i)
    {
        const Cell* p = table.cells + i * table.stride;
        Cell& c = storage[i];
        c.c0 = (w0 * p[0].c0 + w1 * p[1].c0) + (w2 * p[2].c0 + w3 * p[3].c0);
        c.c1 = (w0 * p[0].c1 + w1 * p[1].c1) + (w2 * p[2].c1 + w3 * p[3].c1);
        c.c2 = (w0 * p[0].c2 + w1 * p[1].c2) + (w2 * p[2].c2 + w3 * p[3].c2);
        c.c3 = (w0 * p[0].c3 + w1 * p[1].c3) + (w2 * p[2].c3 + w3 * p[3].c3);
    }
}

} // namespace PyrixLib
