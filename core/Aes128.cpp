/*
 * Encrypts and decrypts with AES-128, either one 16-byte block at a time or a whole buffer in ECB
 * mode with PKCS#7 padding. The buffer functions fit the key to 16 bytes, expand it into a
 * round-key schedule, run each block through that schedule and then zero their local key and
 * schedule. Code that calls the block functions directly has to expand the key first; one schedule
 * serves both directions. The lookup tables are constants and the working state is local, so calls
 * on separate buffers share nothing that changes.
 */
#include "core/Aes128.h"

#include <array>
#include <cstring>

namespace Pyrix
{
namespace
{
using Byte = std::uint8_t;
using Table = std::array<Byte, 256>;

// FIPS-197 figure 7: the S-box.
constexpr Table sBox = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// FIPS-197 figure 14: the inverse S-box.
constexpr Table inverseSBox = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb, 0x7c, 0xe3, 0x39,
    0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb, 0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2,
    0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e, 0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76,
    0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25, 0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc,
    0x5d, 0x65, 0xb6, 0x92, 0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d,
    0x84, 0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06, 0xd0, 0x2c,
    0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b, 0x3a, 0x91, 0x11, 0x41, 0x4f,
    0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73, 0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85,
    0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e, 0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62,
    0x0e, 0xaa, 0x18, 0xbe, 0x1b, 0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd,
    0x5a, 0xf4, 0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f, 0x60,
    0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef, 0xa0, 0xe0, 0x3b, 0x4d,
    0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61, 0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6,
    0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

// Round constants Rcon[1..10] (first byte of each word; the others are 0).
constexpr std::array<Byte, 10> roundConstants = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1, used only to
// fill the product tables at compile time.
constexpr Byte timesX(Byte b)
{
    // The shift works on an int, so bit 8 survives until the cast drops it. When the top bit was
    // set, 0x1b stands in for the lost x^8: 0xae becomes 0x15c, then 0x147, and is stored as 0x47.
    return static_cast<Byte>((b << 1) ^ ((b & 0x80) != 0 ? 0x1b : 0x00));
}

// Shift-and-add multiplication: a doubles on each pass while b gives up its lowest bit, and the
// doublings whose bit is set are combined with XOR, which is addition in this field. The loop ends
// once b has no bits left, so a factor of 14 takes four passes.
constexpr Byte gfMultiply(Byte a, Byte b)
{
    Byte product = 0;
    while (b != 0)
    {
        if ((b & 1) != 0)
            product = static_cast<Byte>(product ^ a);
        a = timesX(a);
        b = static_cast<Byte>(b >> 1);
    }
    return product;
}

constexpr Table productTable(Byte factor)
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = gfMultiply(static_cast<Byte>(i), factor);
    return t;
}

constexpr Table times2 = productTable(2);
constexpr Table times3 = productTable(3);
constexpr Table times9 = productTable(9);
constexpr Table times11 = productTable(11);
constexpr Table times13 = productTable(13);
constexpr Table times14 = productTable(14);

// 0x57 has its top bit clear, so doubling gives 0xae without reduction, and tripling adds the
// original byte: 0xae ^ 0x57 = 0xf9. A slip in the table construction that alters these entries
// stops the build.
static_assert(times2[0x57] == 0xae && times3[0x57] == 0xf9, "GF(2^8) product tables");

// The state is kept column-major as in FIPS-197: byte r + 4c is row r of column c.
using State = Byte[16];

// XOR undoes itself, so encryption and decryption share this step. A State parameter is really a
// pointer, so this and the other step functions change the caller's block in place.
void addRoundKey(State s, const Byte* roundKey)
{
    for (int i = 0; i < 16; ++i)
        s[i] = static_cast<Byte>(s[i] ^ roundKey[i]);
}

void subBytes(State s)
{
    for (int i = 0; i < 16; ++i)
        s[i] = sBox[s[i]];
}

void inverseSubBytes(State s)
{
    for (int i = 0; i < 16; ++i)
        s[i] = inverseSBox[s[i]];
}

// Row r is rotated left by r columns.
void shiftRows(State s)
{
    // The result is gathered in a copy because writing into s directly would overwrite bytes that
    // later columns still need. The & 3 wraps the column: for r = 1 and c = 3, byte 13 comes from
    // byte 1.
    Byte t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[r + 4 * c] = s[r + 4 * ((c + r) & 3)];
    std::memcpy(s, t, 16);
}

// Uses the same index formula as shiftRows but on the destination side, so each byte returns to
// where it came from: byte 13 goes back to byte 1.
void inverseShiftRows(State s)
{
    Byte t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[r + 4 * ((c + r) & 3)] = s[r + 4 * c];
    std::memcpy(s, t, 16);
}

void mixColumns(State s)
{
    for (int c = 0; c < 4; ++c)
    {
        Byte* col = s + 4 * c;
        // All four inputs are read before any is overwritten, since each output byte depends on
        // the whole column.
        const Byte a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<Byte>(times2[a0] ^ times3[a1] ^ a2 ^ a3);
        col[1] = static_cast<Byte>(a0 ^ times2[a1] ^ times3[a2] ^ a3);
        col[2] = static_cast<Byte>(a0 ^ a1 ^ times2[a2] ^ times3[a3]);
        col[3] = static_cast<Byte>(times3[a0] ^ a1 ^ a2 ^ times2[a3]);
    }
}

// Multiplies each column by the inverse of the mixColumns matrix. The factors 14, 11, 13 and 9
// move one place to the right with each output row, as 2, 3, 1 and 1 do there. They XOR to 1, so a
// column of four equal bytes comes out unchanged in both directions.
void inverseMixColumns(State s)
{
    for (int c = 0; c < 4; ++c)
    {
        Byte* col = s + 4 * c;
        const Byte a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<Byte>(times14[a0] ^ times11[a1] ^ times13[a2] ^ times9[a3]);
        col[1] = static_cast<Byte>(times9[a0] ^ times14[a1] ^ times11[a2] ^ times13[a3]);
        col[2] = static_cast<Byte>(times13[a0] ^ times9[a1] ^ times14[a2] ^ times11[a3]);
        col[3] = static_cast<Byte>(times11[a0] ^ times13[a1] ^ times9[a2] ^ times14[a3]);
    }
}
}

