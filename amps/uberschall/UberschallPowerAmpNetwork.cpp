/*
 * Evaluates the power amp's analog polynomials from two pot positions and a feeding resistance.
 * Both channels run the same formula and differ in the constant table it is called on; the results
 * go into the caller's two arrays of eight.
 */
#include "amps/uberschall/UberschallPowerAmpNetwork.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
void UberschallPowerAmpNetwork::computeCoefficients(float presence, float pot, double rx, double* den,
                                                    double* num) const noexcept
{
    const double xP = linearPotLaw(presence);
    const double xV = logPotLaw(pot);
    // The leg shrinks as presence rises: xP = 0 gives 2500 ohms and a p of about 1632, xP = 1
    // gives 0 for both.
    const double leg = 2500.0 * (1.0 - xP);
    const double p = leg * 4700.0 / (leg + 4700.0);
    const double v = 220000.0 * xV;
    // The formula never divides by v, so v = 0 is allowed and makes num all zero; rx and v must
    // not both be 0, as den would then be all zero too.
    const double series = rx + v;
    const double product = rx * v;
    for (int k = 0; k < 8; ++k)
    {
        // Only delta is nonzero at k = 7, so the degree-7 term needs rx, v and p all nonzero.
        den[k] = series * (alpha[k] + gamma[k] * p) + product * (beta[k] + delta[k] * p);
        num[k] = v * (nu[k] + nuPresence[k] * p);
    }
}

// clang-format off
const UberschallPowerAmpNetwork kUberschallPowerAmpClean{
    {7.964762923e+28, 3.456537709e+24, 1.008625404e+23, 4.376020047e+18, 3.626052689e+13, 54826532.06, 0.0, 0.0},
    {3.519272273e+24, 2.566286017e+23, 1.500884883e+19, 2.24763309e+16, 2.328675647e+11, 369115.6013, 0.0001256243709, 0.0},
    {4.551037526e+22, 7.252245454e+18, 5.781050635e+16, 9.181497885e+12, 246074131.7, 196.4078142, 0.0001285686921, 0.0},
    {7.140962289e+16, 1.465594943e+17, 2.311280861e+13, 1.328004644e+10, 1602801.374, 1.289235258, 8.656420532e-07, 2.944321192e-16},
    {-2.145872302e+30, -7.161014826e+25, -2.716700584e+24, -9.065844671e+19, -3.32323559e+13, 1256243.709, 0.0, 0.0},
    {-1.834805586e+24, -6.909773779e+24, -2.173286521e+20, -5.978293433e+17, -2.21981848e+11, 8459.043292, 2.944321192e-06, 0.0},
};

// Rows follow the struct's member order, and swapped rows would still compile. A scale or sign
// shared by den and num cancels in their ratio, so magnitudes need not match the clean table's.
const UberschallPowerAmpNetwork kUberschallPowerAmpLead{
    {-9.791972183e+33, -4.249507666e+29, -1.240015804e+28, -5.379929947e+23, -4.457911355e+18, -6.740437626e+12, 0.0, 0.0},
    {-4.577891736e+30, -3.171541337e+28, -7.094017651e+24, -2.972403118e+21, -2.983586102e+16, -4.604846179e+10, -15.44440628, 0.0},
    {-5.595098472e+27, -8.915994919e+23, -7.107290896e+21, -1.12878403e+18, -3.025263999e+13, -24146605.14, -15.80638455, 0.0},
    {-5.941804736e+23, -1.811548863e+22, -3.585304842e+18, -1.755841744e+15, -2.004320456e+11, -162643.2714, -0.1079916288, -3.619782722e-11},
    {2.638160369e+35, 8.803834924e+30, 3.339943299e+29, 1.114565489e+25, 4.08562449e+18, -1.544440628e+11, 0.0, 0.0},
    {2.641924121e+31, 8.503688701e+29, 5.988011286e+25, 7.460336208e+22, 2.766010975e+16, -1055346741.0, -0.3619782722, 0.0},
};
// clang-format on
} // namespace PyrixLib
