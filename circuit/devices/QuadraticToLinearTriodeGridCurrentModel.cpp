#include "circuit/devices/QuadraticToLinearTriodeGridCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double QuadraticToLinearTriodeGridCurrentModel::current(double vg, double vk, double) const
{
    const double x = vg - vk;
    if (x <= 0.0)
        return offsetCurrent;
    if (x >= kneeVoltage)
        return (x - kneeVoltage) * kneeSlope + kneeCurrent;
    return quadraticCoefficient * x * x + linearCoefficient * x + offsetCurrent;
}

double QuadraticToLinearTriodeGridCurrentModel::derivativeByVg(double vg, double vk, double) const
{
    const double x = vg - vk;
    if (x <= 0.0)
        return 0.0;
    if (x >= kneeVoltage)
        return kneeSlope;
    return 2.0 * quadraticCoefficient * x + linearCoefficient;
}

double QuadraticToLinearTriodeGridCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    return -derivativeByVg(vg, vk, vp);
}

double QuadraticToLinearTriodeGridCurrentModel::derivativeByVp(double, double, double) const
{
    return 0.0;
}

double QuadraticToLinearTriodeGridCurrentModel::solveGridNode(double* v, double vk, double r, double inverseR) const
{
    // The grid current only lowers the grid voltage, so the solution lies in
    // the region of the unloaded value x0 = vs - vk or in one below it. Each
    // region's closed form is taken when its solution falls inside it.
    const double vs = *v;
    const double x0 = vs - vk;
    double vg = vs - r * offsetCurrent;
    bool solved = !(x0 > 0.0);
    if (!solved && x0 >= kneeVoltage)
    {
        vg = ((kneeSlope * kneeVoltage - kneeCurrent) * r + kneeSlope * r * vk + vs) / (kneeSlope * r + 1.0);
        solved = vg - vk >= kneeVoltage;
    }
    if (!solved)
    {
        const double a = quadraticCoefficient;
        const double b = linearCoefficient;
        const double c = offsetCurrent;
        const double d = (b * b - 4.0 * a * c) * r * r + 4.0 * a * r * vs - 4.0 * a * r * vk + 2.0 * b * r + 1.0;
        vg = (std::sqrt(d) + 2.0 * a * r * vk - b * r - 1.0) / (2.0 * a * r);
        if (!(vg - vk > 0.0))
            vg = vs - r * offsetCurrent;
    }
    *v = vg;
    return (vs - vg) * inverseR;
}

} // namespace PyrixLib