void aes128ExpandKey(const std::uint8_t* key, std::uint8_t* schedule)
{
    std::memcpy(schedule, key, 16);
    // Words 0 to 3 are the key itself. The 40 that follow complete the 11 round keys of four
    // words, and each needs the word before it and the word four back, so they must be built in
    // ascending order.
    for (int word = 4; word < 44; ++word)
    {
        Byte temp[4];
        std::memcpy(temp, schedule + 4 * (word - 1), 4);
        // Runs for words 4, 8, up to 40, so word / 4 - 1 covers exactly the ten round constants, 0
        // to 9.
        if (word % 4 == 0)
        {
            // RotWord, SubWord, then Rcon.
            const Byte first = temp[0];
            temp[0] = static_cast<Byte>(sBox[temp[1]] ^ roundConstants[static_cast<std::size_t>(word / 4 - 1)]);
            temp[1] = sBox[temp[2]];
            temp[2] = sBox[temp[3]];
            // temp[0] has already been replaced by now, so the rotated-in byte comes from the
            // saved copy.
            temp[3] = sBox[first];
        }
        for (int i = 0; i < 4; ++i)
            schedule[4 * word + i] = static_cast<Byte>(schedule[4 * (word - 4) + i] ^ temp[i]);
    }
}

void aes128EncryptBlock(const std::uint8_t* schedule, const std::uint8_t* source, std::uint8_t* destination)
{
    // Working on a local copy means destination is written only after source has been read in
    // full.
    State s;
    std::memcpy(s, source, 16);
    addRoundKey(s, schedule);
    for (int round = 1; round < 10; ++round)
    {
        subBytes(s);
        shiftRows(s);
        mixColumns(s);
        addRoundKey(s, schedule + 16 * round);
    }
    // The tenth round has no mixColumns; its round key begins at byte 160, which is 16 * 10.
    subBytes(s);
    shiftRows(s);
    addRoundKey(s, schedule + 160);
    std::memcpy(destination, s, 16);
}

