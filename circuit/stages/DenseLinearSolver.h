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

// Solves the 3 x 3 system a * d = b by Cramer's rule, without pivoting: for
// the reduced Newton systems of the per-sample stages, whose grid and cathode
// rows never vanish (they hold 1/Rg and 1/Rk). A singular system gives
// non-finite results, which the callers treat as a failed step.
[[gnu::always_inline]] inline void solveByCramersRule(const double (&a)[3][3], const double (&b)[3], double (&d)[3])
{
    const double a00 = a[0][0], a01 = a[0][1], a02 = a[0][2];
    const double a10 = a[1][0], a11 = a[1][1], a12 = a[1][2];
    const double a20 = a[2][0], a21 = a[2][1], a22 = a[2][2];
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    const double c00 = a11 * a22 - a12 * a21;
    const double c01 = a12 * a20 - a10 * a22;
    const double c02 = a10 * a21 - a11 * a20;
    const double inverse = 1.0 / (a00 * c00 + a01 * c01 + a02 * c02);
    d[0] = (b0 * c00 + a01 * (a12 * b2 - b1 * a22) + a02 * (b1 * a21 - a11 * b2)) * inverse;
    d[1] = (a00 * (b1 * a22 - a12 * b2) + b0 * c01 + a02 * (a10 * b2 - b1 * a20)) * inverse;
    d[2] = (a00 * (a11 * b2 - b1 * a21) + a01 * (b1 * a20 - a10 * b2) + b0 * c02) * inverse;
}

} // namespace PyrixLib
