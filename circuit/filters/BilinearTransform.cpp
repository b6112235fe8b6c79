/*
 * Maps an order known only at run time onto template instantiations: orders 0 to 6 each get their
 * own, and higher ones share a single general one.
 */
#include "circuit/filters/BilinearTransform.h"

namespace PyrixLib
{
void applyBilinearTransform(float sampleRate, const double* analogDen, const double* analogNum, double* digitalDen,
                            double* digitalNum, int order)
{
    // In these cases `order` is not passed on, so each label must equal its template argument,
    // which alone sets the order transformed.
    switch (order)
    {
        case 0:
            applyBilinearTransformOfOrder<0>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 1:
            applyBilinearTransformOfOrder<1>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 2:
            applyBilinearTransformOfOrder<2>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 3:
            applyBilinearTransformOfOrder<3>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 4:
            applyBilinearTransformOfOrder<4>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 5:
            applyBilinearTransformOfOrder<5>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        case 6:
            applyBilinearTransformOfOrder<6>(sampleRate, analogDen, analogNum, digitalDen, digitalNum);
            break;
        default:
            // Orders 7 to 16 land here: order 9, for example, runs the instantiation for 17
            // coefficients with 9 as its run-time order. Nothing is reported for a rejected order,
            // so the caller's output arrays keep their old contents.
            if (order >= 0 && order <= kMaximumBilinearTransformOrder)
                Pyrix::bilinearTransformInto<kMaximumBilinearTransformOrder + 1>(sampleRate, analogDen, analogNum,
                                                                                 digitalDen, digitalNum, order);
            break;
    }
}
} // namespace PyrixLib
