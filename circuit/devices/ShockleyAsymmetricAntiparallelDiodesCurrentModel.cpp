/*
 * Computes the current and its slopes for one diode against a series pair, all as functions of v =
 * vb - va. The single-value methods work out their exponentials separately, while evaluate()
 * derives both from one call.
 */
#include "circuit/devices/ShockleyAsymmetricAntiparallelDiodesCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::current(double va, double vb) const
{
    const double v = vb - va;
    return saturationCurrent * (std::exp(inverseThermalVoltage * v) - std::exp(-halfInverseThermalVoltage * v)) +
           seriesPairConductance * v;
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::derivativeByVb(double va, double vb) const
{
    const double v = vb - va;
    // The reverse term's inner derivative -k / 2 meets its minus sign and becomes + 0.5, so at v =
    // 0 the slope is 1.5 (Is k + G).
    return saturationCurrent * inverseThermalVoltage *
               (std::exp(inverseThermalVoltage * v) + 0.5 * std::exp(-halfInverseThermalVoltage * v)) +
           seriesPairConductance;
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::derivativeByVa(double va, double vb) const
{
    return -derivativeByVb(va, vb);
}

void ShockleyAsymmetricAntiparallelDiodesCurrentModel::evaluate(double va, double vb, double* current, double* dVa,
                                                                double* dVb) const
{
    const double v = vb - va;
    // c squared is exp(k v) and 1 / c is exp(-k v / 2), so for c = 2 forward is 4 and reverse 0.5.
    const double c = std::exp(halfInverseThermalVoltage * v);
    const double forward = c * c;
    const double reverse = 1.0 / c;
    const double slope = saturationCurrent * inverseThermalVoltage * (forward + 0.5 * reverse) + seriesPairConductance;
    *current = saturationCurrent * (forward - reverse) + seriesPairConductance * v;
    *dVa = -slope;
    *dVb = slope;
}

} // namespace PyrixLib
