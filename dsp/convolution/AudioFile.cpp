/*
 * Decodes WAVE, AIFF and AIFC audio from a file or a memory block into one float buffer, channel
 * after channel. Both load functions wrap their input in a ByteSource and call read, which drops
 * the old samples and picks a parser by the container tags. The parser checks the header against
 * the bytes present, then readSamples converts the wanted frames. The valid and inUse flags
 * coordinate readers with replacement: samples are handed out only while valid is set, and are
 * freed only once inUse is clear.
 */
#include "dsp/convolution/AudioFile.h"

#include "core/FileInputStream.h"
#include "core/HeapBlock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Pyrix
{
/** Sequential, seekable access to the bytes of a file or of a memory image. */
class AudioFile::ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual bool read(void* destination, uint64_t count) = 0;
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t position() const = 0;
    virtual uint64_t size() const = 0;

    // Relative to the current position; fails like seek when the target lies past the end.
    bool skip(uint64_t count) { return seek(position() + count); }
    uint64_t remaining() const { return position() < size() ? size() - position() : 0; }
};

namespace
{
/** A source of a known length: the position and its bounds, shared by the
    memory and the file source. */
class BoundedSource : public AudioFile::ByteSource
{
public:
    explicit BoundedSource(uint64_t n) : length(n) {}

    bool seek(uint64_t p) override
    {
        // The end itself is a legal position, so skipping the last chunk succeeds and the next
        // read reports the end.
        if (p > length)
            return false;
        pos = p;
        return true;
    }

    uint64_t position() const override { return pos; }
    uint64_t size() const override { return length; }

protected:
    /** Whether count bytes remain from the current position. */
    bool holds(uint64_t count) const { return pos <= length && count <= length - pos; }

    const uint64_t length;
    uint64_t pos = 0;
};

class MemorySource final : public BoundedSource
{
public:
    MemorySource(const uint8_t* d, uint64_t n) : BoundedSource(n), bytes(d) {}

    bool read(void* destination, uint64_t count) override
    {
        // holds subtracts instead of adding, so a huge count cannot wrap around and pass.
        if (!holds(count))
            return false;
        std::memcpy(destination, bytes + pos, static_cast<size_t>(count));
        pos += count;
        return true;
    }

private:
    // Borrowed, not owned: the memory must outlive the source.
    const uint8_t* bytes;
};

/** A file opened through the core's reader of outside input. */
class FileSource final : public BoundedSource
{
public:
    explicit FileSource(FileInputStream& in) : BoundedSource(static_cast<uint64_t>(in.totalSize())), stream(in) {}

