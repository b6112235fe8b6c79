/*
 * Checks AES-128 from the key schedule up to padded buffers. Published FIPS-197 vectors fix the
 * schedule and the single-block functions, and the padded functions are then checked against those
 * same blocks, by round trips and at their size limits. The last test repeats the padded cases
 * through HeapBlock's own methods. Hex strings are the common form for inputs and expected values,
 * so a failed comparison prints readable bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Aes128.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Takes two digits at a time, so "a0fa" gives the bytes 0xa0 and 0xfa. The bound i + 1 < size()
// drops an unpaired last digit and avoids the unsigned wraparound that size() - 1 would have on an
// empty string. std::stoi throws if a pair does not start with a hex digit.
Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes the high nibble first and in lower case; expected strings must be lower case too, since
// they are compared as text.
std::string toHex(const std::uint8_t* bytes, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
    {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// One key, one plaintext block and its ciphertext, each 16 bytes written as 32 hex digits.
struct KnownAnswer
{
    const char* key;
    const char* plaintext;
    const char* ciphertext;
};

// FIPS-197 appendix B (the worked example) and appendix C.1 (AES-128).
const KnownAnswer fipsVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
};
}

TEST(Aes128, KeyExpansionMatchesFipsAppendixA)
{
    const Bytes key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::uint8_t schedule[Pyrix::aes128ScheduleSize];
    Pyrix::aes128ExpandKey(key.data(), schedule);
    // The schedule begins with the key itself. Words are 4 bytes, so word n starts at byte 4n: w4
    // at 16, w10 at 40 and w40 at 160. The last round key therefore ends at byte 176.
    EXPECT_EQ(toHex(schedule, 16), "2b7e151628aed2a6abf7158809cf4f3c");
    EXPECT_EQ(toHex(schedule + 16, 4), "a0fafe17");                           // w4
    EXPECT_EQ(toHex(schedule + 40, 4), "5935807a");                           // w10
    EXPECT_EQ(toHex(schedule + 160, 16), "d014f9a8c9ee2589e13f0cc8b6630ca6"); // w40..w43
}

TEST(Aes128, BlockEncryptionAndDecryptionMatchFipsVectors)
{
    for (const auto& v : fipsVectors)
    {
        SCOPED_TRACE(v.key);
        const Bytes key = fromHex(v.key), plain = fromHex(v.plaintext);
        std::uint8_t schedule[Pyrix::aes128ScheduleSize], cipher[16], back[16];
        Pyrix::aes128ExpandKey(key.data(), schedule);
        Pyrix::aes128EncryptBlock(schedule, plain.data(), cipher);
        EXPECT_EQ(toHex(cipher, 16), v.ciphertext);
        // Decryption takes the same expanded schedule as encryption; no separate one is prepared.
        Pyrix::aes128DecryptBlock(schedule, cipher, back);
        EXPECT_EQ(toHex(back, 16), v.plaintext);
    }
}

TEST(Aes128, PaddedSizeAlwaysAddsOneToSixteenBytes)
{
    // The padded size is the next multiple of 16 strictly above the size: 15 gains one byte, while
    // 16 gains a whole block and becomes 32. Even an empty input takes 16 bytes.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 16},  {1, 16},  {15, 16}, {16, 32},
                                                           {17, 32}, {31, 32}, {32, 48}};
    for (auto [size, padded] : cases)
        EXPECT_EQ(Pyrix::aes128PaddedSize(size), padded) << size;
}

TEST(Aes128, PaddedEncryptionIsEcbOfFipsBlocksWithPkcs7Tail)
{
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    plain.insert(plain.end(), plain.begin(), plain.end()); // two equal blocks
    Bytes out(static_cast<std::size_t>(Pyrix::aes128PaddedSize(32)));
    // Fatal on failure, because the checks below read up to byte 47 of this buffer.
    ASSERT_EQ(out.size(), 48u);
    Pyrix::aes128EncryptPadded(plain.data(), 32, key.data(), 16, out.data());
    // Equal plaintext blocks give equal ciphertext blocks: each is encrypted by itself, with no
    // chaining or position mixed in.
    EXPECT_EQ(toHex(out.data(), 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    EXPECT_EQ(toHex(out.data() + 16, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");

    // The third block is a whole block of padding bytes of value 16.
    std::uint8_t schedule[Pyrix::aes128ScheduleSize], last[16];
    Pyrix::aes128ExpandKey(key.data(), schedule);
    // Decrypting the third block with the single-block function keeps its padding visible; the
    // padded function would strip it.
    Pyrix::aes128DecryptBlock(schedule, out.data() + 32, last);
    EXPECT_EQ(toHex(last, 16), "10101010101010101010101010101010");
}

TEST(Aes128, RoundTripForEveryLengthUpTo64)
{
    const Bytes key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    // 0 to 64 covers every remainder modulo 16 and the exact multiples, where a whole block of
    // padding is added.
    for (int n = 0; n <= 64; ++n)
    {
        Bytes plain(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            plain[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 5);
        Bytes cipher(static_cast<std::size_t>(Pyrix::aes128PaddedSize(n)));
        Pyrix::aes128EncryptPadded(plain.data(), n, key.data(), 16, cipher.data());
        // Sized for the whole ciphertext, padding included, and cut to the returned length
        // afterwards.
        Bytes back(cipher.size(), 0xEE);
        const std::int64_t length = Pyrix::aes128DecryptPadded(cipher.data(), static_cast<std::int64_t>(cipher.size()),
                                                               key.data(), 16, back.data());
        // Must be fatal: a wrong length would go on into resize(), where a negative one turns into
        // a huge size.
        ASSERT_EQ(length, n);
        back.resize(static_cast<std::size_t>(length));
        EXPECT_EQ(back, plain) << n;
    }
}

TEST(Aes128, ShortKeysAreZeroFilledAndLongKeysCut)
{
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    const Bytes key10 = fromHex("00112233445566778899");
    const Bytes key16 = fromHex("00112233445566778899000000000000");
    Bytes key32 = fromHex("000102030405060708090a0b0c0d0e0f");
    // Copied before the loop extends key32, so it keeps just the first 16 bytes.
    const Bytes key32Head = key32;
    for (int i = 0; i < 16; ++i)
        key32.push_back(static_cast<std::uint8_t>(0xA0 + i));

    // 16 bytes of plaintext need 32 bytes of output, the second block being padding. The key's
    // real length is passed on, which leaves the filling or cutting to the function under test.
    auto encrypt = [&](const Bytes& key) {
        Bytes out(32);
        Pyrix::aes128EncryptPadded(plain.data(), 16, key.data(), static_cast<std::int64_t>(key.size()), out.data());
        return out;
    };
    EXPECT_EQ(encrypt(key10), encrypt(key16));
    EXPECT_EQ(encrypt(key32), encrypt(key32Head));
    // Guards the two equalities above, which would also hold if the key had no effect.
    EXPECT_NE(encrypt(key10), encrypt(key32Head));
}

TEST(Aes128, DecryptionOfInvalidSizesWritesNothing)
{
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    Bytes data(20, 0x11);
    // The fill value 0x77 reveals any write. 20 bytes is not a whole number of blocks, and 0 bytes
    // holds no block at all; both calls return 0 and must leave the buffer as it was.
    Bytes out(20, 0x77);
    EXPECT_EQ(Pyrix::aes128DecryptPadded(data.data(), 20, key.data(), 16, out.data()), 0);
    EXPECT_EQ(Pyrix::aes128DecryptPadded(data.data(), 0, key.data(), 16, out.data()), 0);
    EXPECT_EQ(out, Bytes(20, 0x77));
}

TEST(Aes128, PaddingValueNotSmallerThanSizeGivesEmptyResult)
{
    // A ciphertext block whose plaintext ends in 0x10 or more with size 16
    // decodes to nothing: the padding would take the whole block.
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f");
    std::uint8_t schedule[Pyrix::aes128ScheduleSize];
    Pyrix::aes128ExpandKey(key.data(), schedule);
    std::uint8_t plain[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xF0};
    std::uint8_t cipher[16], out[16];
    // Encrypts the raw block because the padded function would append valid padding of its own.
    // The last byte, 0xF0, then reads as a padding count of 240 in a 16-byte block.
    Pyrix::aes128EncryptBlock(schedule, plain, cipher);
    EXPECT_EQ(Pyrix::aes128DecryptPadded(cipher, 16, key.data(), 16, out), 0);
}

#include "core/HeapBlock.h"

namespace
{
// Copies the bytes into a block of exactly their number, since the block's size serves as the data
// length in the calls below.
Pyrix::HeapBlock<Pyrix::uint8> blockOf(const Bytes& bytes)
{
    Pyrix::HeapBlock<Pyrix::uint8> block(static_cast<int64_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        block[static_cast<int64_t>(i)] = bytes[i];
    return block;
}

Bytes bytesOf(const Pyrix::HeapBlock<Pyrix::uint8>& block)
{
    return Bytes(block.getData(), block.getData() + block.getSize());
}
}

TEST(Aes128, HeapBlockOperationsPadEncryptAndDecrypt)
{
    const auto key = blockOf(fromHex("000102030405060708090a0b0c0d0e0f"));
    const std::pair<int, int> sizes[] = {{0, 16}, {15, 16}, {16, 32}, {17, 32}};
    for (auto [plainSize, cipherSize] : sizes)
    {
        Bytes plain(static_cast<std::size_t>(plainSize));
        for (int i = 0; i < plainSize; ++i)
            plain[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(200 - i);
        const auto plainBlock = blockOf(plain);
        // Both start without a size; the calls size them, the ciphertext to whole blocks and the
        // decrypted result to the original length without padding.
        Pyrix::HeapBlock<Pyrix::uint8> cipher, back;
        plainBlock.encryptAes128(cipher, key);
        EXPECT_EQ(cipher.getSize(), cipherSize) << plainSize;
        cipher.decryptAes128(back, key);
        // Compares lengths as well as contents, so leftover padding would fail here. For size 0
        // the result must be empty again.
        EXPECT_EQ(bytesOf(back), plain) << plainSize;
    }

    // The first block of a 16-byte plaintext is the FIPS-197 ciphertext.
    const auto fips = blockOf(fromHex("00112233445566778899aabbccddeeff"));
    Pyrix::HeapBlock<Pyrix::uint8> cipher;
    fips.encryptAes128(cipher, key);
    EXPECT_EQ(toHex(cipher.getData(), 16), "69c4e0d86a7b0430d8cdb78070b4c55a");

    // Not a whole number of blocks, or nothing: an empty result.
    Pyrix::HeapBlock<Pyrix::uint8> out;
    blockOf(Bytes(20, 1)).decryptAes128(out, key);
    EXPECT_EQ(out.getSize(), 0);
    Pyrix::HeapBlock<Pyrix::uint8>().decryptAes128(out, key);
    EXPECT_EQ(out.getSize(), 0);
}
