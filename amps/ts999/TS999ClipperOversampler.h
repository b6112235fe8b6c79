#pragma once

namespace PyrixLib
{

// Runs the pedal's clipper at four times the rate it is given: each sample
// becomes four steps of the circuit, through two stages that each double the
// rate, and the steps' outputs are filtered back to one sample. With the
// op-amp ideal the diode voltage turns from one polarity to the other within
// about a sample at four times 48 kHz, so the clipper's output holds
// harmonics far above that rate's Nyquist frequency (the 21st of a 9 kHz
// tone, at 189 kHz, some 42 dB below it) that would fold back into the audio
// band, where a high-gain amplifier after the pedal lifts them. At four
// steps a sample what is left folds from around four times the rate (the
// 85th harmonic of that tone).
//
// Each stage takes the step between two of its samples from the four-tap
// half-band interpolator (-1, 9, 9, -1) / 16, which needs the sample after
// them; its steps' outputs go through the seven-tap half-band filter
// (-1, 0, 9, 16, 9, 0, -1) / 32, whose fourfold zero at its step rate's
// Nyquist frequency takes out what would fold back. Together they are flat
// in phase, lower 5 kHz by 0.04 dB and 10 kHz by 0.56 dB at 48 kHz (20 kHz by
// 0.04 dB at four times 48 kHz, where the pedal runs in the product) and
// delay the clipper's output by two and a half samples of the stage's input
// rate: kDelay samples of the given rate for the two. Silence in gives exact zeros out, and
// the output depends on the input and the steps alone, so any block split
// gives the same samples.
struct TS999ClipperOversampler
{
    // One stage: one sample in, two steps, one sample out.
    struct HalfBandStage
    {
        static constexpr int kFactor = 2;

        double previousInputs[3];  // x[n-1], x[n-2], x[n-3]
        double betweenOutput;      // the step between x[n-3] and x[n-2]
        double onSampleOutputs[3]; // the steps at x[n-2], x[n-3], x[n-4]

        // One sample in, one out; step(x) runs one step of the circuit at twice
        // the rate and returns its output.
        template <typename Step>
        [[gnu::always_inline]] double process(double x, Step&& step)
        {
            const double x1 = previousInputs[0], x2 = previousInputs[1], x3 = previousInputs[2];
            const double between = step((9.0 * (x2 + x1) - (x3 + x)) * (1.0 / 16.0));
            const double onSample = step(x1);
            // Centred on the last sample's between-step (x[n-3] to x[n-2]): the
            // on-sample steps one (x[n-3], x[n-2]) and three (x[n-4], x[n-1])
            // steps either side of it; the between-steps two steps away have no
            // weight.
            const double out = (16.0 * betweenOutput + 9.0 * (onSampleOutputs[0] + onSampleOutputs[1]) -
                                (onSampleOutputs[2] + onSample)) *
                               (1.0 / 32.0);
            previousInputs[2] = x2;
            previousInputs[1] = x1;
            previousInputs[0] = x;
            onSampleOutputs[2] = onSampleOutputs[1];
            onSampleOutputs[1] = onSampleOutputs[0];
            onSampleOutputs[0] = onSample;
            betweenOutput = between;
            return out;
        }

        void reset()
        {
            for (double& v : previousInputs)
                v = 0.0;
            for (double& v : onSampleOutputs)
                v = 0.0;
            betweenOutput = 0.0;
        }
    };

    static constexpr int kFactor = HalfBandStage::kFactor * HalfBandStage::kFactor;
    // The output's delay, in samples at the rate the oversampler is given.
    static constexpr double kDelay = 2.5 + 2.5 / HalfBandStage::kFactor;

    HalfBandStage outer, inner;

    // One sample in, one out; step(x) runs one step of the circuit at four
    // times the rate and returns its output.
    template <typename Step>
    [[gnu::always_inline]] double process(double x, Step&& step)
    {
        return outer.process(x, [&](double x2) __attribute__((always_inline)) { return inner.process(x2, step); });
    }

    void reset()
    {
        outer.reset();
        inner.reset();
    }
};

} // namespace PyrixLib
