// Feeds arbitrary bytes to the audio file reader as an in-memory file.
// Besides the sanitizers' checks it asserts that a file read with its
// samples and the same file read header-only agree, that an accepted file
// has sane header values, and that every loaded sample can be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dsp/convolution/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;

    Pyrix::AudioFile full;
    const int result = full.loadFromMemory(data, static_cast<unsigned>(size), 0, 0, false);

    Pyrix::AudioFile header;
    const int headerResult = header.loadFromMemory(data, static_cast<unsigned>(size), 0, 0, true);

    // A header-only read may only succeed where the full read succeeds or
    // runs out of memory.
    if (result == Pyrix::AudioFile::ok && headerResult != Pyrix::AudioFile::ok)
        std::abort();
    if (header.getSamples(0, false) != nullptr)
        std::abort();
    if (result != Pyrix::AudioFile::ok)
    {
        if (full.getSamples(0, false) != nullptr)
            std::abort();
        return 0;
    }

    if (full.getNumChannels() <= 0 || full.getSampleRate() < static_cast<int>(Pyrix::AudioFile::minSampleRate) ||
        full.getSampleRate() > static_cast<int>(Pyrix::AudioFile::maxSampleRate) ||
        full.getNumSamples() != header.getNumSamples() || full.getNumChannels() != header.getNumChannels() ||
        full.getSampleRate() != header.getSampleRate())
        std::abort();

    volatile float sink = 0.0f;
    for (int c = 0; c < full.getNumChannels(); ++c)
    {
        const float* samples = full.getSamples(c, false);
        if (full.getNumSamples() > 0 && samples == nullptr)
            std::abort();
        for (int i = 0; i < full.getNumSamples(); ++i)
            sink = sink + samples[i];
    }
    if (full.getSamples(full.getNumChannels(), false) != nullptr)
        std::abort();

    // The same bytes with a start frame and a frame limit.
    Pyrix::AudioFile part;
    if (part.loadFromMemory(data, static_cast<unsigned>(size), 1, 3, false) != Pyrix::AudioFile::ok)
        std::abort();
    const int expected = full.getNumSamples() > 1 ? (full.getNumSamples() - 1 < 3 ? full.getNumSamples() - 1 : 3) : 0;
    if (part.getNumSamples() != expected)
        std::abort();
    for (int c = 0; c < part.getNumChannels() && expected > 0; ++c)
        for (int i = 0; i < expected; ++i)
            if (std::memcmp(&part.getSamples(c, false)[i], &full.getSamples(c, false)[i + 1], sizeof(float)) != 0)
                std::abort();
    return 0;
}
