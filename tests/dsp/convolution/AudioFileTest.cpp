/*
 * Builds WAV and AIFF/AIFC files byte by byte in memory and checks what AudioFile makes of them:
 * sample values, header fields, result codes, frame limits and locking. A spec struct describes a
 * file, encode turns integers or float bit patterns into sample bytes, and makeWav or makeAiff
 * wraps them in chunks whose sizes are computed from the inside out. Most loads then go through
 * loadBytes, and channel copies the result out for comparison; the path tests near the end write
 * real files and call load instead. Specs can also override sizes and counts, so that the same
 * builders produce the malformed inputs listed in badFiles.
 */
#include "dsp/convolution/AudioFile.h"

#include "support/FuzzCorpus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Pyrix::AudioFile;

// ------------------------------------------------------------ byte fixtures

struct Bytes
{
    std::vector<uint8_t> v;

    // Copies exactly four characters without the terminator, so the argument must hold at least
    // four. Returning the object itself, as the other writers do, lets a header be written as one
    // chain in file order.
    Bytes& tag(const char* t)
    {
        v.insert(v.end(), t, t + 4);
        return *this;
    }
    Bytes& u8(uint8_t x)
    {
        v.push_back(x);
        return *this;
    }
    // Bits above the low 16 are masked off, so a wider value is cut rather than rejected: 0x12345
    // is written as 45 23.
    Bytes& le16(uint32_t x) { return u8(x & 0xff).u8((x >> 8) & 0xff); }
    // The low half goes first, so 44100 (0xAC44) becomes 44 AC 00 00; be32 writes the same number
    // as 00 00 AC 44.
    Bytes& le32(uint32_t x) { return le16(x & 0xffff).le16(x >> 16); }
    Bytes& be16(uint32_t x) { return u8((x >> 8) & 0xff).u8(x & 0xff); }
    Bytes& be32(uint32_t x) { return be16(x >> 16).be16(x & 0xffff); }
    Bytes& raw(const std::vector<uint8_t>& r)
    {
        v.insert(v.end(), r.begin(), r.end());
        return *this;
    }
    // bigEndian affects only the size field; the body has to be in the right byte order already.
    Bytes& chunk(const char* id, const std::vector<uint8_t>& body, bool bigEndian)
    {
        tag(id);
        bigEndian ? be32(static_cast<uint32_t>(body.size())) : le32(static_cast<uint32_t>(body.size()));
        raw(body);
        // The pad byte keeps the next chunk on an even offset but is not counted in the size
        // field: a 3-byte body announces 3 and occupies 4.
        if (body.size() % 2 != 0)
            u8(0);
        return *this;
    }
};

/** Sample frames as signed integers (or float bit patterns), interleaved. */
std::vector<uint8_t> encode(const std::vector<int64_t>& values, int bytesPerSample, bool bigEndian)
{
    std::vector<uint8_t> out;
    for (int64_t x : values)
    {
        // Conversion to unsigned is modulo 2^64, which leaves the two's complement pattern for the
        // shifts below. With two bytes, -2 comes out as FE FF in little-endian order.
        const auto u = static_cast<uint64_t>(x);
        for (int i = 0; i < bytesPerSample; ++i)
        {
            // For three bytes the shifts run 16, 8, 0 in big-endian order and 0, 8, 16 in
            // little-endian order. Bytes above bytesPerSample are dropped, so values must fit the
            // chosen width.
            const int shift = bigEndian ? 8 * (bytesPerSample - 1 - i) : 8 * i;
            out.push_back(static_cast<uint8_t>((u >> shift) & 0xff));
        }
    }
    return out;
}

// Copies the bit pattern instead of converting the value, so that encode can store floats through
// its integer path: 1.0f gives 0x3F800000. The result is widened from an unsigned type, so
// negative floats do not sign-extend.
int64_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The defaults describe a valid mono 16-bit PCM file at 44100 Hz, so a test sets only the fields
// it is about.
struct WavSpec
{
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    bool extensible = false;
    // Written only when extensible is set. The main format tag is then 0xFFFE and the value in
    // format is ignored.
    uint16_t subFormat = 1;
    uint32_t channelMask = 0;
    // A negative value means the block size is derived from bits and channels; zero or more is
    // written as given.
    int blockAlignOverride = -1;
    bool junkFirst = false;
    // A negative value means the real payload size; zero or more is announced in the data chunk
    // whatever the payload holds.
    int64_t dataSizeOverride = -1;
};

