#include "dsp/fft/RadixRealTransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace Pyrix
{
namespace
{
constexpr size_t kAlignment = 64;

double* allocateDoubles(size_t count)
{
    size_t bytes = count * sizeof(double);
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    void* p = std::aligned_alloc(kAlignment, bytes == 0 ? kAlignment : bytes);
    if (p != nullptr)
        std::memset(p, 0, bytes == 0 ? kAlignment : bytes);
    return static_cast<double*>(p);
}

bool isPowerOfTwoOfAtLeastFour(size_t n)
{
    return n >= 4 && (n & (n - 1)) == 0;
}

/** One radix-4 Stockham stage: length L sub-transforms at stride s, from x to y. */
void radix4Stage(size_t L, size_t s, const double* x, double* y, const double* tw)
{
    const size_t q = L / 4;

    for (size_t p = 0; p < q; ++p)
    {
        const double w1r = tw[6 * p + 0], w1i = tw[6 * p + 1];
        const double w2r = tw[6 * p + 2], w2i = tw[6 * p + 3];
        const double w3r = tw[6 * p + 4], w3i = tw[6 * p + 5];

        const double* a = x + 2 * s * p;
        const double* b = x + 2 * s * (p + q);
        const double* c = x + 2 * s * (p + 2 * q);
        const double* d = x + 2 * s * (p + 3 * q);
        double* y0 = y + 2 * s * (4 * p + 0);
        double* y1 = y + 2 * s * (4 * p + 1);
        double* y2 = y + 2 * s * (4 * p + 2);
        double* y3 = y + 2 * s * (4 * p + 3);

        if (p == 0)
        {
            for (size_t k = 0; k < 2 * s; k += 2)
            {
                const double apcR = a[k] + c[k], apcI = a[k + 1] + c[k + 1];
                const double amcR = a[k] - c[k], amcI = a[k + 1] - c[k + 1];
                const double bpdR = b[k] + d[k], bpdI = b[k + 1] + d[k + 1];
                // -j (b - d): multiplying by -j swaps the parts and negates the new imaginary part
                const double bmdR = b[k] - d[k], bmdI = b[k + 1] - d[k + 1];
                y0[k] = apcR + bpdR;
                y0[k + 1] = apcI + bpdI;
                y1[k] = amcR + bmdI;
                y1[k + 1] = amcI - bmdR;
                y2[k] = apcR - bpdR;
                y2[k + 1] = apcI - bpdI;
                y3[k] = amcR - bmdI;
                y3[k + 1] = amcI + bmdR;
            }
            continue;
        }

        for (size_t k = 0; k < 2 * s; k += 2)
        {
            const double apcR = a[k] + c[k], apcI = a[k + 1] + c[k + 1];
            const double amcR = a[k] - c[k], amcI = a[k + 1] - c[k + 1];
            const double bpdR = b[k] + d[k], bpdI = b[k + 1] + d[k + 1];
            const double bmdR = b[k] - d[k], bmdI = b[k + 1] - d[k + 1];

            const double t1R = amcR + bmdI, t1I = amcI - bmdR;
            const double t2R = apcR - bpdR, t2I = apcI - bpdI;
            const double t3R = amcR - bmdI, t3I = amcI + bmdR;

            y0[k] = apcR + bpdR;
            y0[k + 1] = apcI + bpdI;
            y1[k] = t1R * w1r - t1I * w1i;
            y1[k + 1] = t1R * w1i + t1I * w1r;
            y2[k] = t2R * w2r - t2I * w2i;
            y2[k + 1] = t2R * w2i + t2I * w2r;
            y3[k] = t3R * w3r - t3I * w3i;
            y3[k + 1] = t3R * w3i + t3I * w3r;
        }
    }
}

/** The final radix-2 stage (length-2 sub-transforms at stride s). */
void radix2Stage(size_t s, const double* x, double* y)
{
    const double* a = x;
    const double* b = x + 2 * s;
    double* y0 = y;
    double* y1 = y + 2 * s;

    for (size_t k = 0; k < 2 * s; ++k)
    {
        y0[k] = a[k] + b[k];
        y1[k] = a[k] - b[k];
    }
}
} // namespace

RadixRealTransform::~RadixRealTransform()
{
    release();
}

void RadixRealTransform::release()
{
    std::free(buffer);
    std::free(scratch);
    std::free(stageTwiddles);
    std::free(splitTwiddles);
    buffer = scratch = stageTwiddles = splitTwiddles = nullptr;
    size = 0;
}

bool RadixRealTransform::setSize(size_t n)
{
    if (n == size && buffer != nullptr)
        return true;

    release();

    if (!isPowerOfTwoOfAtLeastFour(n))
        return false;

    const size_t m = n / 2; // complex points

    // Twiddles of every radix-4 stage: for a stage of length L, p < L/4 entries of 3 complex values.
    size_t twiddleCount = 0;
    for (size_t L = m; L >= 4; L /= 4)
        twiddleCount += 6 * (L / 4);

    buffer = allocateDoubles(n);
    scratch = allocateDoubles(n);
    stageTwiddles = allocateDoubles(twiddleCount);
    splitTwiddles = allocateDoubles(2 * (n / 4 + 1));

    if (buffer == nullptr || scratch == nullptr || stageTwiddles == nullptr || splitTwiddles == nullptr)
    {
        release();
        return false;
    }

    constexpr double twoPi = 2.0 * std::numbers::pi;
    double* tw = stageTwiddles;
    for (size_t L = m; L >= 4; L /= 4)
    {
        const size_t q = L / 4;
        for (size_t p = 0; p < q; ++p)
        {
            for (size_t r = 1; r <= 3; ++r)
            {
                const double angle = twoPi * static_cast<double>(r * p) / static_cast<double>(L);
                tw[6 * p + 2 * (r - 1)] = std::cos(angle);
                tw[6 * p + 2 * (r - 1) + 1] = -std::sin(angle);
            }
        }
        tw += 6 * q;
    }

    for (size_t k = 0; k <= n / 4; ++k)
    {
        const double angle = twoPi * static_cast<double>(k) / static_cast<double>(n);
        splitTwiddles[2 * k] = std::cos(angle);
        splitTwiddles[2 * k + 1] = std::sin(angle);
    }

    size = n;
    return true;
}

double* RadixRealTransform::complexForward()
{
    const size_t m = size / 2;
    double* src = buffer;
    double* dst = scratch;
    const double* tw = stageTwiddles;
    size_t L = m;
    size_t s = 1;

    for (; L >= 4; L /= 4, s *= 4)
    {
        radix4Stage(L, s, src, dst, tw);
        tw += 6 * (L / 4);
        double* t = src;
        src = dst;
        dst = t;
    }

    if (L == 2)
    {
        radix2Stage(s, src, dst);
        src = dst;
    }

    return src;
}

void RadixRealTransform::forward()
{
    if (size == 0)
        return;

    const size_t m = size / 2;
    const double* z = complexForward();
    double* a = buffer;

    // z holds Z = DFT of z[j] = x[2j] + i x[2j+1]. With E (spectrum of the even
    // samples), O (of the odd ones) and W = exp(-2 pi i k / n):
    //   E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i,
    //   X[k] = E + W^k O, X[m-k] = conj (E - W^k O).
    // Stored as a[2k] = Re X, a[2k+1] = -Im X.
    const double z0r = z[0], z0i = z[1];
    const double half = 0.5;

    for (size_t k = 1; k < m - k; ++k)
    {
        const size_t j = m - k;
        const double zkR = z[2 * k], zkI = z[2 * k + 1];
        const double zjR = z[2 * j], zjI = z[2 * j + 1];

        const double eR = half * (zkR + zjR);
        const double eI = half * (zkI - zjI);
        // (Z[k] - conj Z[j]) / 2i = (dI, -dR) / 2 with d = Z[k] - conj Z[j]
        const double oR = half * (zkI + zjI);
        const double oI = -half * (zkR - zjR);

        const double c = splitTwiddles[2 * k];
        const double sn = splitTwiddles[2 * k + 1];
        // W^k = c - i sn
        const double tR = oR * c + oI * sn;
        const double tI = oI * c - oR * sn;

        a[2 * k] = eR + tR;
        a[2 * k + 1] = -(eI + tI);
        a[2 * j] = eR - tR;
        a[2 * j + 1] = eI - tI;
    }

    // k = m/2: X = conj Z
    a[m] = z[m];
    a[m + 1] = z[m + 1];

    a[0] = z0r + z0i;
    a[1] = z0r - z0i;
}

void RadixRealTransform::inverse()
{
    if (size == 0)
        return;

    const size_t m = size / 2;
    double* a = buffer;

    // Rebuild conj Z from the packed spectrum (X[k] = a[2k] - i a[2k+1]):
    //   E = (X[k] + conj X[m-k]) / 2, T = (X[k] - conj X[m-k]) / 2, O = T conj W^k,
    //   Z[k] = E + i O, Z[m-k] = conj E + i conj O.
    // The inverse complex DFT is then conj (DFT (conj Z)).
    {
        const double x0 = a[0], xm = a[1];
        const double eR = 0.5 * (x0 + xm);
        const double oR = 0.5 * (x0 - xm);
        a[0] = eR;
        a[1] = -oR;
    }

    for (size_t k = 1; k < m - k; ++k)
    {
        const size_t j = m - k;
        const double xkR = a[2 * k], xkI = -a[2 * k + 1];
        const double xjR = a[2 * j], xjI = -a[2 * j + 1];

        const double eR = 0.5 * (xkR + xjR);
        const double eI = 0.5 * (xkI - xjI);
        const double tR = 0.5 * (xkR - xjR);
        const double tI = 0.5 * (xkI + xjI);

        const double c = splitTwiddles[2 * k];
        const double sn = splitTwiddles[2 * k + 1];
        // conj W^k = c + i sn
        const double oR = tR * c - tI * sn;
        const double oI = tR * sn + tI * c;

        // Z[k] = E + i O = (eR - oI, eI + oR); store its conjugate
        a[2 * k] = eR - oI;
        a[2 * k + 1] = -(eI + oR);
        // Z[j] = conj E + i conj O = (eR + oI, -eI + oR); store its conjugate
        a[2 * j] = eR + oI;
        a[2 * j + 1] = eI - oR;
    }

    // k = m/2: Z = conj X, so conj Z = X = (a[m], -a[m+1])
    a[m + 1] = -a[m + 1];

    const double* r = complexForward();

    for (size_t j = 0; j < m; ++j)
    {
        a[2 * j] = r[2 * j];
        a[2 * j + 1] = -r[2 * j + 1];
    }
}
} // namespace Pyrix
