#pragma once

#include <complex>

#include "circuit/filters/FixedOrderPolynomial.h"

namespace PyrixLib
{
// The steps that split an analog transfer function into section polynomials
// of degree 1 or 2: which zero goes with which pole, and the section
// numerators and denominators multiplied back from the roots.
//
// Roots are given as zeros[0 .. nz-1] and poles[0 .. np-1], real roots with
// an imaginary part of exactly 0 and complex roots as exact conjugate pairs in
// adjacent places. zeroPairing[k] is the index of the pole that zero k goes
// with, -1 past the numerator degree; both pairing arrays have `capacity`
// entries (the filter order). Everything works in fixed local storage.

inline constexpr int kMaximumFactorisedOrder = 16;

using SectionPolynomial = FixedOrderPolynomial<double, 2>;

// Pairing mode 0: a real zero takes the first free real pole, or two real
// zeros take a free complex pole pair; a complex zero pair takes two adjacent
// free real poles or a free complex pair.
void pairZerosByKind(const std::complex<double>* zeros, int nz, const std::complex<double>* poles, int np,
                     int* zeroPairing, int* previousZeroPairing, int capacity);

// Pairing mode 1: each zero in turn goes with the first free pole, keeping a
// complex pair on either side together.
void pairZerosInOrder(const std::complex<double>* zeros, int nz, const std::complex<double>* poles, int np,
                      int* zeroPairing, int* previousZeroPairing, int capacity);

// Fills one section per real pole or complex pole pair, in pole order, and
// returns the number of sections. numerators and denominators have room for
// np entries.
int buildSectionPolynomials(SectionPolynomial* numerators, SectionPolynomial* denominators,
                            const std::complex<double>* zeros, const std::complex<double>* poles, int nz, int np,
                            const int* zeroPairing);

// The monic section polynomial of one or two roots, real parts kept:
// {-r, 1, 0} for a real root, {|q|^2, -2 Re q, 1} for a conjugate pair.
SectionPolynomial sectionPolynomialFromRoots(const std::complex<double>* roots, int count);
} // namespace PyrixLib
