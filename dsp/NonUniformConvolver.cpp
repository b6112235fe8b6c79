#include "dsp/NonUniformConvolver.h"

#include <algorithm>

namespace Pyrix
{
template <typename T, int C>
NonUniformConvolver<T, C>::NonUniformConvolver()
{
    response = std::vector<float> (head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
}

template <typename T, int C>
bool NonUniformConvolver<T, C>::configure (const float* ir, int32_t length, int32_t blockSize, float trimThreshold)
{
    tailBlock = 0;
    tailFill = 0;
    // The head takes the whole response first: it trims it (or installs the
    // unit impulse for unusable arguments) exactly as a single convolver does.
    const bool usable = head.configure (ir, length, blockSize, trimThreshold);
    response.assign (head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
    if (! usable)
        return false;

    const int32_t B = head.getBlockSize();
    const int32_t L = static_cast<int32_t> (response.size());
    const int32_t tailSize = B * kTailBlocksPerHeadBlock;
    if (B > kLargestBlockWithTail || L <= 2 * tailSize)
        return true;

    if (! head.configure (response.data(), 2 * tailSize, B, 0.0f)
        || ! tail.configure (response.data() + 2 * tailSize, L - 2 * tailSize, tailSize, 0.0f))
    {
        head.configure (response.data(), L, B, 0.0f); // the head alone, as without a tail
        return true;
    }
    tailBlock = tailSize;
    tailInput.assign (static_cast<size_t> (tailSize), T (0));
    playing.assign (static_cast<size_t> (tailSize), T (0));
    ready.assign (static_cast<size_t> (tailSize), T (0));
    headOutput.assign (static_cast<size_t> (tailSize), T (0));
    return true;
}

template <typename T, int C>
void NonUniformConvolver<T, C>::process (const T* in, T* out, int32_t n)
{
    if (tailBlock == 0)
    {
        head.process (in, out, n);
        return;
    }
    int32_t done = 0;
    while (done < n)
    {
        const int32_t b = std::min (n - done, tailBlock - tailFill);
        std::copy (in + done, in + done + b, tailInput.begin() + tailFill);
        head.process (in + done, headOutput.data(), b);
        for (int32_t i = 0; i < b; ++i)
            out[done + i] = headOutput[static_cast<size_t> (i)] + playing[static_cast<size_t> (tailFill + i)];
        tailFill += b;
        done += b;
        if (tailFill == tailBlock)
        {
            // Block k complete: its tail output is due from block k + 2 on;
            // the one computed a block ago plays next.
            std::swap (playing, ready);
            tail.process (tailInput.data(), ready.data(), tailBlock);
            tailFill = 0;
        }
    }
}

template <typename T, int C>
void NonUniformConvolver<T, C>::reset()
{
    head.reset();
    tail.reset();
    tailFill = 0;
    std::fill (tailInput.begin(), tailInput.end(), T (0));
    std::fill (playing.begin(), playing.end(), T (0));
    std::fill (ready.begin(), ready.end(), T (0));
}

template class NonUniformConvolver<float, 1>;
} // namespace Pyrix
