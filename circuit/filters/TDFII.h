#pragma once

#include <vector>

namespace PyrixLib
{
// Transposed direct form II of a given order. The initial state is zero and
// never changes, so a reset clears the state.
template <class T>
class TDFII
{
public:
    explicit TDFII(int filterOrder)
        : order(filterOrder > 0 ? filterOrder : 0),
          state(static_cast<std::size_t>(order), T(0)),
          initialState(static_cast<std::size_t>(order), T(0))
    {
    }
    TDFII(const TDFII&) = default;
    TDFII& operator=(const TDFII&) = default;
    virtual ~TDFII() = default;

    void reset() { state = initialState; }

    // One sample of the recursion of order N (N must equal order), with
    // b the numerator and a the denominator in powers of z^-1; a[0] is not
    // read.
    template <int N>
    T process(T x, const T* b, const T* a) noexcept
    {
        if constexpr (N == 0)
        {
            return x * b[0];
        }
        else
        {
            T* s = state.data();
            const T y = x * b[0] + s[0];
            for (int i = 1; i < N; ++i)
                s[i - 1] = (x * b[i] + s[i]) - y * a[i];
            s[N - 1] = x * b[N] - y * a[N];
            return y;
        }
    }

    // The state the recursion of order N settles in for the constant input x
    // (b and a as for process), so that x continues without a transient.
    // Without a finite steady state (a pole at z = 1) the state is reset.
    template <int N>
    void setSteadyState(T x, const T* b, const T* a) noexcept
    {
        if constexpr (N > 0)
        {
            T numeratorSum = T(0);
            T denominatorSum = T(1);
            for (int i = 0; i <= N; ++i)
                numeratorSum += b[i];
            for (int i = 1; i <= N; ++i)
                denominatorSum += a[i];
            const T y = x * numeratorSum / denominatorSum;
            if (!(y - y == T(0)))
            {
                reset();
                return;
            }
            T sum = T(0);
            for (int i = N; i >= 1; --i)
            {
                sum += b[i] * x - a[i] * y;
                state[static_cast<std::size_t>(i - 1)] = sum;
            }
        }
    }

    int order;
    std::vector<T> state;
    std::vector<T> initialState;
};
} // namespace PyrixLib
