/*
 * Splits an impulse response into a short-block head and up to a fixed number of tail levels with
 * longer partitions, and runs them together as one zero-latency convolution. Configuration lets
 * the head trim the response first, then picks or checks the partition lengths against the trimmed
 * length and rounded block size, and build hands each stage its slice of taps. While processing,
 * every level takes its input, the head writes the output, and the levels then add theirs.
 * levelCount is the switch: at zero the head alone holds the whole response, so it is set only
 * once all levels are ready.
 */
#include "dsp/convolution/NonUniformConvolver.h"

#include "framework/BufferUtilities.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace Pyrix
{
namespace
{
// Division rounded up, so a partly filled last partition counts: 100 samples in partitions of 64
// give 163 / 64 = 2, and exactly 128 also give 2.
int32_t partitionsOver(int32_t samples, int32_t partition)
{
    return (samples + partition - 1) / partition;
}

bool isPowerOfTwo(int32_t n)
{
    // Clearing the lowest set bit leaves zero only for a single-bit number: 64 & 63 is 0, 96 & 95
    // is 64. The first test is needed because 0 would pass the second.
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

template <typename T, int C>
NonUniformConvolver<T, C>::NonUniformConvolver()
{
    response = std::vector<float>(head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
}

template <typename T, int C>
NonUniformConvolver<T, C>::~NonUniformConvolver() = default;

// For 8192 taps and blocks of 64, the head alone costs 20 + 128 * 65/64 = 150. With one level of
// 512 the head drops to 20 + 8 * 65/64 = 28.1 and the level adds 20 + 15 * 513/512 = 35.0, about
// 63 in all.
template <typename T, int C>
double NonUniformConvolver<T, C>::estimatedCost(int32_t length, int32_t blockSize,
                                                const std::vector<int32_t>& partitionLengths)
{
    // Per sample: each level's two transforms of 2 N points per N samples,
    // and each partition's products over N + 1 bins per N samples.
    auto products = [](int32_t partitions, int32_t size) {
        return static_cast<double>(partitions) * static_cast<double>(size + 1) / static_cast<double>(size);
    };
    const int32_t headTaps = partitionLengths.empty() ? length : std::min(length, partitionLengths.front());
    double cost = kTransformCostInPartitions + products(partitionsOver(headTaps, blockSize), blockSize);
    for (size_t i = 0; i < partitionLengths.size(); ++i)
    {
        const int32_t start = partitionLengths[i];
        const int32_t end = i + 1 < partitionLengths.size() ? std::min(length, partitionLengths[i + 1]) : length;
        // Lengths ascend, so once a level would start at or past the end of the response, the
        // later ones would too.
        if (start >= end)
            break;
        cost += kTransformCostInPartitions + products(partitionsOver(end - start, start), start);
    }
    return cost;
}

// Depth-first search over all candidate chains, each costed before it is extended. With 200 taps
// and blocks of 64 the head alone costs 24.1 and adding a level of 128 costs 43.0, so the result
// is empty.
template <typename T, int C>
std::vector<int32_t> NonUniformConvolver<T, C>::choosePartitions(int32_t length, int32_t blockSize)
{
    std::vector<int32_t> best;
    double bestCost = estimatedCost(length, blockSize, best);
    std::vector<int32_t> candidate;
    // Every chain of doubling-or-more powers of two below the length, fewer
    // levels first (a tie keeps the simpler plan).
    auto search = [&](auto& self, int32_t smallest) -> void {
        if (static_cast<int32_t>(candidate.size()) == kMaxLevels)
            return;
        // The counter has 64 bits so that doubling it past a large length does not overflow.
        for (int64_t n = smallest; n < length; n *= 2)
        {
            candidate.push_back(static_cast<int32_t>(n));
            const double cost = estimatedCost(length, blockSize, candidate);
            if (cost < bestCost)
            {
                bestCost = cost;
                best = candidate;
            }
            // A further level must be at least twice as long as this one, which keeps the chain in
            // the form validPartitions demands.
            self(self, static_cast<int32_t>(2 * n));
            candidate.pop_back();
        }
    };
    // The smallest permitted level is two blocks long and starts at that same offset, so a
    // response of two blocks or less leaves it nothing to cover.
    if (blockSize > 0 && length > 2 * blockSize)
        search(search, 2 * blockSize);
    return best;
}

// Process relies on these rules to line up the block boundaries of all levels. For blocks of 64,
// {128, 512} passes, {128, 192} fails as 192 is no power of two, and {256, 256} fails because the
// second must be at least 512. An empty list passes and means the head alone.
template <typename T, int C>
bool NonUniformConvolver<T, C>::validPartitions(int32_t blockSize, const std::vector<int32_t>& partitionLengths)
{
    if (static_cast<int32_t>(partitionLengths.size()) > kMaxLevels)
        return false;
    int32_t smallest = 2 * blockSize;
    for (const int32_t n : partitionLengths)
    {
        if (!isPowerOfTwo(n) || n < smallest || n > (int32_t(1) << 20))
            return false;
        smallest = 2 * n;
    }
    return true;
}

template <typename T, int C>
bool NonUniformConvolver<T, C>::configure(const float* ir, int32_t length, int32_t blockSize, float trimThreshold)
{
    // Cleared before anything can fail, so that an early return leaves the head alone in use and
    // no level from an earlier configuration.
    levelCount = 0;
    // The head takes the whole response first: it trims it (or installs the
    // unit impulse for unusable arguments) exactly as a single convolver does.
    const bool usable = head.configure(ir, length, blockSize, trimThreshold);
    response.assign(head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
    if (!usable)
        return false;
    // The plan is made from the trimmed length and the rounded block size, not from the arguments.
    return build(choosePartitions(getLength(), head.getBlockSize()));
}

template <typename T, int C>
bool NonUniformConvolver<T, C>::configureLevels(const float* ir, int32_t length, int32_t blockSize, float trimThreshold,
                                                const std::vector<int32_t>& partitionLengths)
{
    levelCount = 0;
    const bool usable = head.configure(ir, length, blockSize, trimThreshold);
    response.assign(head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
    if (!usable)
        return false;
    // Checked only after the head is configured, because the rules refer to the block size as the
    // head has rounded it.
    if (!validPartitions(head.getBlockSize(), partitionLengths))
    {
        head.configure(nullptr, 0, 0, 0.0f); // the unit impulse
        response.assign(head.getImpulseResponse(), head.getImpulseResponse() + head.getLength());
        return false;
    }
    return build(partitionLengths);
}

// Deals out the taps. With 8192 taps and levels {512, 2048} the head keeps taps 0 to 511, the
// first level gets 512 to 2047 in three partitions and the second 2048 to 8191 in three. It
// returns true even when a level cannot be set up, since the head then computes the same
// convolution at a higher cost.
template <typename T, int C>
bool NonUniformConvolver<T, C>::build(const std::vector<int32_t>& partitionLengths)
{
    const int32_t L = getLength();
    const int32_t B = head.getBlockSize();
    std::vector<int32_t> used;
    for (const int32_t n : partitionLengths)
        if (n < L)
            used.push_back(n);
    if (used.empty())
        return true; // the head holds the whole response already

    // The threshold is zero because the response is already trimmed; cutting quiet samples at the
    // end of the head's slice would put a gap before the first level.
    bool built = head.configure(response.data(), used.front(), B, 0.0f);
    for (size_t i = 0; built && i < used.size(); ++i)
    {
        // The start offset doubles as the partition length: a level's result is ready one
        // partition after its input, which is exactly when its first tap is due.
        const int32_t start = used[i];
        const int32_t end = i + 1 < used.size() ? used[i + 1] : L;
        if (levels[i] == nullptr)
            levels[i].reset(new (std::nothrow) Level());
        built = levels[i] != nullptr && levels[i]->configure(response.data() + start, end - start, start);
    }
    if (!built)
    {
        head.configure(response.data(), L, B, 0.0f); // the head alone, as without levels
        return true;
    }
    // Set before reset, which only reaches the levels counted here.
    levelCount = static_cast<int32_t>(used.size());
    reset();
    return true;
}

// Allocates all buffers and transforms the taps once, partition by partition. The caller may pass
// a count that is no multiple of the partition size: 1300 taps in partitions of 512 are stored as
// 512, 512 and 276, the last one zero-padded. A false return leaves the level unfit for use, and
// build then drops all levels.
template <typename T, int C>
bool NonUniformConvolver<T, C>::Level::configure(const float* taps, int32_t count, int32_t partitionSize)
{
    try
    {
        size = partitionSize;
        partitions = partitionsOver(count, partitionSize);
        bins = size + 1;
        // For a size of 64 there are 65 bins and the stride becomes 68.
        stride = (bins + 3) / 4 * 4;
        // Twice the partition length, since a block of N samples through N taps yields 2 N - 1
        // samples, which would wrap around in a shorter transform.
        if (!fft.setSize(static_cast<size_t>(2 * size)))
            return false;
        const size_t record = 2 * static_cast<size_t>(stride);
        responseSpectra.assign(record * static_cast<size_t>(partitions), 0.0f);
        inputSpectra.assign(record * static_cast<size_t>(partitions), 0.0f);
        accumulatorRe.assign(static_cast<size_t>(stride), 0.0f);
        accumulatorIm.assign(static_cast<size_t>(stride), 0.0f);
        input.assign(2 * static_cast<size_t>(size), 0.0f);
        work.assign(2 * static_cast<size_t>(size), 0.0f);
        output.assign(static_cast<size_t>(size), 0.0f);
        overlap.assign(static_cast<size_t>(size), 0.0f);
        for (int32_t j = 0; j < partitions; ++j)
        {
            const int32_t first = j * size;
            const int32_t n = std::min(count, first + size) - first;
            std::fill(work.begin(), work.end(), 0.0f);
            std::copy(taps + first, taps + first + n, work.begin());
            fft.forwardSplit(work.data(), spectrumRe(responseSpectra, j), spectrumIm(responseSpectra, j));
        }
        reset();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

template <typename T, int C>
void NonUniformConvolver<T, C>::Level::reset()
{
    std::fill(inputSpectra.begin(), inputSpectra.end(), 0.0f);
    std::fill(accumulatorRe.begin(), accumulatorRe.end(), 0.0f);
    std::fill(accumulatorIm.begin(), accumulatorIm.end(), 0.0f);
    std::fill(input.begin(), input.end(), 0.0f);
    std::fill(work.begin(), work.end(), 0.0f);
    std::fill(output.begin(), output.end(), 0.0f);
    std::fill(overlap.begin(), overlap.end(), 0.0f);
    newest = 0;
    accumulated = 0;
    fill = 0;
}

// Writes at fill without advancing it; the emit that follows with the same n does that. As n stays
// within the block, the second half of the input buffer keeps the zeros the transform needs.
template <typename T, int C>
void NonUniformConvolver<T, C>::Level::take(const T* in, int32_t n)
{
    if constexpr (std::is_same_v<T, float>)
        std::memcpy(input.data() + fill, in, static_cast<size_t>(n) * sizeof(float));
    else
        for (int32_t i = 0; i < n; ++i)
            input[static_cast<size_t>(fill + i)] = static_cast<float>(in[i]);
}

template <typename T, int C>
void NonUniformConvolver<T, C>::Level::accumulateUpTo(int32_t target)
{
    // During the block being filled, partition j meets the input block j
    // blocks before it: the newest transformed block has age 0.
    for (int32_t j = accumulated + 1; j <= target; ++j)
    {
        // Ages grow with the slot index and wrap around. With four partitions and newest at 2,
        // partitions 1, 2 and 3 read slots 2, 3 and 0.
        const int32_t slot = (newest + j - 1) % partitions;
        multiplyAccumulateSpectra(accumulatorRe.data(), accumulatorIm.data(), spectrumRe(responseSpectra, j),
                                  spectrumIm(responseSpectra, j), spectrumRe(inputSpectra, slot),
                                  spectrumIm(inputSpectra, slot), bins);
    }
    accumulated = std::max(accumulated, target);
}

template <typename T, int C>
void NonUniformConvolver<T, C>::Level::emit(T* out, int32_t n)
{
    if constexpr (std::is_same_v<T, float>)
        addBuffers(out, out, output.data() + fill, n);
    else
        for (int32_t i = 0; i < n; ++i)
            out[i] += static_cast<T>(output[static_cast<size_t>(fill + i)]);
    fill += n;
    // The products with the earlier blocks, in proportion to the block filled.
    accumulateUpTo(static_cast<int32_t>(static_cast<int64_t>(partitions - 1) * fill / size));
    if (fill == size)
        completeBlock();
}

// Turns the filled block into the output for the next one by overlap-add. The sums over earlier
// blocks must be finished before newest moves, because the slot arithmetic in accumulateUpTo
// depends on it. The slot taken over is the one those sums do not reach.
template <typename T, int C>
void NonUniformConvolver<T, C>::Level::completeBlock()
{
    accumulateUpTo(partitions - 1);
    newest = newest == 0 ? partitions - 1 : newest - 1; // over the block no longer needed
    float* re = spectrumRe(inputSpectra, newest);
    float* im = spectrumIm(inputSpectra, newest);
    fft.forwardSplit(input.data(), re, im); // the block, zero-padded to 2 N
    multiplyAccumulateSpectra(accumulatorRe.data(), accumulatorIm.data(), spectrumRe(responseSpectra, 0),
                              spectrumIm(responseSpectra, 0), re, im, bins);
    fft.inverseSplit(work.data(), accumulatorRe.data(), accumulatorIm.data());
    // The first half of the result plus the tail saved last time is played during the next block;
    // the second half is saved in turn.
    addBuffers(output.data(), work.data(), overlap.data(), size);
    std::memcpy(overlap.data(), work.data() + size, static_cast<size_t>(size) * sizeof(float));
    std::fill(accumulatorRe.begin(), accumulatorRe.end(), 0.0f);
    std::fill(accumulatorIm.begin(), accumulatorIm.end(), 0.0f);
    accumulated = 0;
    fill = 0;
}

template <typename T, int C>
void NonUniformConvolver<T, C>::process(const T* in, T* out, int32_t n)
{
    if (levelCount == 0)
    {
        head.process(in, out, n);
        return;
    }
    Level& shortest = *levels[0];
    int32_t done = 0;
    while (done < n)
    {
        // Every level's block boundary is one of the shortest level's.
        const int32_t b = std::min(n - done, shortest.size - shortest.fill);
        for (int32_t i = 0; i < levelCount; ++i)
            levels[static_cast<size_t>(i)]->take(in + done, b); // before out (maybe in) is written
        head.process(in + done, out + done, b);
        // After the head, which overwrites out, because the levels add to it.
        for (int32_t i = 0; i < levelCount; ++i)
            levels[static_cast<size_t>(i)]->emit(out + done, b);
        done += b;
    }
}

template <typename T, int C>
void NonUniformConvolver<T, C>::reset()
{
    head.reset();
    for (int32_t i = 0; i < levelCount; ++i)
        levels[static_cast<size_t>(i)]->reset();
}

// The member templates are defined in this source file, so a further sample type needs its own
// instantiation here.
template class NonUniformConvolver<float, 1>;
} // namespace Pyrix
