// The memory of a prepared processor does not follow the host's announced
// maximum block size (some hosts announce a million samples): the chain is
// prepared for a fixed internal piece and longer host blocks run in pieces,
// with the same output as small blocks. Allocations during preparation are
// counted by replacing the C allocation functions (operator new and the
// library's own buffers end there); a preparation that asks for more than a
// cap ends the test process with a message, so a regression fails the test
// instead of taking gigabytes from the machine.

#include "app/HostParameters.h"
#include "support/AppTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace
{
thread_local bool counting = false;
thread_local std::size_t countedBytes = 0;
constexpr std::size_t preparationCap = std::size_t(256) << 20;

void count(std::size_t size)
{
    if (!counting)
        return;
    countedBytes += size;
    if (countedBytes > preparationCap)
    {
        const char message[] = "a preparation asked for more than 256 MB\n";
        (void)!::write(2, message, sizeof(message) - 1);
        ::_exit(EXIT_FAILURE);
    }
}
}

extern "C" void* malloc(std::size_t size)
{
    count(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t n, std::size_t size)
{
    count(n * size);
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    count(size);
    return __libc_realloc(p, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count(size);
    return __libc_memalign(alignment, size);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size)
{
    count(size);
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    count(size);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

namespace
{
using AppTest::Processor;
using Signal = std::vector<std::vector<float>>;
constexpr double rate = 48000.0;
constexpr int hugeMaximum = 1 << 20;

// A stereo processor on the default program, prepared for the announced
// maximum; the bytes its preparation allocated on this thread.
std::unique_ptr<Processor> prepared(int maximum, std::size_t& bytes)
{
    auto processor = AppTest::makeProcessorOnDefaultProgram();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(rate, maximum);
    countedBytes = 0;
    counting = true;
    processor->prepareToPlay(rate, maximum);
    counting = false;
    bytes = countedBytes;
    return processor;
}

class BlockSizeMemoryTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(BlockSizeMemoryTest, PreparingForAHugeMaximumAllocatesWhatTheInternalPieceNeeds)
{
    std::size_t piece = 0, huge = 0;
    auto a = prepared(2048, piece);
    auto b = prepared(hugeMaximum, huge);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::printf("preparing for 2048 samples: %zu bytes; for %d: %zu bytes\n", piece, hugeMaximum, huge);
    EXPECT_LE(huge, piece + (std::size_t(8) << 20));
    EXPECT_EQ(b->getChainLatency(), a->getChainLatency());
}

TEST_F(BlockSizeMemoryTest, LongHostBlocksUnderAHugeMaximumSoundLikeSmallBlocks)
{
    const Signal in = {AppTest::noise(30000, 0.4f, 21), AppTest::noise(30000, 0.4f, 22)};
    std::size_t bytes = 0;
    auto small = prepared(64, bytes);
    auto huge = prepared(hugeMaximum, bytes);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(huge, nullptr);
    AppTest::switchEverythingOn(*small);
    AppTest::switchEverythingOn(*huge);
    const Signal a = AppTest::run(*small, in, {64});
    const Signal b = AppTest::run(*huge, in, {4096});
    float peak = 0.0f, worst = 0.0f;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
        {
            peak = std::max(peak, std::fabs(a[c][i]));
            worst = std::max(worst, std::fabs(a[c][i] - b[c][i]));
        }
    EXPECT_GT(peak, 0.01f);
    std::printf("largest difference %g of peak %g\n", worst, peak);
    EXPECT_LE(worst, 1e-6f);
}
}
