#include "dsp/fft/FftwRealTransform.h"

#include "dsp/fft/FftwPlannerLock.h"

#include <fftw3.h>

#include <cstring>
#include <map>
#include <mutex>

namespace Pyrix
{
namespace
{
struct PlanPair
{
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

/** Plans per size, made once per process and kept until it ends (a handful
    of sizes, a few kilobytes each). Guarded by fftwPlannerLock(). */
std::map<size_t, PlanPair>& planCache()
{
    static auto* cache = new std::map<size_t, PlanPair>();
    return *cache;
}

// The forward plan must leave its input alone (callers pass const arrays);
// the inverse works on a scratch copy of the bins, which it may destroy.
//
// Plans are made with FFTW_ESTIMATE: planning is instant (processors are made
// while a plug-in loads, and the LV2 build step instantiates one), and the
// same plan is chosen on every run, so results are identical run to run. A
// measured plan (FFTW_MEASURE) runs up to about 20 % faster at 8192 points
// but costs a few hundred milliseconds per size and varies between runs.
constexpr unsigned kForwardFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;
constexpr unsigned kInverseFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
constexpr double kPlanningSecondsPerPlan = FFTW_NO_TIMELIMIT;

/** Finds or makes the plans for n points. Caller holds fftwPlannerLock(). */
PlanPair plansFor(size_t n)
{
    auto& cache = planCache();
    if (auto found = cache.find(n); found != cache.end())
        return found->second;

    PlanPair plans;
    // Plan on arrays of our own (a measuring planner would overwrite them);
    // fftw_malloc gives the alignment every later array must share.
    auto* real = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    auto* complex = static_cast<fftw_complex*>(fftw_malloc((n / 2 + 1) * sizeof(fftw_complex)));

    if (real != nullptr && complex != nullptr)
    {
        const int points = static_cast<int>(n);
        fftw_set_timelimit(kPlanningSecondsPerPlan);
        plans.forward = fftw_plan_dft_r2c_1d(points, real, complex, kForwardFlags);
        plans.inverse = fftw_plan_dft_c2r_1d(points, complex, real, kInverseFlags);
        fftw_set_timelimit(FFTW_NO_TIMELIMIT);
    }

    fftw_free(real);
    fftw_free(complex);

    if (plans.forward == nullptr || plans.inverse == nullptr)
    {
        for (fftw_plan plan : {plans.forward, plans.inverse})
            if (plan != nullptr)
                fftw_destroy_plan(plan);
        return {};
    }

    cache.emplace(n, plans);
    return plans;
}
} // namespace

FftwRealTransform::~FftwRealTransform()
{
    release();
}

void FftwRealTransform::release()
{
    fftw_free(buffer);
    fftw_free(spectrum);

    forwardPlan = inversePlan = nullptr;
    buffer = nullptr;
    spectrum = nullptr;
    size = 0;
}

bool FftwRealTransform::isAligned(const double* p)
{
    return fftw_alignment_of(const_cast<double*>(p)) == 0;
}

bool FftwRealTransform::setSize(size_t n)
{
    if (n == size && buffer != nullptr)
        return true;

    release();

    if (n < 4 || (n & (n - 1)) != 0 || n > (size_t(1) << 30))
        return false;

    PlanPair plans;
    {
        std::lock_guard<std::mutex> guard(fftwPlannerLock());
        plans = plansFor(n);
    }

    buffer = static_cast<double*>(fftw_malloc(n * sizeof(double)));
    spectrum = static_cast<double*>(fftw_malloc((n / 2 + 1) * sizeof(fftw_complex)));

    if (buffer == nullptr || spectrum == nullptr || plans.forward == nullptr)
    {
        release();
        return false;
    }

    forwardPlan = plans.forward;
    inversePlan = plans.inverse;
    std::memset(buffer, 0, n * sizeof(double));
    std::memset(spectrum, 0, (n / 2 + 1) * sizeof(fftw_complex));
    size = n;
    return true;
}

void FftwRealTransform::forwardBins(const double* in, double* outBins) const
{
    // FFTW_PRESERVE_INPUT: the plan never writes to its input array.
    fftw_execute_dft_r2c(static_cast<fftw_plan>(forwardPlan), const_cast<double*>(in),
                         reinterpret_cast<fftw_complex*>(outBins));
}

void FftwRealTransform::inverseBins(double* inBins, double* out) const
{
    fftw_execute_dft_c2r(static_cast<fftw_plan>(inversePlan), reinterpret_cast<fftw_complex*>(inBins), out);
}

void FftwRealTransform::forward()
{
    if (size == 0)
        return;

    forwardBins(buffer, spectrum);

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

    inverseBins(spectrum, buffer);
}
} // namespace Pyrix
