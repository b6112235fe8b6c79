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

        // The step between x[n-2] and x[n-1] from the inputs around it.
        [[gnu::always_inline]] static double between(double x3, double x2, double x1, double x)
        {
            return (9.0 * (x2 + x1) - (x3 + x)) * (1.0 / 16.0);
        }
        // The output for the last sample's between-step output and the
        // on-sample step outputs around it (newest last).
        [[gnu::always_inline]] static double filtered(double betweenOutput, const double (&onSampleOutputs)[3],
                                                      double onSample)
        {
            // Centred on the last sample's between-step (x[n-3] to x[n-2]): the
            // on-sample steps one (x[n-3], x[n-2]) and three (x[n-4], x[n-1])
            // steps either side of it; the between-steps two steps away have no
            // weight.
            return (16.0 * betweenOutput + 9.0 * (onSampleOutputs[0] + onSampleOutputs[1]) -
                    (onSampleOutputs[2] + onSample)) *
                   (1.0 / 32.0);
        }

        // One sample in, one out; step(x) runs one step of the circuit at twice
        // the rate and returns its output.
        template <typename Step>
        [[gnu::always_inline]] double process(double x, Step&& step)
        {
            const double x1 = previousInputs[0], x2 = previousInputs[1], x3 = previousInputs[2];
            const double betweenStep = step(between(x3, x2, x1, x));
            const double onSample = step(x1);
            previousInputs[2] = x2;
            previousInputs[1] = x1;
            previousInputs[0] = x;
            return takeOutputs(betweenStep, onSample);
        }

        // The input side alone: the two steps' arguments for input x, in the
        // order process takes them.
        [[gnu::always_inline]] void takeInput(double x, double& betweenStep, double& onSample)
        {
            const double x1 = previousInputs[0], x2 = previousInputs[1], x3 = previousInputs[2];
            betweenStep = between(x3, x2, x1, x);
            onSample = x1;
            previousInputs[2] = x2;
            previousInputs[1] = x1;
            previousInputs[0] = x;
        }
        // The output side alone: the sample out for the two steps' outputs.
        [[gnu::always_inline]] double takeOutputs(double betweenStep, double onSample)
        {
            const double out = filtered(betweenOutput, onSampleOutputs, onSample);
            onSampleOutputs[2] = onSampleOutputs[1];
            onSampleOutputs[1] = onSampleOutputs[0];
            onSampleOutputs[0] = onSample;
            betweenOutput = betweenStep;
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
        return outer.process(
            x, [&](double x2) __attribute__((always_inline)) { return inner.process(x2, step); });
    }

    // The same samples split in two passes, for a loop that runs a chunk's
    // steps alone: stepArguments gives the kFactor step arguments of each of
    // m samples, in the order process takes them, advancing the input side
    // of both stages; samplesFrom gives the m samples for those steps'
    // outputs, advancing their output side. Neither side depends on the
    // other, so the two passes over a chunk give process's samples exactly.
    void stepArguments(const double* x, int m, double* arguments)
    {
        for (int i = 0; i < m; ++i, arguments += kFactor)
        {
            double between, onSample;
            outer.takeInput(x[i], between, onSample);
            inner.takeInput(between, arguments[0], arguments[1]);
            inner.takeInput(onSample, arguments[2], arguments[3]);
        }
    }
    void samplesFrom(const double* stepOutputs, int m, double* y)
    {
        for (int i = 0; i < m; ++i, stepOutputs += kFactor)
        {
            const double between = inner.takeOutputs(stepOutputs[0], stepOutputs[1]);
            const double onSample = inner.takeOutputs(stepOutputs[2], stepOutputs[3]);
            y[i] = outer.takeOutputs(between, onSample);
        }
    }

    void reset()
    {
        outer.reset();
        inner.reset();
    }
};

} // namespace PyrixLib