std::vector<uint8_t> makeWav(const WavSpec& s, const std::vector<uint8_t>& payload)
{
    // Rounds up to whole bytes: 24 bits take 3, 40 bits take 5 and 0 bits take 0.
    const uint16_t bytes = static_cast<uint16_t>((s.bits + 7) / 8);
    const uint16_t blockAlign = s.blockAlignOverride >= 0 ? static_cast<uint16_t>(s.blockAlignOverride)
                                                          : static_cast<uint16_t>(bytes * s.channels);
    Bytes fmt;
    // The byte rate is computed in 32-bit unsigned arithmetic and wraps for extreme rates:
    // 4000000000 times a block size of 2 is stored as 3705032704.
    fmt.le16(s.extensible ? 0xFFFE : s.format)
        .le16(s.channels)
        .le32(s.rate)
        .le32(s.rate * blockAlign)
        .le16(blockAlign)
        .le16(s.bits);
    if (s.extensible)
    {
        // 22 is the number of extension bytes that follow it: 2 for the valid bits, 4 for the
        // channel mask, 2 for the sub-format and 14 for the rest of the GUID.
        fmt.le16(22).le16(s.bits).le32(s.channelMask).le16(s.subFormat);
        // the rest of the sub-format GUID
        const uint8_t guidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.raw(std::vector<uint8_t>(std::begin(guidTail), std::end(guidTail)));
    }

    Bytes body;
    body.tag("WAVE");
    if (s.junkFirst)
        body.chunk("LIST", {1, 2, 3}, false); // odd size: padded
    body.chunk("fmt ", fmt.v, false);
    if (s.junkFirst)
        body.chunk("fact", {9, 9, 9, 9}, false);
    // The overridden branch bypasses chunk, because chunk would write the true size. It adds no
    // pad byte either, so the file ends with the payload.
    if (s.dataSizeOverride >= 0)
        body.tag("data").le32(static_cast<uint32_t>(s.dataSizeOverride)).raw(payload);
    else
        body.chunk("data", payload, false);

    Bytes file;
    // The outer size covers the WAVE tag and the chunks but not the RIFF tag or the size field
    // itself. It counts the bytes really present, even when the data chunk announces more.
    file.tag("RIFF").le32(static_cast<uint32_t>(body.v.size())).raw(body.v);
    return file.v;
}

/** The 80-bit extended encoding of a positive integer. */
std::vector<uint8_t> extended(uint64_t value)
{
    // Zero has no leading one bit, so it must return here as ten zero bytes; the search below
    // would otherwise shift by a negative amount.
    std::vector<uint8_t> out(10, 0);
    if (value == 0)
        return out;
    int top = 63;
    while (((value >> top) & 1) == 0)
        --top;
    // The exponent is biased by 16383 and the mantissa keeps its leading one explicitly in bit 63.
    // For 44100 the top bit is 15, so the exponent is 16398 (0x400E) and the bytes start 40 0E AC
    // 44, followed by zeros.
    const uint32_t exponent = 16383u + static_cast<uint32_t>(top);
    const uint64_t mantissa = value << (63 - top);
    out[0] = static_cast<uint8_t>(exponent >> 8);
    out[1] = static_cast<uint8_t>(exponent & 0xff);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
    return out;
}

// As with WavSpec, the defaults give a valid mono 16-bit file at 44100 Hz.
struct AiffSpec
{
    bool aifc = false;
    // Has to be four characters long, since it is written with tag. It is used only when aifc is
    // set.
    const char* compression = "NONE";
    uint16_t channels = 1;
    // A negative value derives the count from the payload. That derivation divides by bytes times
    // channels, so a spec with zero bits or zero channels must set an override.
    int64_t framesOverride = -1;
    uint16_t bits = 16;
    // Holds the ten encoded bytes rather than a number, which lets tests edit the sign and
    // exponent directly.
    std::vector<uint8_t> rate = extended(44100);
    uint32_t dataOffset = 0;
    bool junkFirst = false;
};

std::vector<uint8_t> makeAiff(const AiffSpec& s, const std::vector<uint8_t>& payload)
{
    const uint32_t bytes = (s.bits + 7u) / 8u;
    // Eight payload bytes of mono 16-bit audio give 8 / (2 * 1) = 4 frames.
    const auto frames = s.framesOverride >= 0 ? static_cast<uint32_t>(s.framesOverride)
                                              : static_cast<uint32_t>(payload.size() / (bytes * s.channels));
    Bytes comm;
    comm.be16(s.channels).be32(frames).be16(s.bits).raw(s.rate);
    if (s.aifc)
        comm.tag(s.compression).u8(4).tag("none").u8(0); // pascal name, padded to even

    Bytes ssnd;
    // The SSND body opens with the data offset and a block size of 0. The offset is measured from
    // the end of these eight bytes.
    ssnd.be32(s.dataOffset).be32(0);
    // The filler is nonzero, so a reader that ignored the offset would return it as samples and
    // fail the value checks.
    for (uint32_t i = 0; i < s.dataOffset; ++i)
        ssnd.u8(0xEE);
    ssnd.raw(payload);

    Bytes body;
    body.tag(s.aifc ? "AIFC" : "AIFF");
    if (s.aifc)
        body.chunk("FVER", {0xA2, 0x80, 0x51, 0x40}, true);
    if (s.junkFirst)
        body.chunk("ANNO", {'h', 'i', '!'}, true);
    body.chunk("COMM", comm.v, true).chunk("SSND", ssnd.v, true);

    Bytes file;
    file.tag("FORM").be32(static_cast<uint32_t>(body.v.size())).raw(body.v);
    return file.v;
}

