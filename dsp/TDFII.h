#pragma once

// Transposed direct form II state of a filter of fixed order N.
//
// The filter that owns it runs it with its numerator b[0..N] and denominator
// a[0..N] (a[0] = 1). reset restores the initial state, which the owner may
// set (zero by default).

#include "core/Uncopyable.h"

#include <cstdint>

namespace Pyrix
{

template <typename T>
class TDFII : private Uncopyable
{
public:
    explicit TDFII(int filterOrder) : order(filterOrder > 0 ? filterOrder : 0)
    {
        if (order > 0)
        {
            state = new T[static_cast<std::size_t>(order)]();
            initialState = new T[static_cast<std::size_t>(order)]();
        }
    }

    virtual ~TDFII()
    {
        delete[] state;
        delete[] initialState;
    }

    // y = b[0] x + s[0]; s[i-1] = b[i] x + s[i] - a[i] y; s[N-1] = b[N] x - a[N] y.
    T process(T x, const T* b, const T* a)
    {
        if (order == 0)
            return b[0] * x;
        const T y = b[0] * x + state[0];
        for (int i = 1; i < order; ++i)
            state[i - 1] = b[i] * x + state[i] - a[i] * y;
        state[order - 1] = b[order] * x - a[order] * y;
        return y;
    }

    void reset()
    {
        for (int i = 0; i < order; ++i)
            state[i] = initialState[i];
    }

    // The state that reset restores (order values).
    void setInitialState(const T* values)
    {
        for (int i = 0; i < order; ++i)
            initialState[i] = values[i];
    }

    int getOrder() const { return order; }
    T* getState() { return state; }
    const T* getState() const { return state; }
    const T* getInitialState() const { return initialState; }

private:
    std::int32_t order;
    T* state = nullptr;
    T* initialState = nullptr;
};

} // namespace Pyrix
