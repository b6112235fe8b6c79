/*
 * Scales a pentode type's parameters by 1 + tolerance and ties the resulting current laws into one
 * definition. A tolerance of -0.025 multiplies everything by 0.975, exponents included.
 */
#include "circuit/stages/PentodeTubeModels.h"

#include "circuit/devices/PentodeTypeParameters.h"

namespace PyrixLib
{

namespace
{
KorenPentodeScreenCurrentModel::Parameters screenParameters(int type, double f)
{
    const PentodeTypeParameters& t = pentodeTypeParameters(type);
    return {t.mu * f, t.ex * f, t.kg2 * f};
}

// Takes no type: all pentode types share one grid current law, and only the tolerance changes it.
ZoelzerPentodeGridCurrentModel::Parameters gridParameters(double f)
{
    return {kPentodeGridConductance * f, kPentodeGridSoftness * f, kPentodeGridExponent * f,
            kPentodeGridOffsetCurrent * f};
}
} // namespace

PentodeTubeModels::PentodeTubeModels(int type, double tolerance)
    : plate(korenPentodePlateParameters(type, tolerance)), screen(screenParameters(type, 1.0 + tolerance)),
      grid(gridParameters(1.0 + tolerance))
{
    const PentodeTypeParameters& t = pentodeTypeParameters(type);
    const double f = 1.0 + tolerance;
    // Filled by position, with the three laws in the order grid, screen, plate.
    definition = {&grid,
                  &screen,
                  &plate,
                  t.plateResistance * f,
                  t.gridCathodeCapacitance * f,
                  t.gridPlateCapacitance * f,
                  t.plateCathodeCapacitance * f};
}

} // namespace PyrixLib