// The default arguments ask for the whole file: start at frame 0, no frame limit and samples
// included. The AudioFile result code is passed through unchanged.
int loadBytes(AudioFile& f, const std::vector<uint8_t>& bytes, int start = 0, int maxFrames = 0,
              bool headerOnly = false)
{
    return f.loadFromMemory(bytes.data(), static_cast<unsigned>(bytes.size()), start, maxFrames, headerOnly);
}

// Copies one channel out so that it can be compared as a vector. A null pointer becomes an empty
// vector, and passing false takes no sample lock that would hold up a later load.
std::vector<float> channel(AudioFile& f, int c)
{
    const float* p = f.getSamples(c, false);
    return p == nullptr ? std::vector<float>() : std::vector<float>(p, p + f.getNumSamples());
}

// ------------------------------------------------------------ sample values

struct Depth
{
    int bits;
    std::vector<int64_t> raw;    // as stored (signed; 8-bit WAV stores offset binary)
    std::vector<float> expected; // what the reader must give
};

// 2^31 is a power of two and therefore exact as a float, so dividing by it adds no rounding.
const float two31 = 2147483648.0f;

std::vector<Depth> wavDepths()
{
    // Each expected value is the stored one divided by 2^(bits - 1); 8-bit WAV first subtracts
    // 128, so 192 gives 64 / 128 = 0.5. A float holds 24 significant bits, which keeps the rows up
    // to 24 bits exact. The largest 32-bit value, 2147483647, rounds to 2^31 and so reads as
    // exactly 1.0.
    return {
        {8, {0, 64, 128, 192, 255}, {-1.0f, -0.5f, 0.0f, 0.5f, 127.0f / 128.0f}},
        {16, {-32768, -16384, -1, 0, 1, 32767}, {-1.0f, -0.5f, -1.0f / 32768, 0.0f, 1.0f / 32768, 32767.0f / 32768}},
        {24,
         {-8388608, -1, 0, 1, 4194304, 8388607},
         {-1.0f, -1.0f / 8388608, 0.0f, 1.0f / 8388608, 0.5f, 8388607.0f / 8388608}},
        {32,
         {std::numeric_limits<int32_t>::min(), -1, 0, 1, 1 << 30, std::numeric_limits<int32_t>::max()},
         {-1.0f, -1.0f / two31, 0.0f, 1.0f / two31, 0.5f, 1.0f}},
    };
}

std::vector<Depth> aiffDepths()
{
    // Only entry 0 is replaced below, so the 8-bit row has to stay first in wavDepths.
    auto depths = wavDepths();
    // AIFF 8-bit samples are signed
    depths[0] = {8, {-128, -64, -1, 0, 64, 127}, {-1.0f, -0.5f, -1.0f / 128, 0.0f, 0.5f, 127.0f / 128}};
    return depths;
}

// Includes values beyond full scale and a very small one: float samples must come back bit for
// bit, neither clipped nor rescaled.
const std::vector<float> kFloats = {0.0f, -1.5f, 0.25f, 1e-20f, -3.0e5f, 1.0f};

/** Two channels: channel 0 the values in order, channel 1 the same values reversed. */
std::vector<int64_t> stereo(const std::vector<int64_t>& values)
{
    // Opposite orders make swapped or wrongly interleaved channels visible: {1, 2, 3} becomes 1,
    // 3, 2, 2, 3, 1.
    std::vector<int64_t> out;
    for (size_t i = 0; i < values.size(); ++i)
    {
        out.push_back(values[i]);
        out.push_back(values[values.size() - 1 - i]);
    }
    return out;
}