// Undoes the encryption steps in reverse, starting from the last round key. Each round key is
// added before inverseMixColumns, which is why the encryption schedule works here as it is;
// swapping those two steps would require transformed round keys.
void aes128DecryptBlock(const std::uint8_t* schedule, const std::uint8_t* source, std::uint8_t* destination)
{
    State s;
    std::memcpy(s, source, 16);
    addRoundKey(s, schedule + 160);
    for (int round = 9; round > 0; --round)
    {
        inverseShiftRows(s);
        inverseSubBytes(s);
        addRoundKey(s, schedule + 16 * round);
        inverseMixColumns(s);
    }
    inverseShiftRows(s);
    inverseSubBytes(s);
    addRoundKey(s, schedule);
    std::memcpy(destination, s, 16);
}

void aes128KeyFromBytes(const std::uint8_t* key, std::int64_t keySize, std::uint8_t* key16)
{
    // Clearing first settles the tail of a short key: with 5 key bytes, bytes 5 to 15 stay zero.
    // The test below also keeps a negative size from reaching memcpy as a huge unsigned count.
    std::memset(key16, 0, 16);
    if (key != nullptr && keySize > 0)
        std::memcpy(key16, key, static_cast<std::size_t>(keySize < 16 ? keySize : 16));
}

std::int64_t aes128PaddedSize(std::int64_t size)
{
    // A size that is already a multiple of 16 gains a full block, so there is always padding to
    // remove: 0 gives 16, 15 gives 16 and 16 gives 32.
    return size - size % 16 + 16;
}

void aes128EncryptPadded(const std::uint8_t* data, std::int64_t size, const std::uint8_t* key, std::int64_t keySize,
                         std::uint8_t* destination)
{
    Byte key16[16];
    Byte schedule[aes128ScheduleSize];
    aes128KeyFromBytes(key, keySize, key16);
    aes128ExpandKey(key16, schedule);

    const std::int64_t whole = size - size % 16;
    for (std::int64_t offset = 0; offset < whole; offset += 16)
        aes128EncryptBlock(schedule, data + offset, destination + offset);

    // The last block: the remaining bytes followed by the padding.
    Byte last[16];
    const int remaining = static_cast<int>(size - whole);
    // The pad value is also the number of pad bytes, from 1 to 16. For 20 bytes of data, whole is
    // 16, remaining is 4 and twelve bytes of value 12 follow; for 16 bytes, the last block is
    // padding alone.
    const Byte pad = static_cast<Byte>(16 - remaining);
    if (remaining > 0)
        std::memcpy(last, data + whole, static_cast<std::size_t>(remaining));
    std::memset(last + remaining, pad, static_cast<std::size_t>(pad));
    aes128EncryptBlock(schedule, last, destination + whole);

    // Nothing of the key or the plaintext stays on the stack.
    volatile Byte* wipe[] = {key16, schedule, last};
    const std::size_t sizes[] = {sizeof key16, sizeof schedule, sizeof last};
    for (int i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < sizes[i]; ++j)
            wipe[i][j] = 0;
}

std::int64_t aes128DecryptPadded(const std::uint8_t* data, std::int64_t size, const std::uint8_t* key,
                                 std::int64_t keySize, std::uint8_t* destination)
{
    if (size <= 0 || size % 16 != 0)
        return 0;

    Byte key16[16];
    Byte schedule[aes128ScheduleSize];
    aes128KeyFromBytes(key, keySize, key16);
    aes128ExpandKey(key16, schedule);
    for (std::int64_t offset = 0; offset < size; offset += 16)
        aes128DecryptBlock(schedule, data + offset, destination + offset);

    volatile Byte* wipe[] = {key16, schedule};
    const std::size_t sizes[] = {sizeof key16, sizeof schedule};
    for (int i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < sizes[i]; ++j)
            wipe[i][j] = 0;

    // The final plaintext byte holds the pad count, so it can be read only after the last block is
    // decrypted. With 32 bytes ending in 12 the answer is 20; a lone block ending in 16 gives 0,
    // the length of an empty plaintext. The padding bytes themselves remain in destination beyond
    // the returned length.
    const std::int64_t pad = destination[size - 1];
    return pad < size ? size - pad : 0;
}
}
