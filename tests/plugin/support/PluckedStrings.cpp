/*
 * Synthesises the test signal by adding decaying delay loops into one buffer, one loop per string
 * and one chord per second, then scales the sum to a fixed peak. The noise generator starts from a
 * constant seed, so equal arguments give equal samples.
 */
#include "support/PluckedStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PluginTest
{
std::vector<float> pluckedStrings(double sampleRate, double seconds)
{
    static const std::vector<std::vector<double>> chords = {{82.41, 123.47, 164.81, 207.65, 246.94, 329.63}, // E major
                                                            {110.0, 164.81, 220.0, 277.18, 329.63},          // A major
                                                            {146.83, 220.0, 293.66, 369.99}};                // D major
    const auto n = static_cast<std::size_t>(seconds * sampleRate);
    const auto hop = static_cast<std::size_t>(sampleRate);
    std::vector<double> y(n, 0.0);
    std::uint32_t seed = 72;
    // The upper 24 bits map to -1 up to just below 1; seed wraps modulo 2^32.
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    };
    std::size_t chord = 0;
    for (std::size_t start = 0; start < n; start += hop, ++chord)
    {
        const std::vector<double>& strings = chords[chord % chords.size()];
        for (std::size_t s = 0; s < strings.size(); ++s)
        {
            // Strings enter 12 ms apart: at 48 kHz 576 samples, so the sixth starts 2880 after the
            // first.
            const std::size_t onset = start + s * static_cast<std::size_t>(0.012 * sampleRate);
            const std::size_t period =
                std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(sampleRate / strings[s])));
            std::vector<double> line(period);
            for (double& v : line)
                v = noise();
            // A chord sounds for up to two seconds, so its second half overlaps the next one.
            for (std::size_t i = onset, j = 0; i < std::min(n, start + 2 * hop); ++i, j = (j + 1) % period)
            {
                y[i] += line[j];
                // Averaging neighbours damps high frequencies fastest.
                line[j] = 0.996 * 0.5 * (line[j] + line[(j + 1) % period]);
            }
        }
    }
    double peak = 1e-9;
    for (double v : y)
        peak = std::max(peak, std::abs(v));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(0.25 * y[i] / peak);
    return out;
}
}
