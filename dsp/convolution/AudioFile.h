#pragma once

#include "core/String.h"

#include <atomic>
#include <cstdint>

namespace Pyrix
{
/**
    Reads uncompressed WAV (PCM, IEEE float, extensible) and AIFF / AIFC
    ("NONE", "fl32") files, from a path or from memory, into planar float
    samples: channel c's frames start at c x getNumSamples().

    Integer samples are scaled to -1 .. 1 (8-bit WAV is unsigned, 8-bit AIFF
    signed); 32-bit float samples are taken as they are.

    A path must name a regular file of at most maxFileSize bytes, so a FIFO
    or a device can never block the loading thread. Every size is computed in
    64 bits and checked against the data the file really holds before any
    allocation.
*/
class AudioFile
{
public:
    /** Result codes of load and loadFromMemory. */
    enum : int
    {
        ok = 0,
        cannotOpen = -1,        // no or empty path / data, not a regular file, cannot be opened
        readFailed = -2,        // chunk missing, seek or read failed, data shorter than announced
        unknownContainer = -6,  // neither RIFF/WAVE nor FORM/AIFF/AIFC
        unsupportedFormat = -7, // sample encoding or size not supported
        invalidHeader = -8,     // 0 channels, 0 bits, or a sample rate of 0 or out of range
        fileTooLarge = -9,      // the file exceeds maxFileSize
        outOfMemory = -10,      // the read buffer cannot be allocated
        sampleAllocationFailed = -11
    };

    /** Largest file read from a path. */
    static constexpr int64_t maxFileSize = int64_t(1) << 30;
    /** Accepted sample rates, in Hz. */
    static constexpr uint32_t minSampleRate = 1000;
    static constexpr uint32_t maxSampleRate = 2000000;

    AudioFile() = default;
    ~AudioFile();

    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    /** Reads the file at path (UTF-8). startFrame skips frames at the start
        of the data; maxFrames, when not 0, limits the frames read; with
        headerOnly the header fields and the frame count are filled but no
        samples are read. Returns one of the result codes. */
    int load(const String& path, int startFrame, int maxFrames, bool headerOnly);

    /** The same for a file image in memory. */
    int loadFromMemory(const void* data, unsigned size, int startFrame, int maxFrames, bool headerOnly);

    int getNumChannels() const { return channels; }
    int getSampleRate() const { return static_cast<int>(sampleRate); }
    int getNumSamples() const { return static_cast<int>(frames); }
    int getBitsPerSample() const { return bitsPerSample; }
    uint32_t getChannelMask() const { return channelMask; }

    /** That channel's frames; null when nothing is loaded or channel is out
        of range (which also clears the in-use flag). Unless lock is false
        while the flag is already set, the flag takes the lock value; a load
        waits for the flag to clear before freeing the samples. */
    float* getSamples(int channel, bool lock);

    class ByteSource;

private:
    int read(ByteSource& source, int startFrame, int maxFrames, bool headerOnly);
    int readWave(ByteSource& source, int startFrame, int maxFrames, bool headerOnly);
    int readAiff(ByteSource& source, bool isAifc, int startFrame, int maxFrames, bool headerOnly);
    int readSamples(ByteSource& source, uint64_t framesToRead, uint32_t bytesPerSample, uint16_t channelCount,
                    bool bigEndian, bool isFloat, bool unsigned8);
    void releaseSamples();

    float* samples = nullptr;
    std::atomic<bool> valid{false};
    std::atomic<bool> inUse{false};
    uint32_t frames = 0;
    uint32_t sampleRate = 0;
    uint32_t channelMask = 0;
    uint16_t bitsPerSample = 0;
    uint16_t channels = 0;
};
} // namespace Pyrix
