/*
 * Grows, shrinks and empties a block and checks that surviving elements keep their values, new
 * ones read as zero, and the storage lies on a 16-byte boundary for float and double.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "circuit/AlignedMemoryBlock.h"

using PyrixLib::AlignedMemoryBlock;

TEST(AlignedMemoryBlock, ResizeAlignsKeepsAndZeroFills)
{
    AlignedMemoryBlock<float> block;
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.count, 0);

    block.resize(3);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % 16, 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(block[i], 0.0f);
        // The marks 1, 2 and 3 let the next resize tell kept elements from zeroed ones.
        block[i] = static_cast<float>(i + 1);
    }

    block.resize(7);
    EXPECT_EQ(block.count, 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % 16, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(block[i], static_cast<float>(i + 1));
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(block[i], 0.0f);

    block.resize(2);
    EXPECT_EQ(block.count, 2);
    EXPECT_EQ(block[1], 2.0f);

    // Asking for the current count must not move the storage, so a pointer taken earlier stays
    // usable.
    float* before = block.data;
    block.resize(2);
    EXPECT_EQ(block.data, before);

    block.resize(0);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.count, 0);
}

TEST(AlignedMemoryBlock, DoubleElementsAreAlignedToo)
{
    AlignedMemoryBlock<double> block(5);
    EXPECT_EQ(block.count, 5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % 16, 0u);
    EXPECT_EQ(block[4], 0.0);
}
