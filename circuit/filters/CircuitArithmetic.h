#pragma once

namespace PyrixLib
{
// Small arithmetic helpers that the generated coefficient code of the circuit
// models calls with literal arguments. Argument orders and widths are part of
// the interface: the generated code passes its values positionally.

// Clamp to [lo, hi]: min with hi first, then max with lo, so a NaN becomes hi.
inline float clampToRange(float x, float lo, float hi)
{
    float t = (x < hi) ? x : hi;
    t = (t > lo) ? t : lo;
    return t;
}

// Taper of the circuit potentiometers: x / (b - (b - 1) x) in single precision,
// then limited to [lo, hi]. With b = 5.5 the mid position gives 0.5 / 3.25.
inline float potTaper(float x, float b, float lo, float hi)
{
    const float t = x / (b - (b - 1.0f) * x);
    return clampToRange(t, lo, hi);
}

// The two pot laws of the amp networks' controls, each kept 0.5 % off its
// ends: an audio (log) pot, the taper with b = 5.5, and a linear pot.
inline float logPotLaw(float x)
{
    return potTaper(x, 5.5f, 0.005f, 0.995f);
}

inline float linearPotLaw(float x)
{
    return clampToRange(x, 0.005f, 0.995f);
}

// Resistance of two resistors in parallel.
inline double parallelResistance(double a, double b)
{
    return a * b / (a + b);
}

// values[i] *= factor for i in [0, n); n <= 0 changes nothing.
inline void scaleVector(double factor, double* values, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        values[i] = factor * values[i];
        values[i + 1] = factor * values[i + 1];
        values[i + 2] = factor * values[i + 2];
        values[i + 3] = factor * values[i + 3];
        values[i + 4] = factor * values[i + 4];
        values[i + 5] = factor * values[i + 5];
        values[i + 6] = factor * values[i + 6];
        values[i + 7] = factor * values[i + 7];
    }
    for (; i < n; ++i)
        values[i] = factor * values[i];
}
} // namespace PyrixLib
