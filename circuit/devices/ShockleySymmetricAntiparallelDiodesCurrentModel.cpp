/*
 * Computes the current and its slopes for two equal opposed diodes, all as functions of v = vb -
 * va. The current is odd in v and the slope even, so swapping the nodes only flips the sign of the
 * current.
 */
#include "circuit/devices/ShockleySymmetricAntiparallelDiodesCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double ShockleySymmetricAntiparallelDiodesCurrentModel::current(double va, double vb) const
{
    const double v = vb - va;
    return 2.0 * (saturationCurrent * std::sinh(inverseThermalVoltage * v) + parallelConductance * v);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::derivativeByVb(double va, double vb) const
{
    const double v = vb - va;
    // The slope is smallest at v = 0, where cosh is 1: about 1.17e-6 S with the constants of
    // kShockleyAntiparallelDiodes.
    return 2.0 *
           (saturationCurrent * inverseThermalVoltage * std::cosh(inverseThermalVoltage * v) + parallelConductance);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::derivativeByVa(double va, double vb) const
{
    return -derivativeByVb(va, vb);
}

void ShockleySymmetricAntiparallelDiodesCurrentModel::evaluate(double va, double vb, double* current, double* dVa,
                                                               double* dVb) const
{
    const double v = vb - va;
    // One exponential replaces both sinh and cosh: e = 2 has the inverse 0.5, giving 0.75 and
    // 1.25.
    const double e = std::exp(inverseThermalVoltage * v);
    const double inverseE = 1.0 / e;
    const double sinhKv = (e - inverseE) / 2.0;
    const double coshKv = (e + inverseE) / 2.0;
    const double slope = 2.0 * (saturationCurrent * inverseThermalVoltage * coshKv + parallelConductance);
    *current = 2.0 * (saturationCurrent * sinhKv + parallelConductance * v);
    *dVa = -slope;
    *dVb = slope;
}

} // namespace PyrixLib
