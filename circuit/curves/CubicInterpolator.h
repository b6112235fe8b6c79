#pragma once

// Natural cubic spline through knots on a uniform grid. The family mirrors the
// interpolator hierarchy the stages are written against: the base owns the knot
// arrays, the spline level owns the per-interval coefficients, and the cubic
// level computes them.

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PyrixLib
{

template <typename T>
class Interpolator
{
public:
    virtual ~Interpolator()
    {
        std::free(x);
        std::free(y);
    }

    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;

    const T* getX() const { return x; }
    const T* getY() const { return y; }
    int getCount() const { return count; }

protected:
    // Takes over both arrays (allocated with malloc); the caller's pointers
    // become null.
    Interpolator(T*& knotX, T*& knotY, int knotCount) : x(knotX), y(knotY), count(knotCount < 0 ? 0 : knotCount)
    {
        knotX = nullptr;
        knotY = nullptr;
    }

    T* x;
    T* y;
    int count;
};

template <typename T, int Degree>
class AbstractSplineInterpolator;

template <typename T>
class AbstractSplineInterpolator<T, 3> : public Interpolator<T>
{
public:
    static constexpr int kCoefficientsPerSegment = 4;
    static constexpr int kFirstKnot = 0;
    static constexpr int kLastKnotOffset = 0;

    ~AbstractSplineInterpolator() override { std::free(coefficients); }

    int getFirstKnot() const { return firstKnot; }
    int getLastKnot() const { return this->count - 1 + lastKnotOffset; }
    const T* getCoefficients() const { return coefficients; }
    // 1 / the knot spacing (the knots are evenly spaced).
    T getInverseStep() const { return invStep; }

protected:
    AbstractSplineInterpolator(T*& knotX, T*& knotY, int knotCount) : Interpolator<T>(knotX, knotY, knotCount)
    {
        const int n = this->count;
        if (n > 0)
            coefficients = static_cast<T*>(std::calloc(static_cast<size_t>(n) * kCoefficientsPerSegment, sizeof(T)));
        invStep = n >= 2 ? T(1) / (this->x[1] - this->x[0]) : T(0);
    }

    T* coefficients = nullptr;
    T invStep = T(0);
    int coefficientsPerSegment = kCoefficientsPerSegment;
    int firstKnot = kFirstKnot;
    int lastKnotOffset = kLastKnotOffset;
};

template <typename T, int Degree, int Continuity>
class SplineInterpolator;

template <typename T>
class SplineInterpolator<T, 3, 2> : public AbstractSplineInterpolator<T, 3>
{
protected:
    SplineInterpolator(T*& knotX, T*& knotY, int knotCount) : AbstractSplineInterpolator<T, 3>(knotX, knotY, knotCount)
    {}
};

template <typename T, int Continuity>
class CubicInterpolator;

// Natural cubic spline (second derivative 0 at both ends). Needs equidistant,
// increasing knots. With fewer than two knots there is no interval: the curve
// is the single value (or 0 without knots).
template <typename T>
class CubicInterpolator<T, 2> : public SplineInterpolator<T, 3, 2>
{
public:
    CubicInterpolator(T*& knotX, T*& knotY, int knotCount) : SplineInterpolator<T, 3, 2>(knotX, knotY, knotCount)
    {
        computeCoefficients();
    }

    // Spline value; meant for x[0] < x < x[count - 1]. Outside, the end
    // intervals are extended.
    T interpolate(T value) const
    {
        const int n = this->count;
        if (n < 2)
            return n == 1 ? this->y[0] : T(0);
        const T* xs = this->x;
        const T position = (value - xs[0]) * this->invStep;
        int k = 0;
        if (position > T(0)) // false for NaN: interval 0
            k = position >= T(n - 2) ? n - 2 : static_cast<int>(position);
        const T t = (value - xs[k]) * this->invStep;
        const T* c = this->coefficients + 4 * k;
        return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    }

private:
    void computeCoefficients()
    {
        const int n = this->count;
        if (n < 2)
            return;
        const T* xs = this->x;
        const T* ys = this->y;
        T* m = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
        T* u = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
        if (m == nullptr || u == nullptr || this->coefficients == nullptr)
        {
            std::free(m);
            std::free(u);
            return;
        }

        for (int i = 1; i <= n - 2; ++i)
        {
            const T s = (xs[i] - xs[i - 1]) / (xs[i + 1] - xs[i - 1]);
            const T p = s * m[i - 1] + T(2);
            m[i] = (s - T(1)) / p;
            u[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) - (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
            u[i] = (T(6) * u[i] / (xs[i + 1] - xs[i - 1]) - s * u[i - 1]) / p;
        }
        m[n - 1] = T(0);
        for (int k = n - 2; k >= 0; --k)
            m[k] = m[k] * m[k + 1] + u[k];

        for (int k = 0; k <= n - 2; ++k)
        {
            const T step = xs[k + 1] - xs[k];
            const T h = step * step;
            T* c = this->coefficients + 4 * k;
            c[0] = ys[k];
            c[1] = ys[k + 1] - ys[k] - h * m[k] / T(3) - h * m[k + 1] / T(6);
            c[2] = h * m[k] / T(2);
            c[3] = h * (m[k + 1] - m[k]) / T(6);
        }

        std::free(m);
        std::free(u);
    }
};

} // namespace PyrixLib
