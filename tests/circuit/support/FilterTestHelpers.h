#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "circuit/filters/ParametricIIRFilter.h"

namespace CircuitTest
{
using Complex = std::complex<double>;

// Sum c[k] x^k.
inline Complex evaluatePolynomial(const double* c, int degree, Complex x)
{
    Complex result(0.0, 0.0);
    for (int k = degree; k >= 0; --k)
        result = result * x + c[k];
    return result;
}

// Analog response at s = j * omega (rad/s).
inline Complex analogResponse(const double* num, const double* den, int order, double omega)
{
    const Complex s(0.0, omega);
    return evaluatePolynomial(num, order, s) / evaluatePolynomial(den, order, s);
}

// Digital response at e^{j w}, coefficients in powers of z^-1.
inline Complex digitalResponse(const double* num, const double* den, int order, double w)
{
    const Complex zInverse = std::polar(1.0, -w);
    return evaluatePolynomial(num, order, zInverse) / evaluatePolynomial(den, order, zInverse);
}

// Real coefficients (ascending) of lead * prod (x - root); complex roots must
// come in conjugate pairs.
inline std::vector<double> expandRoots(const std::vector<Complex>& roots, double lead)
{
    std::vector<Complex> p{Complex(lead, 0.0)};
    for (const Complex& r : roots)
    {
        std::vector<Complex> q(p.size() + 1, Complex(0.0, 0.0));
        for (std::size_t k = 0; k < p.size(); ++k)
        {
            q[k + 1] += p[k];
            q[k] -= r * p[k];
        }
        p = q;
    }
    std::vector<double> out(p.size());
    for (std::size_t k = 0; k < p.size(); ++k)
        out[k] = p[k].real();
    return out;
}

// count roots with negative real parts, magnitudes between lo and hi, a mix
// of real roots and conjugate pairs (a pair needs two places).
inline std::vector<Complex> randomStableRoots(std::mt19937& rng, int count, double lo, double hi)
{
    std::uniform_real_distribution<double> logMagnitude(std::log(lo), std::log(hi));
    std::uniform_real_distribution<double> angle(0.1, 1.4);
    std::bernoulli_distribution pair(0.5);
    std::vector<Complex> roots;
    while (static_cast<int>(roots.size()) < count)
    {
        const double m = std::exp(logMagnitude(rng));
        if (count - static_cast<int>(roots.size()) >= 2 && pair(rng))
        {
            const Complex q = std::polar(m, 3.14159265358979323846 - angle(rng));
            roots.push_back(q);
            roots.push_back(std::conj(q));
        }
        else
        {
            roots.push_back(Complex(-m, 0.0));
        }
    }
    return roots;
}

// Impulse response of the bilinear transform (s = 2 fs (1 - z^-1)/(1 + z^-1))
// of an analog transfer function, worked in long double as a reference for
// the double-precision filters.
inline std::vector<double> referenceImpulseResponse(const double* num, const double* den, int order, double rate, int n)
{
    using Real = long double;
    const Real k = 2.0L * static_cast<Real>(rate);
    auto expand = [&](const double* analog) {
        // sum analog[i] k^i (1 - z^-1)^i (1 + z^-1)^(order - i), powers of z^-1.
        std::vector<Real> out(order + 1, 0.0L);
        for (int i = 0; i <= order; ++i)
        {
            std::vector<Real> p{1.0L};
            for (int m = 0; m < order; ++m)
            {
                const Real sign = m < i ? -1.0L : 1.0L;
                std::vector<Real> q(p.size() + 1, 0.0L);
                for (std::size_t j = 0; j < p.size(); ++j)
                {
                    q[j] += p[j];
                    q[j + 1] += sign * p[j];
                }
                p = q;
            }
            Real scale = static_cast<Real>(analog[i]);
            for (int m = 0; m < i; ++m)
                scale *= k;
            for (int j = 0; j <= order; ++j)
                out[j] += scale * p[j];
        }
        return out;
    };
    std::vector<Real> b = expand(num), a = expand(den);
    std::vector<Real> x(n, 0.0L), y(n, 0.0L);
    if (n > 0)
        x[0] = 1.0L;
    std::vector<double> result(n);
    for (int t = 0; t < n; ++t)
    {
        Real acc = 0.0L;
        for (int j = 0; j <= order && j <= t; ++j)
            acc += b[j] * x[t - j];
        for (int j = 1; j <= order && j <= t; ++j)
            acc -= a[j] * y[t - j];
        y[t] = acc / a[0];
        result[t] = static_cast<double>(y[t]);
    }
    return result;
}

// A circuit filter whose analog coefficients come from a function of its
// parameters, set by each test.
template <int N, int P = 1>
class ProgrammableCircuit : public PyrixLib::ParametricIIRFilter<double, N, P, PyrixLib::TDFII, 0>
{
public:
    using Compute = std::function<void(const float* parameters, double* numerator, double* denominator)>;

    ProgrammableCircuit(float rate, Compute function)
        : PyrixLib::ParametricIIRFilter<double, N, P, PyrixLib::TDFII, 0>(rate), compute(std::move(function))
    {
        for (int i = 0; i < P; ++i)
            this->onParameterChanged(i, this->parameters[i]);
        computeAnalogCoefficients();
    }

    void computeAnalogCoefficients() override
    {
        for (int i = 0; i <= N; ++i)
        {
            this->analogNumerator[i] = 0.0;
            this->analogDenominator[i] = 0.0;
        }
        compute(this->parameters, this->analogNumerator, this->analogDenominator);
        this->updateDigitalCoefficients();
    }

    // Puts fixed coefficients in place (ascending powers, N + 1 each).
    void setCoefficients(const std::vector<double>& numerator, const std::vector<double>& denominator)
    {
        compute = [numerator, denominator](const float*, double* num, double* den) {
            for (std::size_t i = 0; i < numerator.size(); ++i)
                num[i] = numerator[i];
            for (std::size_t i = 0; i < denominator.size(); ++i)
                den[i] = denominator[i];
        };
        computeAnalogCoefficients();
    }

    Compute compute;
};

// n samples of uniform noise in [-1, 1) from a generator seeded with seed.
inline std::vector<double> noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(rng);
    return v;
}

// A circuit of fixed coefficients.
template <int N>
std::unique_ptr<ProgrammableCircuit<N, 1>> makeFixedCircuit(float rate, const std::vector<double>& numerator,
                                                            const std::vector<double>& denominator)
{
    auto circuit =
        std::make_unique<ProgrammableCircuit<N, 1>>(rate, [](const float*, double*, double* den) { den[0] = 1.0; });
    circuit->setCoefficients(numerator, denominator);
    return circuit;
}
} // namespace CircuitTest
