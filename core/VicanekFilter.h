#pragma once

// Matched second-order equaliser section (Vicanek's matched design).
//
// The poles are the analog prototype's poles mapped exactly (impulse
// invariance of the poles); the numerator is solved so that the digital
// magnitude equals the analog one at chosen points (DC, the centre frequency,
// Nyquist) instead of warping the frequency axis as the bilinear transform
// does. Two first-order shelves and the two second-order cookbook shelves use
// the same record.
//
// The record is a plain value without virtual operations: owners hold it by
// value, copy it member by member (history included) and keep it in arrays.
// The DSP subsystem and the circuit library share this one definition.

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Pyrix
{

template <typename T>
class VicanekFilter
{
public:
    // Design types.
    enum Type : int32_t
    {
        lowPass = 0,             // matched low-pass, b2 = 0; DC gain 1, gain q at f0
        highPass = 1,            // matched high-pass
        bandPass = 2,            // matched band-pass, gain 1 at f0
        peak = 3,                // matched peak, pole damping 1 / (2 q sqrt(gain))
        peakConstantQ = 4,       // matched peak; a cut mirrors the boost
        highShelfFirstOrder = 5, // one-pole shelf: 1 at DC, towards gain at Nyquist
        lowShelfFirstOrder = 6,  // one-pole shelf: gain at DC, towards 1 at Nyquist
        highShelf = 7,           // second-order cookbook high shelf
        lowShelf = 8             // second-order cookbook low shelf
    };

    float sampleRate = 44100.0f;
    float frequency = 1000.0f; // cutoff, centre or shelf frequency, Hz
    float q = 0.70710677f;     // quality factor
    float gain = 1.0f;         // linear gain of the peak and shelf types
    float outputGain = 1.0f;   // linear factor folded into the numerator
    float mix = 1.0f;          // 0 dry input only, 1 filtered only
    double a0 = 1.0;           // always 1; never read by the processing
    double a1 = 0.0, a2 = 0.0; // denominator 1 + a1 z^-1 + a2 z^-2
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    int32_t type = peak;
    bool closedFormNumerator = false; // types 0 to 2: closed-form numerator
    double x1 = 0.0, x2 = 0.0;        // x[n-1], x[n-2]
    double y1 = 0.0, y2 = 0.0;        // y[n-1], y[n-2]

    // 1000 Hz, q 0.70710677, gain 1, outputGain 1, mix 1, peaking type,
    // empty history, designed (a flat section).
    VicanekFilter() { computeCoefficients(); }

    VicanekFilter(int32_t filterType, float frequencyHz, float quality, float linearGain, float rate)
        : sampleRate(rate), frequency(frequencyHz), q(quality), gain(linearGain), type(filterType)
    {
        computeCoefficients();
    }

    // Copying takes every member, the history included; self-assignment is a
    // no-op by construction.
    VicanekFilter(const VicanekFilter&) = default;
    VicanekFilter& operator=(const VicanekFilter&) = default;

    // A filter equals only itself: arrays of filters find elements by
    // identity, never by settings.
    bool operator==(const VicanekFilter& other) const { return this == &other; }

    // Recomputes a1, a2, b0, b1, b2 (and a0) from the settings. The history is
    // kept, so a redesign on a running filter continues without a reset.
    void computeCoefficients()
    {
        constexpr double twoPi = 6.283185307179586;
        constexpr double pi = 3.141592653589793;

        // 1. Normalised frequency, capped above Nyquist so that frequencies up
        //    to 0.7 of the rate keep their mapped poles (single precision).
        const float nu = std::fmin(frequency / sampleRate, 0.7f);
        const double w = static_cast<double>(nu) * twoPi;

        // 2. Working quality factor.
        float qe = q;
        if (type == peakConstantQ)
        {
            const float g = std::sqrt(gain);
            qe = gain >= 1.0f ? q / g : q * g;
        }

        // 3. Damping.
        double zeta;
        if (type == peak || type == peakConstantQ)
            zeta = 1.0 / (static_cast<double>(std::sqrt(gain)) * (2.0 * static_cast<double>(qe)));
        else
            zeta = 1.0 / (2.0 * static_cast<double>(qe));

        // 4. Matched poles.
        if (zeta <= 1.0)
            a1 = -2.0 * std::exp(-zeta * w) * std::cos(std::sqrt(1.0 - zeta * zeta) * w);
        else
            a1 = -2.0 * std::exp(-zeta * w) * std::cosh(std::sqrt(zeta * zeta - 1.0) * w);
        a2 = std::exp(-2.0 * zeta * w);
        a0 = 1.0;

        // 5. Common terms.
        const double s0 = 1.0 + a1 + a2;
        const double s1 = 1.0 - a1 + a2;
        const double A0 = s0 * s0;
        const double A1 = s1 * s1;
        const double A2 = -4.0 * a2;
        const double sinHalf = std::sin(w / 2.0);
        const double phi1 = sinHalf * sinHalf;
        const double phi0 = 1.0 - phi1;
        const double phi2 = 4.0 * phi0 * phi1;
        const double R1 = A0 * phi0 + A1 * phi1 + A2 * phi2;
        const double R2 = A1 - A0 + 4.0 * (phi0 - phi1) * A2;
        const double Q = static_cast<double>(qe);

        // 6. Numerator by type.
        switch (type)
        {
            case lowPass:
            {
                if (closedFormNumerator)
                {
                    const double E = w * w / (zeta * zeta) + (1.0 - w * w) * (1.0 - w * w);
                    const double I = s1 * w * w / std::sqrt(E);
                    b0 = (I + s0) / 2.0;
                    b1 = s0 - b0;
                }
                else
                {
                    double B1 = (R1 * Q * Q - A0 * phi0) / phi1;
                    const double rootA0 = std::sqrt(A0 < 0.0 ? 0.0 : A0);
                    if (B1 < 0.0)
                        B1 = 0.0;
                    b0 = (rootA0 + std::sqrt(B1)) / 2.0;
                    b1 = rootA0 - b0;
                }
                b2 = 0.0;
                break;
            }
            case highPass:
            {
                if (closedFormNumerator)
                {
                    const double E = w * w / (zeta * zeta) + (1.0 - w * w) * (1.0 - w * w);
                    b0 = s1 / (4.0 * std::sqrt(E));
                }
                else
                {
                    b0 = std::sqrt(R1) * Q / (4.0 * phi1);
                }
                b1 = -2.0 * b0;
                b2 = b0;
                break;
            }
            case bandPass:
            {
                if (closedFormNumerator)
                {
                    const double wq = w / Q;
                    b1 = -wq * s1 / (2.0 * std::sqrt(wq * wq + (1.0 - w * w) * (1.0 - w * w)));
                    b0 = (s0 / (pi * w * Q) - b1) / 2.0;
                }
                else
                {
                    const double B2 = (R1 - R2 * phi1) / (4.0 * phi1 * phi1);
                    const double B1 = R2 + 4.0 * (phi1 - phi0) * B2;
                    b1 = -std::sqrt(B1) / 2.0;
                    b0 = (std::sqrt(B2 + b1 * b1) - b1) / 2.0;
                }
                b2 = -b0 - b1;
                break;
            }
            case peak:
            case peakConstantQ:
            {
                const double G = static_cast<double>(gain);
                const double G2 = G * G;
                const double B0 = A0;
                const double B2 = (G2 * R1 - G2 * R2 * phi1 - B0) / (4.0 * phi1 * phi1);
                const double B1 = G2 * R2 + B0 + 4.0 * (phi1 - phi0) * B2;
                const double rootB0 = std::sqrt(B0);
                const double rootB1 = std::sqrt(B1);
                const double W = (rootB0 + rootB1) / 2.0;
                b0 = (W + std::sqrt(W * W + B2)) / 2.0;
                b1 = (rootB0 - rootB1) / 2.0;
                b2 = -B2 / (4.0 * b0);
                break;
            }
            case highShelfFirstOrder:
            case lowShelfFirstOrder:
            {
                constexpr double k = 0.20264236728467555; // 2 / pi^2
                const double G = static_cast<double>(gain);
                const double alpha = (G / (w * w) + 1.0) * k - 0.5;
                const double beta = (1.0 / (G * w * w) + 1.0) * k - 0.5;
                double zero;
                double pole;
                if (type == highShelfFirstOrder)
                {
                    zero = firstOrderRoot(alpha);
                    pole = firstOrderRoot(beta);
                    b0 = (1.0 + pole) / (1.0 + zero);
                }
                else
                {
                    zero = firstOrderRoot(beta);
                    pole = firstOrderRoot(alpha);
                    b0 = (1.0 + pole) * G / (1.0 + zero);
                }
                a1 = pole;
                a2 = 0.0;
                b1 = b0 * zero;
                b2 = 0.0;
                break;
            }
            case highShelf:
            case lowShelf:
            {
                const float db = 20.0f * std::log10(gain);
                const double A = std::pow(10.0, static_cast<double>(db) / 40.0);
                const float limited = std::fmin(frequency, 22000.0f);
                const double wp = twoPi * static_cast<double>(limited) / static_cast<double>(sampleRate);
                const double cs = std::cos(wp);
                const double sn = std::sin(wp);
                const double al = sn / static_cast<double>(2.0f * q) * 2.0 * std::sqrt(A);
                const double K = A + 1.0;
                const double L = (A - 1.0) * cs;
                if (type == highShelf)
                {
                    const double M = K - L + al;
                    a1 = 2.0 * ((A - 1.0) - K * cs) / M;
                    a2 = (K - L - al) / M;
                    b0 = A * (K + L + al) / M;
                    b1 = -2.0 * A * ((A - 1.0) + K * cs) / M;
                    b2 = A * (K + L - al) / M;
                }
                else
                {
                    const double M = K + L + al;
                    a1 = -2.0 * ((A - 1.0) + K * cs) / M;
                    a2 = (K + L - al) / M;
                    b0 = A * (K - L + al) / M;
                    b1 = 2.0 * A * ((A - 1.0) - K * cs) / M;
                    b2 = A * (K - L - al) / M;
                }
                a0 = 1.0;
                break;
            }
            default:
                // Unknown types keep the mapped poles and rescale the old
                // numerator below.
                break;
        }

        // 7. Output gain folded into the numerator.
        const double og = static_cast<double>(outputGain);
        b0 *= og;
        b1 *= og;
        b2 *= og;
    }

    // One sample: direct form I in double precision, then the dry/wet mix.
    T processSample(T input)
    {
        const double x = static_cast<double>(input);
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const double dry = static_cast<double>(1.0f - mix);
        return static_cast<T>(dry * x + static_cast<double>(mix) * y);
    }

    // Runs the section over n samples of float or double; in and out may be
    // the same buffer. The history stays in the record between blocks.
    template <typename S>
    void processBlock(const S* in, S* out, int n)
    {
        static_assert(std::is_floating_point_v<S>, "samples are float or double");
        if (n < 1)
            return;

        const double c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;
        const double dry = static_cast<double>(1.0f - mix);
        const double wet = static_cast<double>(mix);
        double hx1 = x1, hx2 = x2, hy1 = y1, hy2 = y2;

        auto step = [&](int i) {
            const double x = static_cast<double>(in[i]);
            const double y = c0 * x + c1 * hx1 + c2 * hx2 - d1 * hy1 - d2 * hy2;
            hx2 = hx1;
            hx1 = x;
            hy2 = hy1;
            hy1 = y;
            out[i] = static_cast<S>(dry * x + wet * y);
        };

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            step(i);
            step(i + 1);
            step(i + 2);
            step(i + 3);
        }
        for (; i < n; ++i)
            step(i);

        x1 = hx1;
        x2 = hx2;
        y1 = hy1;
        y2 = hy2;
    }

    // Clears the history (settings and coefficients stay).
    void resetHistory() { x1 = x2 = y1 = y2 = 0.0; }

    // Runs two sections in series over n samples in one pass: the second
    // takes each sample the first has just made (rounded to S, as a buffer
    // between them would hold it). Exactly what processBlock of the first and
    // then of the second gives, but the two recurrences overlap instead of
    // running one after the other, and the samples between them stay in
    // registers. in and out may be the same buffer.
    template <typename S>
    static void processPair(VicanekFilter& first, VicanekFilter& second, const S* in, S* out, int n)
    {
        static_assert(std::is_floating_point_v<S>, "samples are float or double");
        if (n < 1)
            return;
        const double p0 = first.b0, p1 = first.b1, p2 = first.b2, pd1 = first.a1, pd2 = first.a2;
        const double pDry = static_cast<double>(1.0f - first.mix), pWet = static_cast<double>(first.mix);
        const double q0 = second.b0, q1 = second.b1, q2 = second.b2, qd1 = second.a1, qd2 = second.a2;
        const double qDry = static_cast<double>(1.0f - second.mix), qWet = static_cast<double>(second.mix);
        double px1 = first.x1, px2 = first.x2, py1 = first.y1, py2 = first.y2;
        double qx1 = second.x1, qx2 = second.x2, qy1 = second.y1, qy2 = second.y2;
        for (int i = 0; i < n; ++i)
        {
            const double x = static_cast<double>(in[i]);
            const double y = p0 * x + p1 * px1 + p2 * px2 - pd1 * py1 - pd2 * py2;
            px2 = px1;
            px1 = x;
            py2 = py1;
            py1 = y;
            const double u = static_cast<double>(static_cast<S>(pDry * x + pWet * y));
            const double v = q0 * u + q1 * qx1 + q2 * qx2 - qd1 * qy1 - qd2 * qy2;
            qx2 = qx1;
            qx1 = u;
            qy2 = qy1;
            qy1 = v;
            out[i] = static_cast<S>(qDry * u + qWet * v);
        }
        first.x1 = px1;
        first.x2 = px2;
        first.y1 = py1;
        first.y2 = py2;
        second.x1 = qx1;
        second.x2 = qx2;
        second.y1 = qy1;
        second.y2 = qy2;
    }

    // Runs count filters in series: the first from in to out, every further one
    // in place on out. in may equal out. Two at a time in one pass.
    template <typename S>
    static void processCascade(VicanekFilter* filters, int count, const S* in, S* out, int n)
    {
        if (count < 1 || n < 1)
            return;
        int k = 0;
        for (; k + 2 <= count; k += 2)
            processPair(filters[k], filters[k + 1], k == 0 ? in : out, out, n);
        if (k < count)
            filters[k].processBlock(k == 0 ? in : out, out, n);
    }

    // The same over an array of filters (an array offering size() and get(i)
    // or operator[]). The histories are the filters' state, so a const array
    // still advances them.
    template <typename Filters, typename S>
    static void processCascade(Filters& filters, const S* in, S* out, int n)
    {
        const int count = static_cast<int>(filters.size());
        if (count < 1 || n < 1)
            return;
        int k = 0;
        for (; k + 2 <= count; k += 2)
            processPair(elementOf(filters, k), elementOf(filters, k + 1), k == 0 ? in : out, out, n);
        if (k < count)
            elementOf(filters, k).processBlock(k == 0 ? in : out, out, n);
    }

private:
    // -t / (1 + t + sqrt(1 + 2t)): pole or zero of the first-order shelves.
    static double firstOrderRoot(double t) { return -t / (t + 1.0 + std::sqrt(2.0 * t + 1.0)); }

    template <typename Filters>
    static VicanekFilter& elementOf(Filters& filters, int index)
    {
        if constexpr (requires { filters.get(index); })
            return const_cast<VicanekFilter&>(static_cast<const VicanekFilter&>(filters.get(index)));
        else
            return const_cast<VicanekFilter&>(static_cast<const VicanekFilter&>(filters[index]));
    }
};

namespace VicanekFilterDetail
{
template <typename Filters>
decltype(auto) firstElement(Filters& filters)
{
    if constexpr (requires { filters.get(0); })
        return filters.get(0);
    else
        return filters[0];
}
} // namespace VicanekFilterDetail

// Free form of the cascade, as the circuit library names it.
template <typename Filters, typename S>
void processVicanekCascade(Filters& filters, const S* in, S* out, int n)
{
    using Filter = std::remove_cvref_t<decltype(VicanekFilterDetail::firstElement(filters))>;
    Filter::processCascade(filters, in, out, n);
}

} // namespace Pyrix