    bool read(void* destination, uint64_t count) override
    {
        // seek only moves pos, so the stream is brought to it before each read.
        if (!holds(count) || !stream.seek(static_cast<int64_t>(pos)))
            return false;
        auto* out = static_cast<uint8_t*>(destination);
        while (count > 0)
        {
            // Pieces of at most 16 MiB keep the length within the int that readBytes takes.
            const int chunk = static_cast<int>(std::min<uint64_t>(count, uint64_t(1) << 24));
            if (stream.readBytes(out, chunk) != chunk)
                return false;
            out += chunk;
            pos += static_cast<uint64_t>(chunk);
            count -= static_cast<uint64_t>(chunk);
        }
        return true;
    }

private:
    FileInputStream& stream;
};

// These four helpers assemble values byte by byte, so neither the host's byte order nor the
// pointer's alignment matters.
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool readBytes(AudioFile::ByteSource& s, uint8_t* out, uint64_t n)
{
    return s.read(out, n);
}

bool tagIs(const uint8_t* tag, const char* text)
{
    return std::memcmp(tag, text, 4) == 0;
}

/** From the current position, skips chunks until one with the wanted
    identifier; on success the source is positioned at its size field. */
bool findChunk(AudioFile::ByteSource& s, const char* id, bool bigEndian)
{
    for (;;)
    {
        // Identifier and size are read separately, so that a match leaves the size unread for the
        // caller.
        uint8_t header[8];
        if (!readBytes(s, header, 4))
            return false;
        if (tagIs(header, id))
            return true;
        if (!readBytes(s, header + 4, 4))
            return false;
        uint64_t size = bigEndian ? be32(header + 4) : le32(header + 4);
        // Chunks are padded to an even length: a size of 5 skips 6 bytes.
        size += size & 1;
        if (!s.skip(size))
            return false;
    }
}

/** The 80-bit extended value of an AIFF sample rate, rounded to the nearest
    integer; -1 for a negative, infinite or not-a-number value, or one beyond
    the 32-bit range. */
int64_t extendedToRate(const uint8_t* p)
{
    const int exponentField = ((p[0] & 0x7f) << 8) | p[1];
    const bool negative = (p[0] & 0x80) != 0;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | p[2 + i];

    if (exponentField >= 32767)
        return -1; // infinite
    // Tested before the sign, so a negative zero also gives 0.
    if (mantissa == 0)
        return 0;
    if (negative)
        return -1;

    // The mantissa has its integer bit at the top, hence the extra 63. For 44100 the exponent
    // field is 16398 and the mantissa 44100 * 2^48; the power is 16398 - 16383 - 63 = -48, which
    // gives 44100 back.
    const double value = std::ldexp(static_cast<double>(mantissa), exponentField - 16383 - 63);
    if (!(value < 4294967296.0))
        return -1;
    return static_cast<int64_t>(std::llround(value));
}

bool rateAcceptable(int64_t rate)
{
    return rate >= AudioFile::minSampleRate && rate <= AudioFile::maxSampleRate;
}

/** Frames left after skipping startFrame and limiting to maxFrames. */
uint64_t applyFrameLimits(uint64_t available, int startFrame, int maxFrames, uint64_t& framesSkipped)
{
    // A negative start counts as 0, and a maxFrames of 0 or less means no limit. With 1000 frames,
    // start 900 and a limit of 200, 100 frames remain.
    const uint64_t start = startFrame > 0 ? static_cast<uint64_t>(startFrame) : 0;
    // Starting at or past the end is no error: the load succeeds with zero frames.
    if (start >= available)
    {
        framesSkipped = 0;
        return 0;
    }
    framesSkipped = start;
    uint64_t count = available - start;
    if (maxFrames > 0)
        count = std::min<uint64_t>(count, static_cast<uint64_t>(maxFrames));
    return count;
}
} // namespace

AudioFile::~AudioFile()
{
    releaseSamples();
}

void AudioFile::releaseSamples()
{
    // Cleared before the wait, so that later getSamples calls return null instead of handing out
    // the buffer about to be freed.
    valid.store(false);
    // Waits for as long as inUse stays set. A thread that holds the lock must release it before it
    // loads again or destroys the object, or it waits on itself.
    while (inUse.load())
        std::this_thread::yield();
    std::free(samples);
    samples = nullptr;
}

float* AudioFile::getSamples(int channel, bool lock)
{
    if (!valid.load() || samples == nullptr || channel < 0 || channel >= channels)
    {
        inUse.store(false);
        return nullptr;
    }

    // A locking call sets inUse, which holds off releaseSamples. A call without lock leaves a lock
    // already set in place.
    if (lock || !inUse.load())
        inUse.store(lock);

    // Channels lie one after another: with 1000 frames, channel 1 starts at index 1000.
    return samples + static_cast<size_t>(channel) * frames;
}

int AudioFile::load(const String& path, int startFrame, int maxFrames, bool headerOnly)
{
    if (path.isNullOrEmpty())
        return cannotOpen;

    // Anything but a regular file (a FIFO, a device, a folder) is refused
    // without waiting.
    FileInputStream in(path);
    // Failures up to this point and the size check below return before read runs, so the
    // previously loaded samples stay available.
    if (!in.isOpen())
        return cannotOpen;
    if (in.totalSize() > maxFileSize)
        return fileTooLarge;

    FileSource source(in);
    return read(source, startFrame, maxFrames, headerOnly);
}

