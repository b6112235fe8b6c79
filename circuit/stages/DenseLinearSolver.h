#pragma once

#include <cmath>

namespace PyrixLib
{

// True when the partial pivoting of DenseLinearSolver, scanning a column's
// candidate entries in row order, picks the candidate at index `expected`
// (the first of the largest magnitude). The per-sample stages use it to run
// the solver's own elimination restricted to their systems' non-zero
// patterns, for the pivot sequence those systems usually take.
inline bool denseSolverPicksPivot(const double* candidates, int count, int expected)
{
    int pivot = 0;
    double largest = std::fabs(candidates[0]);
    for (int i = 1; i < count; ++i)
    {
        const double magnitude = std::fabs(candidates[i]);
        if (magnitude > largest)
        {
            largest = magnitude;
            pivot = i;
        }
    }
    return pivot == expected;
}

// Direct solution of the small dense systems of the Newton solvers: Gaussian
// elimination with partial pivoting on a fixed-size matrix, no allocation.
template <int N>
struct DenseLinearSolver
{
    // Solves a * result = b. a and b are overwritten. A singular matrix gives
    // non-finite results, which the callers treat as a failed step.
    static void solve(double (&a)[N][N], double (&b)[N], double (&result)[N])
    {
        for (int column = 0; column < N; ++column)
        {
            int pivot = column;
            double largest = std::fabs(a[column][column]);
            for (int row = column + 1; row < N; ++row)
            {
                const double magnitude = std::fabs(a[row][column]);
                if (magnitude > largest)
                {
                    largest = magnitude;
                    pivot = row;
                }
            }
            if (pivot != column)
            {
                for (int k = 0; k < N; ++k)
                {
                    const double swapped = a[column][k];
                    a[column][k] = a[pivot][k];
                    a[pivot][k] = swapped;
                }
                const double swapped = b[column];
                b[column] = b[pivot];
                b[pivot] = swapped;
            }
            const double inversePivot = 1.0 / a[column][column];
            for (int row = column + 1; row < N; ++row)
            {
                const double factor = a[row][column] * inversePivot;
                if (factor == 0.0)
                    continue;
                for (int k = column + 1; k < N; ++k)
                    a[row][k] -= factor * a[column][k];
                b[row] -= factor * b[column];
            }
        }
        for (int row = N - 1; row >= 0; --row)
        {
            double sum = b[row];
            for (int k = row + 1; k < N; ++k)
                sum -= a[row][k] * result[k];
            result[row] = sum / a[row][row];
        }
    }
};

} // namespace PyrixLib