std::vector<float> reversed(std::vector<float> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

TEST(AudioFile, WavIntegerDepthsGiveExactValues)
{
    for (const auto& d : wavDepths())
    {
        for (bool extensible : {false, true})
        {
            SCOPED_TRACE(testing::Message() << d.bits << " bits, extensible " << extensible);
            WavSpec spec;
            spec.bits = static_cast<uint16_t>(d.bits);
            spec.channels = 2;
            spec.extensible = extensible;
            // Set for both variants, but makeWav stores it only in the extensible header. The
            // plain file therefore has to report a mask of 0.
            spec.channelMask = 3;
            spec.rate = 48000;
            AudioFile f;
            ASSERT_EQ(loadBytes(f, makeWav(spec, encode(stereo(d.raw), (d.bits + 7) / 8, false))), 0);
            EXPECT_EQ(f.getNumChannels(), 2);
            EXPECT_EQ(f.getSampleRate(), 48000);
            EXPECT_EQ(f.getBitsPerSample(), d.bits);
            EXPECT_EQ(f.getChannelMask(), extensible ? 3u : 0u);
            EXPECT_EQ(f.getNumSamples(), static_cast<int>(d.raw.size()));
            // Compared without a tolerance, since the expected numbers are exactly what a correct
            // conversion to float yields.
            EXPECT_EQ(channel(f, 0), d.expected);
            EXPECT_EQ(channel(f, 1), reversed(d.expected));
        }
    }
}

TEST(AudioFile, WavFloatPlainAndExtensible)
{
    std::vector<int64_t> raw;
    for (float v : kFloats)
        raw.push_back(floatBits(v));

    for (bool extensible : {false, true})
    {
        WavSpec spec;
        // Both fields are set because only one decides in each variant: format in the plain
        // header, subFormat in the extensible one.
        spec.format = 3;
        spec.subFormat = 3;
        spec.bits = 32;
        spec.extensible = extensible;
        AudioFile f;
        ASSERT_EQ(loadBytes(f, makeWav(spec, encode(raw, 4, false))), 0) << extensible;
        EXPECT_EQ(channel(f, 0), kFloats);
    }
}

TEST(AudioFile, AiffAndAifcIntegerDepthsGiveExactValues)
{
    for (const auto& d : aiffDepths())
    {
        for (bool aifc : {false, true})
        {
            SCOPED_TRACE(testing::Message() << d.bits << " bits, aifc " << aifc);
            AiffSpec spec;
            spec.aifc = aifc;
            spec.bits = static_cast<uint16_t>(d.bits);
            spec.channels = 2;
            // The AIFC variant puts four filler bytes ahead of the first sample, so the data
            // offset is exercised at every depth.
            spec.dataOffset = aifc ? 4 : 0;
            // The added ANNO chunk has a 3-byte body, so the reader must skip an unknown chunk
            // together with its pad byte to find COMM.
            spec.junkFirst = true;
            AudioFile f;
            ASSERT_EQ(loadBytes(f, makeAiff(spec, encode(stereo(d.raw), (d.bits + 7) / 8, true))), 0);
            EXPECT_EQ(f.getNumChannels(), 2);
            EXPECT_EQ(f.getSampleRate(), 44100);
            EXPECT_EQ(f.getNumSamples(), static_cast<int>(d.raw.size()));
            EXPECT_EQ(channel(f, 0), d.expected);
            EXPECT_EQ(channel(f, 1), reversed(d.expected));
        }
    }
}

TEST(AudioFile, AifcFloat)
{
    std::vector<int64_t> raw;
    for (float v : kFloats)
        raw.push_back(floatBits(v));
    // Both spellings of the compression type have to be accepted as 32-bit float.
    for (const char* compression : {"fl32", "FL32"})
    {
        AiffSpec spec;
        spec.aifc = true;
        spec.compression = compression;
        spec.bits = 32;
        AudioFile f;
        ASSERT_EQ(loadBytes(f, makeAiff(spec, encode(raw, 4, true))), 0) << compression;
        EXPECT_EQ(channel(f, 0), kFloats);
    }
}

TEST(AudioFile, AiffExtendedSampleRates)
{
    for (uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u, 192000u})
    {
        AiffSpec spec;
        spec.rate = extended(rate);
        AudioFile f;
        ASSERT_EQ(loadBytes(f, makeAiff(spec, encode({1, 2}, 2, true))), 0);
        EXPECT_EQ(f.getSampleRate(), static_cast<int>(rate));
    }

    // a fractional rate is rounded to the nearest integer: 88201 with the
    // exponent lowered by one is 44100.5
    AiffSpec spec;
    spec.rate = extended(88201);
    // 88201 has its top bit at 16, so its exponent is 0x400F. Lowering the second byte makes it
    // 0x400E without a borrow, which halves the value, and the remaining half is expected to round
    // up to 44101.
    spec.rate[1] -= 1;
    AudioFile f;
    ASSERT_EQ(loadBytes(f, makeAiff(spec, encode({1, 2}, 2, true))), 0);
    EXPECT_EQ(f.getSampleRate(), 44101);
}