int AudioFile::loadFromMemory(const void* data, unsigned size, int startFrame, int maxFrames, bool headerOnly)
{
    if (data == nullptr || size == 0)
        return cannotOpen;

    MemorySource source(static_cast<const uint8_t*>(data), size);
    return read(source, startFrame, maxFrames, headerOnly);
}

int AudioFile::read(ByteSource& source, int startFrame, int maxFrames, bool headerOnly)
{
    // Whatever happens next, the old samples and the fields describing them go.
    releaseSamples();
    // Zeroed up front, so a file rejected during parsing does not report the previous file's
    // format.
    frames = sampleRate = channelMask = 0;
    bitsPerSample = channels = 0;

    uint8_t header[12];
    if (!source.read(header, 4))
        return readFailed;

    if (tagIs(header, "RIFF"))
    {
        // Reads the container's size field along with the form type; the size is not used, as the
        // chunk search is bounded by the source itself.
        if (!source.read(header + 4, 8))
            return unknownContainer;
        if (!tagIs(header + 8, "WAVE"))
            return unknownContainer;
        return readWave(source, startFrame, maxFrames, headerOnly);
    }

    if (tagIs(header, "FORM"))
    {
        if (!source.read(header + 4, 8))
            return unknownContainer;
        if (tagIs(header + 8, "AIFF"))
            return readAiff(source, false, startFrame, maxFrames, headerOnly);
        if (tagIs(header + 8, "AIFC"))
            return readAiff(source, true, startFrame, maxFrames, headerOnly);
        return unknownContainer;
    }

    return unknownContainer;
}

int AudioFile::readWave(ByteSource& source, int startFrame, int maxFrames, bool headerOnly)
{
    if (!findChunk(source, "fmt ", false))
        return readFailed;

    uint8_t f[28];
    if (!source.read(f, 4))
        return readFailed;
    const uint32_t fmtSize = le32(f);
    // 16 bytes is the basic format block; the extensible form below needs 40.
    if (fmtSize < 16)
        return unsupportedFormat;
    if (!source.read(f, 16))
        return readFailed;

    uint16_t formatTag = le16(f);
    const uint16_t channelCount = le16(f + 2);
    const uint32_t rate = le32(f + 4);
    const uint16_t blockAlign = le16(f + 12);
    const uint16_t bits = le16(f + 14);
    uint32_t mask = 0;

    // The extensible tag only announces that the real format follows. The read reuses f, so offset
    // 4 is now the channel mask and offset 8 the first two bytes of the sub-format GUID, which
    // carry the actual tag.
    if (formatTag == 0xFFFE)
    {
        if (fmtSize < 40)
            return unsupportedFormat;
        // cbSize and valid bits, then the channel mask and the sub-format GUID
        if (!source.read(f, 10))
            return readFailed;
        mask = le32(f + 4);
        formatTag = le16(f + 8);
    }

    // 1 is integer PCM, 3 is IEEE float.
    if (formatTag != 1 && formatTag != 3)
        return unsupportedFormat;
    if (channelCount == 0 || bits == 0 || !rateAcceptable(rate))
        return invalidHeader;

    // Rounds up to whole bytes: 12 bits take 2, 24 bits take 3. The zero check above keeps bits -
    // 1u from wrapping.
    const uint32_t bytesPerSample = (bits - 1u) / 8u + 1u;
    if (bytesPerSample > 4 || (formatTag == 3 && bytesPerSample != 4))
        return unsupportedFormat;
    // Only tightly packed frames pass: 24-bit stereo must have a blockAlign of 6, so samples
    // padded to 4 bytes are refused.
    if (blockAlign != bytesPerSample * channelCount)
        return unsupportedFormat;

    // Searches again from the first chunk, so the data chunk may also stand before the format
    // chunk.
    if (!source.seek(12) || !findChunk(source, "data", false))
        return readFailed;
    uint8_t sizeField[4];
    if (!source.read(sizeField, 4))
        return readFailed;
    const uint64_t dataSize = le32(sizeField);

    uint64_t skipped = 0;
    // Integer division drops an incomplete last frame: 1003 bytes of 16-bit stereo give 250
    // frames.
    const uint64_t available = dataSize / bytesPerSample / channelCount;
    const uint64_t count = applyFrameLimits(available, startFrame, maxFrames, skipped);

    // The announced data must be in the file, whether it is read now or later.
    const uint64_t needed = (skipped + count) * blockAlign;
    // needed covers the skipped and the wanted frames only, so a file cut short after them still
    // loads.
    if (needed > source.remaining() || count > UINT32_MAX)
        return readFailed;

    // Set before the samples are read: if that fails, the format stays filled in while frames is 0
    // and getSamples returns null.
    channels = channelCount;
    bitsPerSample = bits;
    sampleRate = rate;
    channelMask = mask;

    // No buffer is made here, so valid stays false and getSamples returns null despite the ok
    // result.
    if (headerOnly || count == 0)
    {
        frames = static_cast<uint32_t>(count);
        return ok;
    }

    if (!source.skip(skipped * blockAlign))
        return readFailed;

    // WAVE data is little-endian, and its 8-bit samples are unsigned.
    return readSamples(source, count, bytesPerSample, channelCount, false, formatTag == 3, true);
}

