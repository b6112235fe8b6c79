#pragma once

#include <vector>

namespace PyrixLib
{
// Direct form I of a given order: input and output histories of order + 1
// entries each (entry 0 the current sample).
template <class T>
class DFI
{
public:
    explicit DFI(int filterOrder)
        : order(filterOrder > 0 ? filterOrder : 0), inputHistory(static_cast<std::size_t>(order) + 1, T(0)),
          outputHistory(static_cast<std::size_t>(order) + 1, T(0))
    {}
    DFI(const DFI&) = default;
    DFI& operator=(const DFI&) = default;
    virtual ~DFI() = default;

    void reset()
    {
        for (T& v : inputHistory)
            v = T(0);
        for (T& v : outputHistory)
            v = T(0);
    }

    // One sample of the recursion of order N (N must equal order); a[0] is
    // not read.
    template <int N>
    T process(T x, const T* b, const T* a) noexcept
    {
        T* h = inputHistory.data();
        T* g = outputHistory.data();
        h[0] = x;
        g[0] = h[0] * b[0];
        for (int i = 1; i <= N; ++i)
            g[0] = (h[i] * b[i] - g[i] * a[i]) + g[0];
        for (int j = N; j >= 1; --j)
        {
            g[j] = g[j - 1];
            h[j] = h[j - 1];
        }
        return g[0];
    }

    int order;
    std::vector<T> inputHistory;
    std::vector<T> outputHistory;
};
} // namespace PyrixLib
