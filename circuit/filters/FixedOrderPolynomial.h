/*
 * Keeps a polynomial's coefficients inside the object, so copies are independent and both
 * operators reach the same public array.
 */
#pragma once

namespace PyrixLib
{
// N + 1 coefficients in ascending powers, all zero after construction.
template <class T, int N>
class FixedOrderPolynomial
{
public:
    static constexpr int kOrder = N;

    FixedOrderPolynomial() = default;
    FixedOrderPolynomial(const FixedOrderPolynomial&) = default;
    FixedOrderPolynomial& operator=(const FixedOrderPolynomial&) = default;
    virtual ~FixedOrderPolynomial() = default;

    // i runs from 0 to N and is not checked.
    T& operator[](int i) noexcept { return coefficients[i]; }
    const T& operator[](int i) const noexcept { return coefficients[i]; }

    T coefficients[N + 1] = {};
};
} // namespace PyrixLib
