#pragma once

namespace PyrixLib
{
// The feedback network of the power amp, as both channels share its form:
// for k = 0..7
//   a[k] = (Rx + V) (alpha_k + gamma_k P) + Rx V (beta_k + delta_k P)
//   b[k] = V (nu_k + nuP_k P)
// with Rx the feeding resistance, V the leg of the 220 k audio pot and P the
// presence resistance (2.5 k linear leg in parallel with 4.7 k).
struct UberschallPowerAmpNetwork
{
    double alpha[8];
    double gamma[8];
    double beta[8];
    double delta[8];
    double nu[8];
    double nuPresence[8];

    // Writes den[0..7] and num[0..7] for the presence position, the pot
    // position (both normalised, decoded here) and Rx in ohms.
    void computeCoefficients(float presence, float pot, double rx, double* den, double* num) const noexcept;
};

extern const UberschallPowerAmpNetwork kUberschallPowerAmpClean;
extern const UberschallPowerAmpNetwork kUberschallPowerAmpLead;
} // namespace PyrixLib