TEST(AudioFile, ChunkPaddingAndFrameLimits)
{
    std::vector<int64_t> values;
    // The ramp runs from -15000 to 14970 in steps of 30. It fits 16 bits and has no repeated
    // value, so a wrong starting frame shows up.
    for (int i = 0; i < 1000; ++i)
        values.push_back(i * 30 - 15000);
    WavSpec spec;
    spec.channels = 2;
    spec.junkFirst = true;
    const auto bytes = makeWav(spec, encode(stereo(values), 2, false));

    AudioFile f;
    ASSERT_EQ(loadBytes(f, bytes, 0, 20000), 0);
    EXPECT_EQ(f.getNumSamples(), 1000);
    EXPECT_EQ(f.getNumChannels(), 2);
    // Channels are stored one after the other in a single block, so channel 1 begins exactly
    // getNumSamples() floats after channel 0.
    EXPECT_EQ(f.getSamples(1, false), f.getSamples(0, false) + 1000);
    EXPECT_EQ(f.getSamples(1, false)[0], static_cast<float>(values.back()) / 32768.0f);

    // Start 10 with a limit of 5 selects frames 10 to 14; the first of them is 10 * 30 - 15000 =
    // -14700.
    ASSERT_EQ(loadBytes(f, bytes, 10, 5), 0);
    ASSERT_EQ(f.getNumSamples(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.getSamples(0, false)[i], static_cast<float>(values[10 + i]) / 32768.0f);

    // a start past the end: no frames, nothing loaded, still a success
    ASSERT_EQ(loadBytes(f, bytes, 1000, 0), 0);
    EXPECT_EQ(f.getNumSamples(), 0);
    EXPECT_EQ(f.getSamples(0, false), nullptr);

    // header only: the frame count without samples
    ASSERT_EQ(loadBytes(f, bytes, 0, 0, true), 0);
    EXPECT_EQ(f.getNumSamples(), 1000);
    EXPECT_EQ(f.getNumChannels(), 2);
    EXPECT_EQ(f.getSamples(0, false), nullptr);

    // the same limits on AIFF
    AiffSpec aiff;
    aiff.channels = 2;
    AudioFile a;
    // Starting at 998 leaves two of the 1000 frames, so the limit of 20000 has no effect.
    ASSERT_EQ(loadBytes(a, makeAiff(aiff, encode(stereo(values), 2, true)), 998, 20000), 0);
    ASSERT_EQ(a.getNumSamples(), 2);
    EXPECT_EQ(a.getSamples(0, false)[1], static_cast<float>(values[999]) / 32768.0f);
    // Valid channel indices are 0 and 1 here; the first one past them gives null.
    EXPECT_EQ(a.getSamples(2, false), nullptr);
}

// One malformed or unsupported input, with a label for the failure message and the result code it
// must produce.
struct BadFile
{
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
};

std::vector<BadFile> badFiles()
{
    const auto pcm = encode({1, 2, 3, 4}, 2, false);
    const auto pcmBe = encode({1, 2, 3, 4}, 2, true);
    std::vector<BadFile> cases;

    const std::string text = "This is a text file, not audio.\n";
    cases.push_back({"text", std::vector<uint8_t>(text.begin(), text.end()), AudioFile::unknownContainer});
    {
        // Offset 8 follows the 4-byte tag and the 4-byte size, so only the form type is changed
        // and the outer tag still matches.
        auto b = makeWav({}, pcm);
        std::memcpy(b.data() + 8, "WAVX", 4);
        cases.push_back({"RIFF without WAVE", b, AudioFile::unknownContainer});
    }
    {
        auto b = makeAiff({}, pcmBe);
        std::memcpy(b.data() + 8, "AIFX", 4);
        cases.push_back({"FORM without AIFF", b, AudioFile::unknownContainer});
    }
    // Too short even for the first tag, which counts as a failed read and not as an unknown
    // container.
    cases.push_back({"three bytes", {'R', 'I', 'F'}, AudioFile::readFailed});

    WavSpec adpcm;
    adpcm.format = 2;
    cases.push_back({"ADPCM", makeWav(adpcm, pcm), AudioFile::unsupportedFormat});
    WavSpec extAdpcm;
    extAdpcm.extensible = true;
    extAdpcm.subFormat = 2;
    cases.push_back({"extensible ADPCM", makeWav(extAdpcm, pcm), AudioFile::unsupportedFormat});
    WavSpec wide;
    // The payload uses five bytes per sample and the block size follows from it, so the header is
    // consistent and only the depth is at issue.
    wide.bits = 40;
    cases.push_back({"40-bit", makeWav(wide, encode({1, 2}, 5, false)), AudioFile::unsupportedFormat});
    WavSpec halfFloat;
    halfFloat.format = 3;
    halfFloat.bits = 16;
    cases.push_back({"16-bit float", makeWav(halfFloat, pcm), AudioFile::unsupportedFormat});
    WavSpec badAlign;
    // Mono 16-bit audio needs a block size of 2, so 3 contradicts the other fields.
    badAlign.blockAlignOverride = 3;
    cases.push_back({"block align", makeWav(badAlign, pcm), AudioFile::unsupportedFormat});
    AiffSpec sowt;
    sowt.aifc = true;
    sowt.compression = "sowt";
    cases.push_back({"AIFC sowt", makeAiff(sowt, pcmBe), AudioFile::unsupportedFormat});
    AiffSpec shortFloat;
    shortFloat.aifc = true;
    shortFloat.compression = "fl32";
    cases.push_back({"AIFC fl32 16-bit", makeAiff(shortFloat, pcmBe), AudioFile::unsupportedFormat});

    // header values that would divide by zero or make no sense downstream
    WavSpec rate0;
    rate0.rate = 0;
    cases.push_back({"WAV rate 0", makeWav(rate0, pcm), AudioFile::invalidHeader});
    WavSpec rateHuge;
    rateHuge.rate = 4000000000u;
    cases.push_back({"WAV rate absurd", makeWav(rateHuge, pcm), AudioFile::invalidHeader});
    WavSpec rateTiny;
    rateTiny.rate = 3;
    cases.push_back({"WAV rate 3 Hz", makeWav(rateTiny, pcm), AudioFile::invalidHeader});
    WavSpec channels0;
    channels0.channels = 0;
    cases.push_back({"WAV 0 channels", makeWav(channels0, pcm), AudioFile::invalidHeader});
    WavSpec bits0;
    bits0.bits = 0;
    cases.push_back({"WAV 0 bits", makeWav(bits0, pcm), AudioFile::invalidHeader});
    AiffSpec aiffRate0;
    aiffRate0.rate = extended(0);
    cases.push_back({"AIFF rate 0", makeAiff(aiffRate0, pcmBe), AudioFile::invalidHeader});
    AiffSpec aiffRateInf;
    aiffRateInf.rate = extended(44100);
    // Sets the exponent bits to 0x7FFF, the value the extended format reserves for infinity and
    // NaN.
    aiffRateInf.rate[0] = 0x7f;
    aiffRateInf.rate[1] = 0xff;
    cases.push_back({"AIFF rate infinite", makeAiff(aiffRateInf, pcmBe), AudioFile::invalidHeader});
    AiffSpec aiffRateNeg;
    aiffRateNeg.rate = extended(44100);
    // The top bit of the first byte is the sign, so 0x40 becomes 0xC0 and the rate reads as
    // -44100.
    aiffRateNeg.rate[0] |= 0x80;
    cases.push_back({"AIFF rate negative", makeAiff(aiffRateNeg, pcmBe), AudioFile::invalidHeader});
    AiffSpec aiffChannels0;
    aiffChannels0.channels = 0;
    // Without the override makeAiff would divide the payload size by zero channels.
    aiffChannels0.framesOverride = 4;
    cases.push_back({"AIFF 0 channels", makeAiff(aiffChannels0, pcmBe), AudioFile::invalidHeader});
    AiffSpec aiffBits0;
    aiffBits0.bits = 0;
    aiffBits0.framesOverride = 4;
    cases.push_back({"AIFF 0 bits", makeAiff(aiffBits0, pcmBe), AudioFile::invalidHeader});

    // sizes that announce more than the file holds
    AiffSpec hugeFrames;
    // The announced size is 4294967295 * 65535 * 4 bytes, about 1.1e15. It does not fit 32 bits,
    // so a narrower product could wrap to something that looks small enough.
    hugeFrames.framesOverride = 0xFFFFFFFFu;
    hugeFrames.channels = 65535;
    hugeFrames.bits = 32;
    cases.push_back(
        {"AIFF frame count overflowing", makeAiff(hugeFrames, encode({1, 2, 3, 4}, 4, true)), AudioFile::readFailed});
    AiffSpec moreFrames;
    // The payload holds four 2-byte frames; a fifth would need 10 bytes where only 8 exist.
    moreFrames.framesOverride = 5;
    cases.push_back({"AIFF more frames than SSND", makeAiff(moreFrames, pcmBe), AudioFile::readFailed});
    WavSpec truncated;
    truncated.dataSizeOverride = 1000;
    cases.push_back({"WAV data shorter than announced", makeWav(truncated, pcm), AudioFile::readFailed});
    {
        Bytes b;
        Bytes fmt;
        // This body is 16 bytes long, which gives the outer size of 4 + 8 + 16: form type, chunk
        // header and body.
        fmt.le16(1).le16(1).le32(44100).le32(88200).le16(2).le16(16);
        b.tag("RIFF").le32(4 + 8 + 16).tag("WAVE").chunk("fmt ", fmt.v, false);
        cases.push_back({"WAV without data", b.v, AudioFile::readFailed});
    }
    {
        Bytes b;
        // The chunk header is the last thing in the file, so skipping by its size would land far
        // beyond the end.
        b.tag("RIFF").le32(4 + 8).tag("WAVE").tag("JUNK").le32(0x7FFFFFF0u);
        cases.push_back({"WAV chunk size past the end", b.v, AudioFile::readFailed});
    }
    {
        AiffSpec s;
        auto b = makeAiff(s, pcmBe);
        // a data offset larger than the SSND chunk
        const size_t ssnd = b.size() - pcmBe.size() - 8 - 8;
        // From the end of the file backwards come the payload, the 8 bytes of offset and block
        // size, and the 8-byte chunk header. Index ssnd is thus the SSND tag, and ssnd + 8 is the
        // offset's most significant byte, making the offset 0x7F000000. The count relies on the
        // payload having an even size and so no pad byte.
        b[ssnd + 8] = 0x7f;
        cases.push_back({"AIFF data offset past the chunk", b, AudioFile::readFailed});
    }
    return cases;
}

TEST(AudioFile, BadFilesGiveTheirResultCodes)
{
    for (const auto& bad : badFiles())
    {
        // The codes must not depend on whether samples are wanted, so a header-only load has to
        // notice missing sample data too.
        for (bool headerOnly : {false, true})
        {
            AudioFile f;
            EXPECT_EQ(loadBytes(f, bad.bytes, 0, 0, headerOnly), bad.expected)
                << bad.what << " headerOnly " << headerOnly;
            EXPECT_EQ(f.getSamples(0, false), nullptr) << bad.what;
        }
    }

    AudioFile f;
    // A null pointer with a size and a valid pointer with size zero are both treated as nothing to
    // open.
    EXPECT_EQ(f.loadFromMemory(nullptr, 10, 0, 0, false), AudioFile::cannotOpen);
    const uint8_t one = 0;
    EXPECT_EQ(f.loadFromMemory(&one, 0, 0, 0, false), AudioFile::cannotOpen);
}

TEST(AudioFile, FailedLoadDropsThePreviousSamples)
{
    AudioFile f;
    ASSERT_EQ(loadBytes(f, makeWav({}, encode({100, 200}, 2, false))), 0);
    ASSERT_NE(f.getSamples(0, false), nullptr);

    WavSpec adpcm;
    adpcm.format = 2;
    // The failing load has to clear the state of the one before it; otherwise a caller could go on
    // playing old samples under a failed result.
    EXPECT_EQ(loadBytes(f, makeWav(adpcm, encode({1}, 2, false))), AudioFile::unsupportedFormat);
    EXPECT_EQ(f.getSamples(0, false), nullptr);
    EXPECT_EQ(f.getNumChannels(), 0);
    EXPECT_EQ(f.getNumSamples(), 0);

    // The same object must be usable again after a failure. 16384 / 32768 is 0.5.
    ASSERT_EQ(loadBytes(f, makeWav({}, encode({16384}, 2, false))), 0);
    EXPECT_EQ(channel(f, 0), std::vector<float>{0.5f});
}

TEST(AudioFile, LoadWaitsForASampleLockToClear)
{
    AudioFile f;
    const auto bytes = makeWav({}, encode({16384, 8192}, 2, false));
    ASSERT_EQ(loadBytes(f, bytes), 0);
    ASSERT_NE(f.getSamples(0, true), nullptr); // lock

    std::atomic<bool> done{false};
    // The thread uses f, bytes and done by reference, so it has to be joined before they go out of
    // scope.
    std::thread loader([&] {
        loadBytes(f, bytes);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Does not abort the test on failure: returning here would destroy a thread that is still
    // joinable, which ends the whole process. The pause before it only gives the loader time to
    // reach its wait.
    EXPECT_FALSE(done.load());

    // Has to come before the join, because the loader cannot finish while the lock is held.
    f.getSamples(-1, false); // an out-of-range channel clears the lock
    loader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(channel(f, 0), (std::vector<float>{0.5f, 0.25f}));
}

// ------------------------------------------------------------ paths

std::string writeFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    // Binary mode keeps newline bytes untranslated. The stream is closed by its destructor on
    // return, so the data has been written out before the caller opens the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(AudioFile, LoadsFromARegularFile)
{
    // The file name used below has a space and two-byte UTF-8 letters, so the path must reach the
    // system with its bytes intact. The 24-bit samples are 4194304 / 8388608 = 0.5 and its
    // negative.
    const auto folder = PyrixTest::makeTemporaryFolder("audiofile-regular");
    AiffSpec spec;
    spec.bits = 24;
    const auto path =
        writeFile(folder, "ir \xc3\xa9t\xc3\xa9.aiff", makeAiff(spec, encode({4194304, -4194304}, 3, true)));
    AudioFile f;
    ASSERT_EQ(f.load(Pyrix::String(path.c_str()), 0, 20000, false), 0);
    EXPECT_EQ(channel(f, 0), (std::vector<float>{0.5f, -0.5f}));

    const auto text = writeFile(folder, "notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_EQ(f.load(Pyrix::String(text.c_str()), 0, 0, false), AudioFile::unknownContainer);
}

TEST(AudioFile, PathsThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    const auto folder = PyrixTest::makeTemporaryFolder("audiofile-special");
    AudioFile f;
    EXPECT_EQ(f.load(Pyrix::String(), 0, 0, false), AudioFile::cannotOpen);
    EXPECT_EQ(f.load(Pyrix::String(""), 0, 0, false), AudioFile::cannotOpen);
    EXPECT_EQ(f.load(Pyrix::String((folder + "/missing.wav").c_str()), 0, 0, false), AudioFile::cannotOpen);
    EXPECT_EQ(f.load(Pyrix::String(folder.c_str()), 0, 0, false), AudioFile::cannotOpen);
    // A character device that never reaches an end, so reading it until end of file would not
    // return.
    EXPECT_EQ(f.load(Pyrix::String("/dev/zero"), 0, 0, false), AudioFile::cannotOpen);

    // a FIFO without a writer would block a plain open
    const std::string fifo = folder + "/pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(f.load(Pyrix::String(fifo.c_str()), 0, 0, true), AudioFile::cannotOpen);
}

TEST(AudioFile, FilesAboveTheSizeCapAreRefused)
{
    const auto folder = PyrixTest::makeTemporaryFolder("audiofile-large");
    // The file starts with valid WAV content and is then extended to one byte over the cap, the
    // smallest size that must be refused.
    const auto path = writeFile(folder, "large.wav", makeWav({}, encode({1, 2}, 2, false)));
    // sparse: takes no disk space
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(AudioFile::maxFileSize + 1)), 0);
    AudioFile f;
    EXPECT_EQ(f.load(Pyrix::String(path.c_str()), 0, 0, true), AudioFile::fileTooLarge);
}

// ------------------------------------------------------------ fuzz seeds

/** A short two-channel triangle wave of the given peak, interleaved. */
std::vector<int64_t> triangle(int64_t peak, int frames)
{
    std::vector<int64_t> out;
    for (int i = 0; i < frames; ++i)
    {
        const int64_t phase = i % 16;
        // Multiplies before dividing, to keep precision in integer arithmetic. The wave repeats
        // every 16 frames and spans half the peak either way: for a peak of 1000, phase 0 gives
        // -500, phase 1 gives 125 - 500 = -375 and phase 8 gives 500.
        const int64_t v = (phase < 8 ? phase : 16 - phase) * peak / 8 - peak / 2;
        out.push_back(v);
        // The second channel is the exact negative of the first, a relation the seed test can
        // check at any depth.
        out.push_back(-v);
    }
    return out;
}

TEST(AudioFile, FuzzSeedsAreValidFilesOfEachContainer)
{
    constexpr int frames = 24;
    std::vector<int64_t> floats;
    // Dividing by 1000 brings the integers into the range -0.5 to 0.5 before their bit patterns
    // are stored.
    for (int64_t v : triangle(1000, frames))
        floats.push_back(floatBits(static_cast<float>(v) / 1000.0f));

    WavSpec pcm16;
    pcm16.channels = 2;
    WavSpec extensible24;
    extensible24.channels = 2;
    extensible24.bits = 24;
    extensible24.extensible = true;
    extensible24.channelMask = 3;
    extensible24.junkFirst = true;
    WavSpec float32;
    float32.format = 3;
    float32.channels = 2;
    float32.bits = 32;
    float32.rate = 48000;
    AiffSpec aiff16;
    aiff16.channels = 2;
    AiffSpec aifc24;
    aifc24.aifc = true;
    aifc24.channels = 2;
    aifc24.bits = 24;
    aifc24.rate = extended(96000);
    AiffSpec aifcFloat;
    aifcFloat.aifc = true;
    aifcFloat.compression = "fl32";
    aifcFloat.channels = 2;
    aifcFloat.bits = 32;

    // Each seed carries the depth and rate its header must report. The largest is the fl32 AIFC
    // file at 268 bytes: 24 frames * 2 channels * 4 bytes = 192 of samples and 76 of headers.
    struct Seed
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int bits;
        int rate;
    };
    const Seed seeds[] = {
        {"pcm16.wav", makeWav(pcm16, encode(triangle(30000, frames), 2, false)), 16, 44100},
        {"extensible-pcm24.wav", makeWav(extensible24, encode(triangle(8000000, frames), 3, false)), 24, 44100},
        {"float32.wav", makeWav(float32, encode(floats, 4, false)), 32, 48000},
        {"pcm16.aiff", makeAiff(aiff16, encode(triangle(30000, frames), 2, true)), 16, 44100},
        {"none-pcm24.aifc", makeAiff(aifc24, encode(triangle(8000000, frames), 3, true)), 24, 96000},
        {"fl32.aifc", makeAiff(aifcFloat, encode(floats, 4, true)), 32, 44100},
    };
    for (const Seed& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        // The returned path is what gets loaded, so the seeds are checked through the file route
        // and not from memory.
        const std::string path = PyrixTest::checkFuzzCorpusFile("audiofile", seed.name, seed.bytes);
        AudioFile f;
        ASSERT_EQ(f.load(Pyrix::String(path.c_str()), 0, 0, false), AudioFile::ok);
        EXPECT_EQ(f.getNumChannels(), 2);
        EXPECT_EQ(f.getNumSamples(), frames);
        EXPECT_EQ(f.getBitsPerSample(), seed.bits);
        EXPECT_EQ(f.getSampleRate(), seed.rate);
        const std::vector<float> left = channel(f, 0), right = channel(f, 1);
        // Holds exactly because integer samples are scaled by a power of two and float samples are
        // kept as stored, so negation survives both.
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(left[static_cast<size_t>(i)], -right[static_cast<size_t>(i)]) << i;
        // small: a bounded fuzz run gets past the headers many times over
        EXPECT_LT(seed.bytes.size(), 400u);
    }
}
} // namespace
