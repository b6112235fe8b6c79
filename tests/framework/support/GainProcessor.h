/*
 * Gives tests a processor whose output they can predict by arithmetic and whose callbacks leave a
 * trace. The mono and stereo overrides, float and double, end in two private templates that log
 * the block length and then compute each sample through rendered(), which a test can call for its
 * expected values. Settings and logs are public, and nothing here clears the logs, so entries from
 * earlier calls stay until the test removes them.
 */
#pragma once

#include "framework/AudioProcessor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PyrixTest
{
// A processor whose render is a known gain: out[i] = gain * in[i] +
// ramp * (i + 1) for every rendered channel, so that the response to silence
// (ramp * 1, 2, 3, ...) shows where each rendered chunk starts. Every render
// call's length and every hook call are recorded.
class GainProcessor : public Pyrix::AudioProcessor
{
public:
    GainProcessor(std::int32_t numInputs, std::int32_t numOutputs, float sampleRate, double gain, double ramp = 0.0)
        : AudioProcessor(numInputs, numOutputs, sampleRate), gain(gain), ramp(ramp)
    {}

    double gain;
    double ramp;
    // The two defaults differ, so a test can tell which latency getter supplied a number.
    float processingLatency = 7.0f;
    float bypassLatency = 3.0f;
    // A stereo call adds one entry, not one per channel.
    std::vector<std::int32_t> renderLengths;
    // Entries are compared as text, and std::to_string gives a float six decimals: 120 is logged
    // as "tempoChanged 120.000000".
    std::vector<std::string> hooks;

    void renderMono(const double* in, double* out, std::int32_t n) override { renderChannel(in, out, n); }
    void renderMono(const float* in, float* out, std::int32_t n) override { renderChannel(in, out, n); }
    void renderStereo(const double* inL, const double* inR, double* outL, double* outR, std::int32_t n) override
    {
        renderPair(inL, inR, outL, outR, n);
    }
    void renderStereo(const float* inL, const float* inR, float* outL, float* outR, std::int32_t n) override
    {
        renderPair(inL, inR, outL, outR, n);
    }

    float getProcessingLatency() const override { return processingLatency; }
    float getBypassLatency() const override { return bypassLatency; }

    void tempoChanged(float bpm) override { hooks.push_back("tempoChanged " + std::to_string(bpm)); }
    void masterStateChanging(std::int32_t state, bool force) override
    {
        hooks.push_back("masterStateChanging " + std::to_string(state) + (force ? " force" : ""));
    }
    void masterStateChanged(std::int32_t state) override
    {
        hooks.push_back("masterStateChanged " + std::to_string(state));
    }
    void processingStateChanging(std::int32_t state) override
    {
        hooks.push_back("processingStateChanging " + std::to_string(state));
    }
    void processingStateChanged(std::int32_t state) override
    {
        hooks.push_back("processingStateChanged " + std::to_string(state));
    }
    void channelModeChanged(std::int32_t mode) override
    {
        hooks.push_back("channelModeChanged " + std::to_string(mode));
    }

    // The value a render writes for input x at chunk-relative index i.
    double rendered(double x, std::int32_t i) const { return gain * x + ramp * (i + 1); }

private:
    template <typename T>
    void renderChannel(const T* in, T* out, std::int32_t n)
    {
        // The index restarts at 0 in each call: with ramp 1, silence rendered as blocks of 3 and 2
        // gives 1, 2, 3, 1, 2.
        renderLengths.push_back(n);
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = static_cast<T>(rendered(in[i], i));
    }

    template <typename T>
    void renderPair(const T* inL, const T* inR, T* outL, T* outR, std::int32_t n)
    {
        renderLengths.push_back(n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            // Both inputs are read before either output is written, so the result holds even when
            // outL is the same buffer as inR.
            const T l = inL[i];
            const T r = inR[i];
            outL[i] = static_cast<T>(rendered(l, i));
            outR[i] = static_cast<T>(rendered(r, i));
        }
    }
};
}
