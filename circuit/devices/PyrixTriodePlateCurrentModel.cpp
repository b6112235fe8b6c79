/*
 * Answers each single-value query by running the full evaluate() and keeping one of its four
 * results, so the current and its partials share one cutoff test. A caller that needs several
 * values saves work by calling evaluate() once.
 */
#include "circuit/devices/PyrixTriodePlateCurrentModel.h"

#include <cmath>

namespace PyrixLib
{

double PyrixTriodePlateCurrentModel::current(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return i;
}

double PyrixTriodePlateCurrentModel::derivativeByVg(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return a;
}

double PyrixTriodePlateCurrentModel::derivativeByVk(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return b;
}

double PyrixTriodePlateCurrentModel::derivativeByVp(double vg, double vk, double vp) const
{
    double i, a, b, c;
    evaluate(vg, vk, vp, &i, &a, &b, &c);
    return c;
}

} // namespace PyrixLib
