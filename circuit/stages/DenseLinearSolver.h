#pragma once

#include <cmath>

namespace PyrixLib
{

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
