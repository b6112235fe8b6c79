/*
 * Defines the constant device laws and the triode types built on them. A type only points to its
 * laws, so several types can share one.
 */
#include "circuit/devices/TriodeDefinition.h"

namespace PyrixLib
{

// Constant-initialised, so they are usable from any static initialiser.
constinit const KorenTriodePlateCurrentModel kKorenTriodePlate{{94.08, 1.4, 1770.0, 630.0, 216.0, 0.424}};
constinit const CohenTriodePlateCurrentModel kCohenTriodePlate{{100.0, 1.277, 1335.0, 578.2, 50.0, 0.378, 18.8}};
constinit const PyrixTriodePlateCurrentModel kPyrixTriodePlate{{89.5544, 4.171717e-8, 4.2, 1.09433e-6, 50.5, 0.16}};
constinit const CohenTriodeGridCurrentModel kCohenTriodeGrid{{17.32, 21238.8, 163757.0, 1.444, -0.2227}};
// The order here is xi, Gg, Cg, Ig0, whereas the pentode version of this law starts with Gg.
constinit const ZoelzerTriodeGridCurrentModel kZoelzerTriodeGrid{{1.156, 3.263e-4, 11.99, 0.0}};
// The parabola ends at 5 V with about 5.38 mA and a slope of about 2.15 mA/V, which the tangent
// line continues.
constinit const QuadraticToLinearTriodeGridCurrentModel kQuadraticToLinearTriodeGrid{
    {2.152147111422227e-4, 0.0, 0.0, 5.0}};

constinit const TriodeDefinition kTriodeKoren{
    &kZoelzerTriodeGrid, &kKorenTriodePlate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
constinit const TriodeDefinition kTriodePyrix{
    &kQuadraticToLinearTriodeGrid, &kPyrixTriodePlate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
// Each capacitance is 1 fF, against 0.9 to 2.4 pF above.
constinit const TriodeDefinition kTriodePyrixNoCapacitance{
    &kQuadraticToLinearTriodeGrid, &kPyrixTriodePlate, 62500.0, 1e-15, 1e-15, 1e-15};

} // namespace PyrixLib
