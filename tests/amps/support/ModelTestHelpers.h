#pragma once

// Small helpers of the model tests: rendering through the processor
// interface, the measures the tests compare, and a parameter change the way
// the amp simulator's adapter makes it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace PyrixTest
{
// The model's output for in, rendered as one block through processMono.
template <class M>
std::vector<double> play(M& model, const std::vector<double>& in)
{
    std::vector<double> out(in.size(), 0.0);
    model.processMono(in.data(), out.data(), static_cast<int>(in.size()));
    return out;
}

// Largest |x[i]| from index `from` on.
inline double peakOf(const std::vector<double>& x, std::size_t from = 0)
{
    double p = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

// Largest |a[i] - b[i]| over a's length.
inline double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// As the adapter does it: the value into the parameter record first (where
// the index has one), then setParameter.
template <class M>
void setAsAdapter(M& model, int index, float value)
{
    if (index >= 0 && index < model.parameterCount)
        model.parameters[index].value = value;
    model.setParameter(index, value);
}
} // namespace PyrixTest
