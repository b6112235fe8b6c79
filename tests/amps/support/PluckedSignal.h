#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace PyrixTest
{
// A deterministic guitar-like signal: plucked notes (a fundamental and seven
// harmonics, the higher ones dying faster) starting every 0.3 s and ringing
// into each other, through a phrase from a bass's low E to the top of a
// guitar neck. Each note rises over 1 ms and fades out over 2.4 s, so the
// signal has no steps. The frequencies are in hertz, so every sample rate
// gets the same continuous signal. Scaled so that its largest |sample| is
// peak. Header-only so that the benchmarks share it without linking gtest.
inline std::vector<double> pluckedSignal(double sampleRate, int samples, double peak)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    constexpr double kNotes[] = {82.41,  110.0, 146.83, 196.0,  246.94, 329.63, 41.2, 659.26,
                                 164.81, 220.0, 1318.5, 123.47, 98.0,   440.0,  55.0, 293.66};
    constexpr int kNoteCount = static_cast<int>(sizeof(kNotes) / sizeof(kNotes[0]));
    constexpr int kHarmonics = 8;
    constexpr double kSpacing = 0.3;
    constexpr double kLife = 2.4;
    constexpr double kAttack = 0.001;
    constexpr double kDecay = 0.6;
    constexpr double kPluckPosition = 0.2;

    std::vector<double> out(static_cast<size_t>(samples > 0 ? samples : 0), 0.0);
    double weight[kHarmonics];
    double decay[kHarmonics];
    for (int k = 1; k <= kHarmonics; ++k)
    {
        weight[k - 1] = std::abs(std::sin(kTwoPi * 0.5 * k * kPluckPosition)) / k;
        decay[k - 1] = kDecay / std::pow(static_cast<double>(k), 0.7);
    }
    const double duration = samples / sampleRate;
    for (int note = 0; note * kSpacing < duration; ++note)
    {
        const double start = note * kSpacing;
        const double f = kNotes[note % kNoteCount];
        const int first = static_cast<int>(std::ceil(start * sampleRate));
        const int last = std::min(samples, static_cast<int>(std::ceil((start + kLife) * sampleRate)));
        for (int i = first; i < last; ++i)
        {
            const double t = i / sampleRate - start;
            const double envelope = std::min(1.0, t / kAttack) * std::max(0.0, 1.0 - t / kLife);
            double v = 0.0;
            for (int k = 1; k <= kHarmonics; ++k)
                v += weight[k - 1] * std::exp(-t / decay[k - 1]) * std::sin(kTwoPi * k * f * t);
            out[static_cast<size_t>(i)] += envelope * v;
        }
    }
    double largest = 0.0;
    for (const double v : out)
        largest = std::max(largest, std::abs(v));
    if (largest > 0.0)
        for (double& v : out)
            v *= peak / largest;
    return out;
}
} // namespace PyrixTest
