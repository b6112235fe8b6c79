#pragma once

// Transposed direct form II state of a filter of a given order, shared by the
// DSP building blocks' and the circuit library's IIR filters.
//
// The filter that owns it runs it with its numerator b[0..N] and denominator
// a[0..N] in powers of z^-1 (a[0] = 1, not read). reset restores the initial
// state, which the owner may set (zero by default).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Pyrix
{

template <typename T>
class TransposedDirectFormII
{
public:
    explicit TransposedDirectFormII(int filterOrder)
        : order(filterOrder > 0 ? filterOrder : 0), state(static_cast<std::size_t>(order), T(0)),
          initialState(static_cast<std::size_t>(order), T(0))
    {}
    TransposedDirectFormII(const TransposedDirectFormII&) = default;
    TransposedDirectFormII& operator=(const TransposedDirectFormII&) = default;
    virtual ~TransposedDirectFormII() = default;

    // y = b[0] x + s[0]; s[i-1] = (b[i] x + s[i]) - a[i] y; s[N-1] = b[N] x - a[N] y,
    // for the order given at construction.
    T process(T x, const T* b, const T* a) noexcept
    {
        if (order == 0)
            return b[0] * x;
        T* s = state.data();
        const T y = b[0] * x + s[0];
        for (int i = 1; i < order; ++i)
            s[i - 1] = b[i] * x + s[i] - a[i] * y;
        s[order - 1] = b[order] * x - a[order] * y;
        return y;
    }

    // The same recursion with the order N fixed at compile time (N must
    // equal the order given at construction).
    template <int N>
    T process(T x, const T* b, const T* a) noexcept
    {
        if constexpr (N == 0)
        {
            return x * b[0];
        }
        else
        {
            return step<N>(state.data(), x, b, a);
        }
    }

    // process<N> over a block: out[i] = process<N>(in[i], b, a), with the
    // coefficients and the state in locals for the whole block (the output
    // buffer may alias the state's storage, so the recursion would otherwise
    // store and reload its state every sample). The same arithmetic in the
    // same order, so the same output bit for bit. in may be out.
    template <int N>
    void processBlock(const T* in, T* out, int n, const T* b, const T* a) noexcept
    {
        if constexpr (N == 0)
        {
            const T b0 = b[0];
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * b0;
        }
        else
        {
            T bl[N + 1];
            T al[N + 1];
            T s[N];
            for (int k = 0; k <= N; ++k)
            {
                bl[k] = b[k];
                al[k] = a[k];
            }
            for (int k = 0; k < N; ++k)
                s[k] = state[static_cast<std::size_t>(k)];
            for (int i = 0; i < n; ++i)
                out[i] = step<N>(s, in[i], bl, al);
            for (int k = 0; k < N; ++k)
                state[static_cast<std::size_t>(k)] = s[k];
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

    void reset() { state = initialState; }

    // The state that reset restores (order values).
    void setInitialState(const T* values)
    {
        for (int i = 0; i < order; ++i)
            initialState[static_cast<std::size_t>(i)] = values[i];
    }

    int getOrder() const { return order; }
    T* getState() { return state.data(); }
    const T* getState() const { return state.data(); }
    const T* getInitialState() const { return initialState.data(); }

    std::int32_t order;
    std::vector<T> state;
    std::vector<T> initialState;

private:
    // One sample of the order-N recursion on the state s. The update is
    // written out term by term (in ascending order, each reading the entry
    // above before it changes), so that a state held in a local array lives
    // in registers rather than on the stack.
    template <int N>
    [[gnu::always_inline]] static T step(T* s, T x, const T* b, const T* a) noexcept
    {
        const T y = x * b[0] + s[0];
        [&]<std::size_t... K>(std::index_sequence<K...>)
        {
            ((s[K] = (x * b[K + 1] + s[K + 1]) - y * a[K + 1]), ...);
        }
        (std::make_index_sequence<N - 1>{});
        s[N - 1] = x * b[N] - y * a[N];
        return y;
    }
};

} // namespace Pyrix