int AudioFile::readAiff(ByteSource& source, bool isAifc, int startFrame, int maxFrames, bool headerOnly)
{
    if (!findChunk(source, "COMM", true))
        return readFailed;

    uint8_t c[26];
    if (!source.read(c, 4))
        return readFailed;
    const uint32_t commSize = be32(c);
    // AIFC adds the four-byte compression type to the 18 bytes that AIFF has.
    if (commSize < (isAifc ? 22u : 18u))
        return unsupportedFormat;
    if (!source.read(c, isAifc ? 22 : 18))
        return readFailed;

    const uint16_t channelCount = be16(c);
    const uint64_t announcedFrames = be32(c + 2);
    const uint16_t bits = be16(c + 6);
    const int64_t rate = extendedToRate(c + 8);
    bool isFloat = false;

    if (isAifc)
    {
        const uint8_t* compression = c + 18;
        if (tagIs(compression, "fl32") || tagIs(compression, "FL32"))
            isFloat = true;
        else if (!tagIs(compression, "NONE"))
            return unsupportedFormat;
    }

    if (channelCount == 0 || bits == 0 || !rateAcceptable(rate))
        return invalidHeader;

    const uint32_t bytesPerSample = (bits - 1u) / 8u + 1u;
    if (bytesPerSample > 4 || (isFloat && bytesPerSample != 4))
        return unsupportedFormat;
    // COMM has no frame size, so it is derived from packed samples; 64 bits keep the products with
    // frame counts from overflowing.
    const uint64_t blockAlign = uint64_t(bytesPerSample) * channelCount;

    if (!source.seek(12) || !findChunk(source, "SSND", true))
        return readFailed;
    uint8_t s[12];
    if (!source.read(s, 12))
        return readFailed;
    const uint64_t ssndSize = be32(s);
    const uint64_t offset = be32(s + 4);
    // The chunk size includes the 8 bytes of offset and block size. Testing for less than 8 first
    // keeps ssndSize - 8 from wrapping.
    if (ssndSize < 8 || offset > ssndSize - 8 || !source.skip(offset))
        return readFailed;

    uint64_t skipped = 0;
    const uint64_t count = applyFrameLimits(announcedFrames, startFrame, maxFrames, skipped);

    // The frame count comes from COMM: it must fit the SSND chunk and the file.
    const uint64_t needed = (skipped + count) * blockAlign;
    // The source already stands past the offset, so both limits count from the first sample byte.
    if (needed > ssndSize - 8 - offset || needed > source.remaining())
        return readFailed;

    channels = channelCount;
    bitsPerSample = bits;
    sampleRate = static_cast<uint32_t>(rate);
    channelMask = 0;

    if (headerOnly || count == 0)
    {
        frames = static_cast<uint32_t>(count);
        return ok;
    }

    if (!source.skip(skipped * blockAlign))
        return readFailed;

    // AIFF samples are read as big-endian, and 8-bit ones as signed.
    return readSamples(source, count, bytesPerSample, channelCount, true, isFloat, false);
}

