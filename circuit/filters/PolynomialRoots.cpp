/*
 * Finds the roots of real polynomials and multiplies roots back into coefficients.
 * findPolynomialRoots works on a shrinking window c[lo..n] of the array it is given: it drops zero
 * coefficients at both ends, iterates to a root, divides it out and solves the last one or two
 * degrees in closed form. computeRoots repacks its pairs as std::complex, and the remaining
 * functions sort, measure, match or expand such arrays.
 */
#include "circuit/filters/PolynomialRoots.h"

#include <cmath>

#include "circuit/filters/UniformRandomSource.h"

namespace PyrixLib
{
namespace
{
struct Complex
{
    double re;
    double im;
};

inline Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
inline Complex operator*(Complex a, Complex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(double s, Complex a)
{
    return {s * a.re, s * a.im};
}
inline Complex plusReal(Complex a, double r)
{
    return {a.re + r, a.im};
}
inline double squaredMagnitude(Complex a)
{
    return a.re * a.re + a.im * a.im;
}
inline Complex operator/(Complex a, Complex b)
{
    const double d = squaredMagnitude(b);
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// Principal square root: Re s = sqrt((|S| + Re S) / 2), Im s = sqrt((|S| - Re S) / 2)
// carrying the sign of Im S (a non-negative Im S gives a non-negative Im s).
inline Complex principalSquareRoot(Complex s)
{
    const double magnitude = std::sqrt(squaredMagnitude(s));
    const double re = std::sqrt((magnitude + s.re) * 0.5);
    double im = std::sqrt((magnitude - s.re) * 0.5);
    if (s.im < 0.0)
        im = -im;
    return {re, im};
}

// Size of the relative nudge in the convergence test, and its growth per Laguerre step. Ten steps
// multiply it by about 32, from 6e-14 to 1.9e-12, so the longer an attempt runs, the more easily
// its point is accepted.
constexpr double kInitialRelativeStep = 5.960464477539062e-14;
constexpr double kRelativeStepGrowth = 1.4142135;
} // namespace

int findPolynomialRoots(double* c, double* roots, int degree)
{
    if (degree <= 0)
        return 0;

    int n = degree;
    // c[n] is a divisor below and must not be zero. The deflation loops start at n - 1, so it
    // keeps its value to the end.
    while (n > 0 && c[n] == 0.0)
        --n;

    int written = 0;
    auto writeRoot = [&](double re, double im) {
        roots[2 * written] = re;
        roots[2 * written + 1] = im;
        ++written;
    };

    // Roots at zero.
    int lo = 0;
    while (lo < n && c[lo] == 0.0)
    {
        writeRoot(0.0, 0.0);
        ++lo;
    }

    // One budget for all the roots together; a restart does not refill it, so the search ends even
    // when attempts keep failing.
    long long budget = 1000LL * degree;
    UniformRandomSource random;
    int m = n - lo;

    while (m > 2)
    {
        double largest = 0.0;
        for (int k = lo; k < n; ++k)
        {
            const double a = std::fabs(c[k]);
            if (a > largest)
                largest = a;
        }
        // No root is larger in magnitude than bound (Cauchy), so an iterate beyond twice that has
        // gone astray. For x^3 - 6x^2 + 11x - 6 bound is 12 and limit, which is compared with a
        // squared magnitude, is 576.
        const double bound = 1.0 + largest / std::fabs(c[n]);
        const double limit = 4.0 * bound * bound;

        Complex z{0.0, 0.0};
        int attemptSteps = 0;
        double relativeStep = kInitialRelativeStep;

        auto restart = [&]() {
            z = Complex{random.next(), 0.0};
            attemptSteps = 0;
            relativeStep = kInitialRelativeStep;
        };

        for (;;)
        {
            // p, p' and p''/2 at z, and p at the probe point z'.
            const Complex probe{(1.0 + relativeStep) * z.re, z.im};
            Complex p{c[n], 0.0};
            Complex dp{0.0, 0.0};
            Complex halfDdp{0.0, 0.0};
            Complex pProbe{c[n], 0.0};
            for (int k = n - 1; k >= lo; --k)
            {
                // Each line reads a value that the next one replaces, so this order (second
                // derivative, first derivative, value) must stay.
                halfDdp = halfDdp * z + dp;
                dp = dp * z + p;
                p = plusReal(p * z, c[k]);
                pProbe = plusReal(pProbe * probe, c[k]);
            }
            const Complex ddp = 2.0 * halfDdp;

            // Converged when a relative nudge of z changes p by as much as p:
            // p is then at its rounding floor.
            if (squaredMagnitude(pProbe - p) >= squaredMagnitude(p))
                break;

            if (budget <= 0)
                return -1;
            if (attemptSteps >= kMaxRootIterationsPerAttempt)
            {
                restart();
                continue;
            }

            relativeStep = relativeStep * kRelativeStepGrowth;
            ++attemptSteps;
            const double mm = static_cast<double>(m);
            const Complex s = (mm - 1.0) * ((mm - 1.0) * (dp * dp) - mm * (p * ddp));
            const Complex root = principalSquareRoot(s);
            // Takes the sign that makes d larger in magnitude, which avoids cancellation and gives
            // the shorter step.
            const Complex d = (dp.re * root.re + dp.im * root.im >= 0.0) ? dp + root : dp - root;
            --budget;

            // Tests the same quantity operator/ divides by. It is zero for x^3 - 1 at the start z
            // = 0, where p' and p'' both vanish.
            if (squaredMagnitude(d) <= 0.0)
            {
                restart();
                continue;
            }
            z = z - (mm * p) / d;
            if (squaredMagnitude(z) > limit)
                restart();
        }

        const double x = z.re;
        const double y = z.im;
        const double g = relativeStep;
        // The root counts as real when |y| <= g^(3/4) |x|; for g = 1e-12 that is 1e-9 |x|.
        if (y * y <= std::sqrt(g) * g * (x * x))
        {
            writeRoot(x, 0.0);
            // Synthetic division, from the top because each entry needs the finished one above it.
            // The quotient stays in c[lo + 1..n] and the remainder in c[lo], which lo then passes.
            // {-6, 11, -6, 1} with root 1 becomes {0, 6, -5, 1}, that is x^2 - 5x + 6.
            for (int k = n - 1; k >= lo; --k)
                c[k] = c[k] + x * c[k + 1];
            lo += 1;
            m -= 1;
        }
        else
        {
            writeRoot(x, y);
            writeRoot(x, -y);
            const double linear = -2.0 * x;
            const double constant = x * x + y * y;
            // Divides by the real quadratic of both conjugates at once, so the coefficients stay
            // real. The remainder lands in the two lowest entries.
            for (int k = n - 1; k >= lo + 1; --k)
            {
                c[k] -= linear * c[k + 1];
                c[k - 1] -= constant * c[k + 1];
            }
            lo += 2;
            m -= 2;
        }
    }

    if (m == 1)
    {
        writeRoot(-c[n - 1] / c[n], 0.0);
    }
    else if (m == 2)
    {
        const double a = c[n];
        const double b = c[n - 1];
        const double cc = c[n - 2];
        const double discriminant = b * b - 4.0 * a * cc;
        // (b - r) * scale equals (-b + r) / 2a. For x^2 - 3x + 2, r is 1 and the roots come out as
        // 2, then 1.
        const double scale = -0.5 / a;
        if (discriminant >= 0.0)
        {
            const double r = std::sqrt(discriminant);
            writeRoot((b - r) * scale, 0.0);
            writeRoot((r + b) * scale, 0.0);
        }
        else
        {
            const double re = b * scale;
            const double im = std::sqrt(-discriminant) * scale;
            writeRoot(re, im);
            writeRoot(re, -im);
        }
    }
    return n;
}

std::unique_ptr<std::complex<double>[]> computeRoots(const double* coefficients, int degree) {
    if (degree <= 0)
        return nullptr;

    int n = degree;
    while (n > 0 && coefficients[n] == 0.0)
        --n;

    std::unique_ptr<std::complex<double>[]> result(new std::complex<double>[degree]());
    if (n == 0)
        return result;

    std::unique_ptr<double[]> work(new double[n + 1]);
    for (int k = 0; k <= n; ++k)
        work[k] = coefficients[k];
    // Must start zero-filled: a search that runs out of budget leaves the tail unwritten, and the
    // tail is copied below.
    std::unique_ptr<double[]> found(new double[2 * n]());
    findPolynomialRoots(work.get(), found.get(), n);
    for (int i = 0; i < n; ++i)
        result[i] = std::complex<double>(found[2 * i], found[2 * i + 1]);
    return result;
}

namespace
{
    inline double magnitudeOf(const std::complex<double>& z)
    {
        return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
    }
} // namespace

void sortRootsByMagnitude(std::complex<double>* roots, int count, bool ascending)
{
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (int j = 0; j + 1 < count; ++j)
        {
            const double a = magnitudeOf(roots[j]);
            const double b = magnitudeOf(roots[j + 1]);
            // The comparison must be strict: swapping equal magnitudes would exchange a conjugate
            // pair forever and the outer loop would not end.
            if (ascending ? (a > b) : (b > a))
            {
                const std::complex<double> t = roots[j];
                roots[j] = roots[j + 1];
                roots[j + 1] = t;
                swapped = true;
            }
        }
    }
}

void computeRootMagnitudes(const std::complex<double>* roots, double* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = magnitudeOf(roots[i]);
}

int findConjugateRoot(const std::complex<double>& root, const std::complex<double>* roots, int count)
{
    int found = -1;
    for (int j = 0; j < count; ++j)
    {
        // Exact equality suits pairs from findPolynomialRoots, which writes both members from the
        // same x and y.
        if (roots[j].imag() != 0.0 && roots[j].real() == root.real() && roots[j].imag() == -root.imag())
            found = j;
    }
    return found;
}

void polynomialFromRoots(double* realOut, double* imagOut, const std::complex<double>* roots, int count)
{
    realOut[0] = 1.0;
    imagOut[0] = 0.0;
    for (int r = 0; r < count; ++r)
    {
        const double zr = roots[r].real();
        const double zi = roots[r].imag();
        // Multiply by (x - z): the degree grows from r to r + 1.
        realOut[r + 1] = realOut[r];
        imagOut[r + 1] = imagOut[r];
        // Runs downwards so that entry k - 1 still holds its old value; re and im are temporaries
        // because both need the old entry k. Roots 1 and 2 give {1}, then {-1, 1}, then {2, -3,
        // 1}.
        for (int k = r; k >= 1; --k)
        {
            const double re = realOut[k - 1] - zr * realOut[k] + zi * imagOut[k];
            const double im = imagOut[k - 1] - zr * imagOut[k] - zi * realOut[k];
            realOut[k] = re;
            imagOut[k] = im;
        }
        const double re0 = -(zr * realOut[0] - zi * imagOut[0]);
        const double im0 = -(zr * imagOut[0] + zi * realOut[0]);
        realOut[0] = re0;
        imagOut[0] = im0;
    }
}
} // namespace PyrixLib
