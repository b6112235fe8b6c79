#pragma once

// Polynomial with real coefficients in ascending powers (coefficients[k]
// multiplies x^k, or z^-k for a transfer-function numerator or denominator in
// z^-1). Polynomials are values: a product is a new polynomial and the operands
// stay unchanged.

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace Pyrix
{

template <typename T>
class Polynomial
{
public:
    // The zero polynomial of the given degree (degree + 1 zero coefficients).
    explicit Polynomial(std::int64_t polynomialDegree = 0) { allocate(polynomialDegree); }

    Polynomial(std::initializer_list<T> values)
    {
        allocate(static_cast<std::int64_t>(values.size()) - 1);
        int k = 0;
        for (T v : values)
        {
            if (coefficients == nullptr)
                break;
            coefficients[k++] = v;
        }
    }

    Polynomial(const Polynomial& other) { copyFrom(other); }

    Polynomial& operator=(const Polynomial& other)
    {
        if (this != &other)
        {
            delete[] coefficients;
            coefficients = nullptr;
            copyFrom(other);
        }
        return *this;
    }

    virtual ~Polynomial() { delete[] coefficients; }

    // The product p x q, of degree p.degree + q.degree. A degree beyond the
    // int32 range yields a polynomial without coefficients.
    static Polynomial multiply(const Polynomial& p, const Polynomial& q)
    {
        Polynomial r(static_cast<std::int64_t>(p.degree) + static_cast<std::int64_t>(q.degree));
        if (r.coefficients == nullptr || p.coefficients == nullptr || q.coefficients == nullptr)
            return r;
        for (int i = 0; i <= p.degree; ++i)
            for (int j = 0; j <= q.degree; ++j)
                r.coefficients[i + j] += p.coefficients[i] * q.coefficients[j];
        return r;
    }

    // p + q, aligned at the constant term.
    static Polynomial add(const Polynomial& p, const Polynomial& q)
    {
        const Polynomial& longer = p.degree >= q.degree ? p : q;
        const Polynomial& shorter = p.degree >= q.degree ? q : p;
        Polynomial r(longer);
        if (r.coefficients == nullptr || shorter.coefficients == nullptr)
            return r;
        for (int k = 0; k <= shorter.degree; ++k)
            r.coefficients[k] += shorter.coefficients[k];
        return r;
    }

    // The polynomial 1: one shared instance, created on first use (safe from
    // several threads at once), destroyed at program exit.
    static const Polynomial& unit()
    {
        static const Polynomial one({static_cast<T>(1)});
        return one;
    }

    std::int32_t getDegree() const { return degree; }
    const T* getCoefficients() const { return coefficients; }
    T* getCoefficients() { return coefficients; }
    T operator[](int k) const { return coefficients[k]; }
    T& operator[](int k) { return coefficients[k]; }

    bool operator==(const Polynomial& other) const
    {
        if (degree != other.degree || (coefficients == nullptr) != (other.coefficients == nullptr))
            return false;
        for (int k = 0; coefficients != nullptr && k <= degree; ++k)
            if (!(coefficients[k] == other.coefficients[k]))
                return false;
        return true;
    }

private:
    void allocate(std::int64_t d)
    {
        if (d < 0 || d >= std::numeric_limits<std::int32_t>::max())
        {
            degree = d < 0 ? 0 : std::numeric_limits<std::int32_t>::max();
            coefficients = nullptr;
            return;
        }
        degree = static_cast<std::int32_t>(d);
        coefficients = new T[static_cast<std::size_t>(degree) + 1]();
    }

    void copyFrom(const Polynomial& other)
    {
        degree = other.degree;
        if (other.coefficients == nullptr)
            return;
        coefficients = new T[static_cast<std::size_t>(degree) + 1];
        for (int k = 0; k <= degree; ++k)
            coefficients[k] = other.coefficients[k];
    }

    T* coefficients = nullptr;
    std::int32_t degree = 0;
};

// Transfer function of a two-path all-pass half-band stage with c sections per
// path (coefficients p[k] of path 0, q[k] of path 1): each section g gives the
// factor (g + z^-2) / (1 + g z^-2), path 1 carries an extra z^-1, and
// H(z) = (N0 D1 + N1 D0) / (D0 D1), without the usual factor 1/2.
// Writes the 4c + 2 numerator coefficients into numerator and the 4c
// denominator coefficients after the leading one into denominator, both
// normalised by the denominator's constant term.
template <typename T>
void halfBandStageTransferFunction(const T* p, const T* q, int c, T* numerator, T* denominator)
{
    if (c < 0)
        return;
    Polynomial<T> n0 = Polynomial<T>::unit();
    Polynomial<T> d0 = Polynomial<T>::unit();
    for (int k = 0; k < c; ++k)
    {
        n0 = Polynomial<T>::multiply(n0, Polynomial<T>({p[k], static_cast<T>(0), static_cast<T>(1)}));
        d0 = Polynomial<T>::multiply(d0, Polynomial<T>({static_cast<T>(1), static_cast<T>(0), p[k]}));
    }
    Polynomial<T> n1 =
        Polynomial<T>::multiply(Polynomial<T>::unit(), Polynomial<T>({static_cast<T>(0), static_cast<T>(1)}));
    Polynomial<T> d1 = Polynomial<T>::unit();
    for (int k = 0; k < c; ++k)
    {
        n1 = Polynomial<T>::multiply(n1, Polynomial<T>({q[k], static_cast<T>(0), static_cast<T>(1)}));
        d1 = Polynomial<T>::multiply(d1, Polynomial<T>({static_cast<T>(1), static_cast<T>(0), q[k]}));
    }
    const Polynomial<T> num = Polynomial<T>::add(Polynomial<T>::multiply(n0, d1), Polynomial<T>::multiply(n1, d0));
    const Polynomial<T> den = Polynomial<T>::multiply(d0, d1);
    const T d = den[0];
    for (int k = 0; k < 4 * c + 2; ++k)
        numerator[k] = num[k] / d;
    for (int k = 0; k < 4 * c; ++k)
        denominator[k] = den[k + 1] / d;
}

} // namespace Pyrix
