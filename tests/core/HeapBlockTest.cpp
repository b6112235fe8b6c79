#include <gtest/gtest.h>

#include <cstring>

#include "core/HeapBlock.h"

using Pyrix::HeapBlock;
using Pyrix::uint8;

namespace
{
bool allZero(const HeapBlock<uint8>& block, int64_t from = 0)
{
    for (int64_t i = from; i < block.size; ++i)
        if (block.data[i] != 0)
            return false;
    return true;
}

HeapBlock<uint8> bytes(int64_t n, uint8 seed)
{
    HeapBlock<uint8> block(n);
    for (int64_t i = 0; i < n; ++i)
        block.data[i] = static_cast<uint8>(seed + i * 7);
    return block;
}

TEST(HeapBlock, ConstructionAllocatesZeroFilledStorageOrNothing)
{
    const HeapBlock<uint8> block(100);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(block.size, 100);
    EXPECT_TRUE(allZero(block));

    for (int64_t n : {0, -1})
    {
        const HeapBlock<double> none(n);
        EXPECT_EQ(none.data, nullptr);
        EXPECT_EQ(none.size, 0);
    }
}

TEST(HeapBlock, SetSizeKeepsTheCommonBytesZeroFillsGrowthAndFreesAtZero)
{
    HeapBlock<uint8> block = bytes(10, 1);
    ASSERT_TRUE(block.setSize(4));
    EXPECT_EQ(block.size, 4);
    ASSERT_TRUE(block.setSize(50));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block.data[i], static_cast<uint8>(1 + i * 7));
    EXPECT_TRUE(allZero(block, 4));
    ASSERT_TRUE(block.setSize(0));
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.size, 0);
}

TEST(HeapBlock, MovingHandsTheStorageOver)
{
    HeapBlock<uint8> source = bytes(8, 3);
    uint8* storage = source.data;
    HeapBlock<uint8> target(std::move(source));
    EXPECT_EQ(target.data, storage);
    EXPECT_EQ(target.size, 8);
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.size, 0);
}

TEST(HeapBlock, EncryptedSizeIsThePaddedSize)
{
    const HeapBlock<uint8> key = bytes(16, 9);
    struct Case
    {
        int64_t plain;
        int64_t cipher;
    };
    for (const Case c : {Case{0, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}})
    {
        const HeapBlock<uint8> plain = bytes(c.plain, 5);
        HeapBlock<uint8> cipher;
        plain.encryptAes128(cipher, key);
        EXPECT_EQ(cipher.size, c.cipher) << c.plain << " bytes";
    }
}

TEST(HeapBlock, DecryptingWhatWasEncryptedGivesTheSameBytes)
{
    const HeapBlock<uint8> key = bytes(10, 200);
    for (int64_t n = 0; n <= 64; ++n)
    {
        const HeapBlock<uint8> plain = bytes(n, static_cast<uint8>(n));
        HeapBlock<uint8> cipher;
        HeapBlock<uint8> back = bytes(3, 1); // old contents are replaced
        plain.encryptAes128(cipher, key);
        cipher.decryptAes128(back, key);
        ASSERT_EQ(back.size, n);
        EXPECT_TRUE(n == 0 || std::memcmp(back.data, plain.data, static_cast<std::size_t>(n)) == 0) << n;
    }
}

TEST(HeapBlock, EncryptionInPlaceMatchesEncryptionIntoAnotherBlock)
{
    const HeapBlock<uint8> key = bytes(16, 77);
    HeapBlock<uint8> block = bytes(21, 4);
    HeapBlock<uint8> separate;
    block.encryptAes128(separate, key);
    block.encryptAes128(block, key);
    ASSERT_EQ(block.size, separate.size);
    EXPECT_EQ(std::memcmp(block.data, separate.data, static_cast<std::size_t>(block.size)), 0);
    block.decryptAes128(block, key);
    const HeapBlock<uint8> expected = bytes(21, 4);
    ASSERT_EQ(block.size, 21);
    EXPECT_EQ(std::memcmp(block.data, expected.data, 21), 0);
}

TEST(HeapBlock, InvalidCiphertextDecryptsToNothing)
{
    const HeapBlock<uint8> key = bytes(16, 1);
    for (int64_t n : {0, 5, 17})
    {
        const HeapBlock<uint8> cipher = bytes(n, 3);
        HeapBlock<uint8> out = bytes(4, 1);
        cipher.decryptAes128(out, key);
        EXPECT_EQ(out.size, 0) << n;
        EXPECT_EQ(out.data, nullptr);
    }
}
}
