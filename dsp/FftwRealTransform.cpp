#include "dsp/FftwRealTransform.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace Pyrix
{
namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// FFTW_ESTIMATE chooses the plan from the problem alone, so every run of the
// program computes bit-identical results (FFTW_MEASURE picks plans by timing).
constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
} // namespace

FftwRealTransform::~FftwRealTransform()
{
    release();
}

void FftwRealTransform::release()
{
    std::lock_guard<std::mutex> guard (plannerLock());

    if (forwardPlan != nullptr)
        fftw_destroy_plan (static_cast<fftw_plan> (forwardPlan));
    if (inversePlan != nullptr)
        fftw_destroy_plan (static_cast<fftw_plan> (inversePlan));
    fftw_free (buffer);
    fftw_free (spectrum);

    forwardPlan = inversePlan = nullptr;
    buffer = nullptr;
    spectrum = nullptr;
    size = 0;
}

bool FftwRealTransform::setSize (size_t n)
{
    if (n == size && buffer != nullptr)
        return true;

    release();

    if (n < 4 || (n & (n - 1)) != 0 || n > (size_t (1) << 30))
        return false;

    {
        std::lock_guard<std::mutex> guard (plannerLock());

        buffer = static_cast<double*> (fftw_malloc (n * sizeof (double)));
        spectrum = static_cast<double*> (fftw_malloc ((n / 2 + 1) * sizeof (fftw_complex)));

        if (buffer != nullptr && spectrum != nullptr)
        {
            const int points = static_cast<int> (n);
            forwardPlan = fftw_plan_dft_r2c_1d (points, buffer, reinterpret_cast<fftw_complex*> (spectrum), kPlanFlags);
            inversePlan = fftw_plan_dft_c2r_1d (points, reinterpret_cast<fftw_complex*> (spectrum), buffer, kPlanFlags);
        }
    }

    if (buffer == nullptr || spectrum == nullptr || forwardPlan == nullptr || inversePlan == nullptr)
    {
        release();
        return false;
    }

    std::memset (buffer, 0, n * sizeof (double));
    std::memset (spectrum, 0, (n / 2 + 1) * sizeof (fftw_complex));
    size = n;
    return true;
}

void FftwRealTransform::forward()
{
    if (size == 0)
        return;

    fftw_execute (static_cast<fftw_plan> (forwardPlan));

    // FFTW gives bins 0 .. n/2 with the usual sign; the packed layout keeps
    // bin n/2 in slot 1 and stores the sine sums (the negated imaginary parts).
    const size_t m = size / 2;
    double* a = buffer;
    const double* s = spectrum;
    a[0] = s[0];
    a[1] = s[2 * m];
    for (size_t k = 1; k < m; ++k)
    {
        a[2 * k] = s[2 * k];
        a[2 * k + 1] = -s[2 * k + 1];
    }
}

void FftwRealTransform::inverse()
{
    if (size == 0)
        return;

    // FFTW's unnormalised inverse gives n times the signal; the packed
    // layout's inverse gives n/2 times it. The spectrum is halved on the way
    // in (exact in binary floating point), which saves a pass over the output.
    const size_t m = size / 2;
    const double* a = buffer;
    double* s = spectrum;
    s[0] = 0.5 * a[0];
    s[1] = 0.0;
    s[2 * m] = 0.5 * a[1];
    s[2 * m + 1] = 0.0;
    for (size_t k = 1; k < m; ++k)
    {
        s[2 * k] = 0.5 * a[2 * k];
        s[2 * k + 1] = -0.5 * a[2 * k + 1];
    }

    fftw_execute (static_cast<fftw_plan> (inversePlan));
}
} // namespace Pyrix
