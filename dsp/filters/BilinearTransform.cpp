/*
 * Checks the order, then hands the arrays to the core library's template.
 */
#include "dsp/filters/BilinearTransform.h"

#include "core/BilinearTransform.h"

namespace Pyrix
{

void bilinearTransform(float sampleRate, const double* A, const double* B, double* digitalDenominator,
                       double* digitalNumerator, int order)
{
    if (order < 1 || order > maxBilinearTransformOrder)
        return;
    // The template argument is the highest order plus one: 4 gives 5 coefficients.
    bilinearTransformInto<maxBilinearTransformOrder + 1>(sampleRate, A, B, digitalDenominator, digitalNumerator, order);
}

} // namespace Pyrix