int AudioFile::readSamples(ByteSource& source, uint64_t framesToRead, uint32_t bytesPerSample, uint16_t channelCount,
                           bool bigEndian, bool isFloat, bool unsigned8)
{
    const uint64_t blockAlign = uint64_t(bytesPerSample) * channelCount;
    const uint64_t byteCount = framesToRead * blockAlign;
    const uint64_t sampleCount = framesToRead * channelCount;

    HeapBlock<uint8_t> raw(static_cast<int64_t>(byteCount));
    if (raw.getData() == nullptr)
        return outOfMemory;
    if (!source.read(raw.getData(), byteCount))
        return readFailed;

    // Allocated with malloc because releaseSamples frees it with free.
    auto* out = static_cast<float*>(std::malloc(static_cast<size_t>(sampleCount) * sizeof(float)));
    if (out == nullptr)
        return sampleAllocationFailed;

    const uint8_t* p = raw.getData();
    for (uint64_t frame = 0; frame < framesToRead; ++frame)
    {
        // p runs through the interleaved input in file order, while the output index jumps from
        // channel to channel.
        for (uint32_t ch = 0; ch < channelCount; ++ch, p += bytesPerSample)
        {
            float v = 0.0f;
            switch (bytesPerSample)
            {
                case 1:
                    // Unsigned bytes are centred on 128: 0 becomes -1, 128 becomes 0 and 255
                    // becomes 0.9921875.
                    v = unsigned8 ? static_cast<float>(int(p[0]) - 128) / 128.0f
                                  : static_cast<float>(static_cast<int8_t>(p[0])) / 128.0f;
                    break;
                case 2:
                    // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1;
                    // the wider integer formats scale the same way.
                    v = static_cast<float>(static_cast<int16_t>(bigEndian ? be16(p) : le16(p))) / 32768.0f;
                    break;
                case 3:
                {
                    const uint32_t u = bigEndian ? (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]
                                                 : (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                    // For example, 0xFFFFFF shifts up to 0xFFFFFF00, which is -256, and back down
                    // to -1.
                    const int32_t x = static_cast<int32_t>(u << 8) >> 8; // sign-extend 24 bits
                    v = static_cast<float>(x) / 8388608.0f;
                    break;
                }
                case 4:
                {
                    const uint32_t u = bigEndian ? be32(p) : le32(p);
                    // Float samples are copied bit for bit, so values beyond -1 to 1 are not
                    // clipped.
                    if (isFloat)
                        std::memcpy(&v, &u, sizeof(v));
                    else
                        v = static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
                    break;
                }
                // Both parsers admit 1 to 4 bytes only; should another width arrive, the buffer is
                // freed before returning.
                default:
                    std::free(out);
                    return unsupportedFormat;
            }
            // With 100 frames, frame 5 of channel 1 goes to index 105.
            out[static_cast<size_t>(ch) * framesToRead + frame] = v;
        }
    }

    samples = out;
    frames = static_cast<uint32_t>(framesToRead);
    // Set last, after the pointer and the frame count, so a reader that sees valid also sees both
    // of them.
    valid.store(true);
    return ok;
}
} // namespace Pyrix
