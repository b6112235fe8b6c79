#pragma once

namespace Pyrix
{
/*
    Cabinet matching filters: the minimum-phase filter whose magnitude
    response is a target's magnitude divided by a reference's.

    Spectra use the interleaved layout of OouraFFTProcessor: a real transform
    of n samples gives n + 2 floats, (re, im) pairs of bins 0 .. n/2.
*/

/** For bins 0 .. count/2 (integer division), (re, im) becomes
    (sqrt(re^2 + im^2), 0), in place. */
void spectrumToMagnitudes(float* spectrum, int count);

/** spectrum (n + 2 floats) receives the minimum-phase spectrum of the
    magnitudes (at least n + 2 floats, bins 0 .. n/2 in the real parts); the
    phase is that of the magnitudes floored rangeDb below their peak, the
    magnitude of bins 1 .. n/2 is magnitudes' own and bin 0 is 0. False,
    with a zero spectrum, when the magnitudes are all 0 or not finite (there
    is no phase to compute). */
bool buildMinimumPhaseSpectrum(float* spectrum, const float* magnitudes, int n, float rangeDb);

/** out receives n samples (n a power of two of at least 4): the
    minimum-phase filter with magnitude |target| / |reference| in every bin
    but the direct-current one, which is 0. False, with the unit impulse in
    out, when a reference bin is 0 where the target's is not, when the ratio
    is 0 everywhere or not finite, or when n is no valid transform size. */
bool computeMatchingFilter(float* out, const float* reference, const float* target, int n);
} // namespace Pyrix
