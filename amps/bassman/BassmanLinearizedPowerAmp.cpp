/*
 * Computes a fifth-order analog filter from the volume and presence positions. The knobs become
 * four resistances, whose products are formed once and then combined into numerator and
 * denominator. The base class turns these into digital coefficients.
 */
#include "amps/bassman/BassmanLinearizedPowerAmp.h"

#include "circuit/filters/CircuitArithmetic.h"

namespace PyrixLib
{
BassmanLinearizedPowerAmp::BassmanLinearizedPowerAmp(float sampleRate)
    : ParametricIIRFilter<double, 5, 2, TDFII, 0>(sampleRate)
{
    onParameterChanged(kVolumeControl, 0.5f);
    onParameterChanged(kPresenceControl, 0.5f);
    computeAnalogCoefficients();
}

BassmanLinearizedPowerAmp::~BassmanLinearizedPowerAmp() = default;

void BassmanLinearizedPowerAmp::computeAnalogCoefficients()
{
    const double v = logPotLaw(parameters[kVolumeControl]);
    const double p = linearPotLaw(parameters[kPresenceControl]);
    // The two halves of the presence pot, the lower part of the volume pot and
    // its upper part in series with the source.
    const double e = 5000.0 * p;
    const double d = 5000.0 * (1.0 - p);
    const double g = 220000.0 * v;
    // With the 60 kOhm source, g + f is 280000 at each volume setting: v = 0.5 gives g = 110000
    // and f = 170000.
    const double f = 220000.0 * (1.0 - v) + sourceResistance;
    const double de = d * e;
    const double eg = e * g;
    const double dg = d * g;
    const double fe = f * e;
    const double fd = f * d;
    const double fg = f * g;
    const double deg = de * g;
    const double fde = f * de;
    const double feg = fe * g;
    const double fdg = fd * g;
    const double fdeg = fde * g;
    double* a = analogDenominator;
    double* b = analogNumerator;

    b[0] = 0.0;
    // Each term of b[1] to b[5] carries the factor g, so v = 0 silences the output.
    b[1] = 2.132498400750971e18 * eg + 2.132498400750971e18 * dg + 5.68166991766361e22 * g;
    b[2] = 213249840075.0972 * deg + 5682354873168822.0 * eg + 684955505211.577 * dg + 1.81537104091762e16 * g;
    b[3] = 68495.55052115771 * deg + 1815305961.593505 * eg - 65079.32411800781 * dg - 526029929.0544633 * g;
    b[4] = -0.006507932411800778 * deg - 52.60419404261226 * eg - 0.001201137165938124 * dg;
    // The product de is zero at either end of the presence pot, so this coefficient vanishes
    // there.
    b[5] = -1.201137165938124e-10 * deg;

    // The first bracket is (d + e) * (g + f) = 5000 * 280000 = 1.4e9, so a[0] stays near -1.856e28
    // at any knob setting. Its sign against the positive b[1] gives the inversion at low
    // frequencies.
    a[0] = -2.254641974342104e18 * (eg + dg + fe + fd) - 5.50074944109241e22 * (g + f);
    a[1] = -225464197434.2104 * (deg + fde) - 49602123435.52627 * (feg + fdg) - 5.339127989898358e17 * (eg + fe) -
           5.284120495487433e17 * (dg + fd) - 1210164877040330.0 * fg - 2.255166597006481e21 * (g + f);
    a[2] = -4960.212343552627 * fdeg - 52841204954.8744 * (deg + fde) - 127557481.9060075 * feg -
           226250216605877.5 * (eg + fe) - 6540994.201974417 * fdg - 733556905230.6168 * (dg + fd) -
           145741655510.9274 * fg - 7212728628840342.0 * (g + f);
    a[3] = -0.6540994201974408 * fdeg - 73355.6905230617 * (deg + fde) - 14577.59541435272 * feg -
           721369179.7779045 * (eg + fe) - 3.429863259954557 * fdg - 96316.89387306578 * (dg + fd) -
           61422.9532379989 * fg - 1026558345.339254 * (g + f);
    a[4] = -3.429863259954561e-7 * fdeg - 0.009631689387306566 * (deg + fde) - 0.006142370285789621 * feg -
           102.6570356710914 * (eg + fe) - 7.496198974053105e-8 * fdg - 0.001201137165938124 * (dg + fg + fd);
    // At p = 0, e is zero and with it a[5] and b[5], so the filter drops to fourth order. At p =
    // 1, d is zero but the feg term remains as long as g is above zero.
    a[5] = -7.496198974053108e-15 * fdeg - 1.201137165938124e-10 * (deg + feg + fde);
    updateDigitalCoefficients();
}
} // namespace PyrixLib
