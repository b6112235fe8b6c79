#pragma once

#include <complex>
#include <memory>

namespace PyrixLib
{
// Polynomials are arrays of doubles in ascending powers (entry k multiplies
// x^k). Roots are complex doubles.

// Laguerre steps allowed per attempt before a restart from a random start.
inline constexpr int kMaxRootIterationsPerAttempt = 1000;

// All roots of a real polynomial by Laguerre's method with deflation.
// coefficients (degree + 1 entries) is working storage and holds the deflated
// remainders afterwards; roots receives interleaved (re, im) pairs, room for
// 2 * degree doubles. Returns the effective degree (the number of roots
// written), or -1 when the iteration budget ran out (the roots found so far
// are written, the rest of the buffer is untouched).
int findPolynomialRoots(double* coefficients, double* roots, int degree);

// The roots of a polynomial in a new array of `degree` values (entries beyond
// the effective degree, or not found, are 0); null for degree <= 0. The
// coefficients are not changed.
std::unique_ptr<std::complex<double>[]> computeRoots(const double* coefficients, int degree);

// Bubble sort by magnitude; equal magnitudes keep their order, so conjugate
// pairs stay adjacent.
void sortRootsByMagnitude(std::complex<double>* roots, int count, bool ascending);

// out[i] = |roots[i]| = sqrt(re^2 + im^2).
void computeRootMagnitudes(const std::complex<double>* roots, double* out, int count);

// Index of the last entry that is the exact conjugate of root (non-zero
// imaginary part), -1 if none.
int findConjugateRoot(const std::complex<double>& root, const std::complex<double>* roots, int count);

// The monic product of (x - root) over count roots, count + 1 entries in
// ascending powers, real and imaginary parts apart.
void polynomialFromRoots(double* realOut, double* imagOut, const std::complex<double>* roots, int count);
} // namespace PyrixLib
