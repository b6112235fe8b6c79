/*
 * Keeps a constant table with one row per pentode type and returns a reference to the row for a
 * clamped index, so nothing is copied and the reference stays valid for the whole run.
 */
#include "circuit/devices/PentodeTypeParameters.h"

namespace PyrixLib
{

namespace
{
constexpr PentodeTypeParameters kTypes[kPentodeTypeCount] = {
    {11.0, 1.35, 650.0, 4200.0, 60.0, 24.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13},
    {8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13},
    {8.8, 1.35, 730.0, 4200.0, 32.0, 16.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13},
    {12.49, 1.487, 1058.5, 4500.0, 56.64, 19.4, 4700.0, 1.65e-11, 1e-12, 9e-12},
    {21.29, 1.24, 401.7, 4500.0, 111.04, 17.9, 4700.0, 1e-11, 6e-13, 5.1e-12},
    {12.67, 1.198, 915.0, 4500.0, 38.07, 30.2, 1000.0, 1.4e-11, 8.5e-13, 1.2e-11},
    {8.45, 1.247, 642.5, 4500.0, 48.92, 20.9, 16000.0, 1.5e-11, 1e-11, 1.3e-12},
};
} // namespace

const PentodeTypeParameters& pentodeTypeParameters(int type)
{
    if (type < 0)
        type = 0;
    // A type of 9 becomes 6, the last row, as -3 became 0 above, so the lookup stays inside the
    // table.
    if (type >= kPentodeTypeCount)
        type = kPentodeTypeCount - 1;
    return kTypes[type];
}

} // namespace PyrixLib
