#pragma once

#include <cstddef>
#include <cstdint>

namespace Pyrix
{
// AES-128 block cipher (FIPS-197, ten rounds), written out here so the core
// library needs no crypto dependency. The byte-block operations with PKCS#7
// padding in ECB mode (HeapBlock<uint8>::encryptAes128 / decryptAes128) are
// built on the buffer functions at the end of this header.

constexpr int aes128KeySize = 16;
constexpr int aes128BlockSize = 16;
constexpr int aes128ScheduleSize = 176; // 11 round keys of 16 bytes

// Expands a 16-byte key into the 176-byte round-key schedule.
void aes128ExpandKey(const std::uint8_t* key, std::uint8_t* schedule);

// Encrypts one 16-byte block with an expanded schedule into a separate
// 16-byte destination.
void aes128EncryptBlock(const std::uint8_t* schedule, const std::uint8_t* source, std::uint8_t* destination);

// Decrypts one 16-byte block with an expanded schedule into a separate
// 16-byte destination.
void aes128DecryptBlock(const std::uint8_t* schedule, const std::uint8_t* source, std::uint8_t* destination);

// Key bytes as the buffer functions use them: the first 16 bytes of the key,
// a shorter key filled up with zero bytes, further bytes ignored.
void aes128KeyFromBytes(const std::uint8_t* key, std::int64_t keySize, std::uint8_t* key16);

// Size of the PKCS#7-padded ciphertext of a plaintext of `size` bytes: the
// next multiple of 16 above size (always 1 to 16 bytes of padding).
std::int64_t aes128PaddedSize(std::int64_t size);

// Pads `size` bytes with PKCS#7 and encrypts them block by block (ECB) into
// `destination`, which holds aes128PaddedSize(size) bytes.
void aes128EncryptPadded(const std::uint8_t* data, std::int64_t size, const std::uint8_t* key, std::int64_t keySize,
                         std::uint8_t* destination);

// Decrypts `size` bytes block by block (ECB) into `destination` (room for
// `size` bytes) and answers the plaintext length once the padding is taken
// off: size minus the value of the last byte, or 0 when that value is not
// smaller than the size. A size that is not a positive multiple of 16 is not
// valid ciphertext: nothing is written and the answer is 0.
std::int64_t aes128DecryptPadded(const std::uint8_t* data, std::int64_t size, const std::uint8_t* key,
                                 std::int64_t keySize, std::uint8_t* destination);
}
