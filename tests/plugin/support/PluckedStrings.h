#pragma once

#include <vector>

namespace PluginTest
{
// A deterministic guitar-like test signal: strummed chords of plucked strings
// (Karplus-Strong), one chord every second, peaks near -12 dBFS, mono.
std::vector<float> pluckedStrings(double sampleRate, double seconds);
}
