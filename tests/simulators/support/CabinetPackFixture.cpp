/*
 * Round-trips cabinet data between the pack, zip bytes, WAV bytes and float samples, so a test can
 * take the shipped members, change them and build a new pack. Name and byte pairs read from the
 * built-in archive can go straight into the zip writer, and the WAV writer's result can serve as a
 * member's bytes or be decoded again. The functions share no state, so they can be called in any
 * order. Extraction or decoding that fails throws a runtime_error.
 */
#include "support/CabinetPackFixture.h"

#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "core/ZipFile.h"
#include "dsp/convolution/AudioFile.h"
#include "simulators/cabinet/CabinetResources.h"
#include "support/LittleEndian.h"

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace CabinetPackFixture
{
namespace
{
using PyrixTest::put16;
using PyrixTest::put32;
} // namespace

std::vector<Member> builtInMembers()
{
    Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    std::vector<Member> members;
    for (int i = 0; i < zip.entryCount(); ++i)
    {
        Pyrix::HeapBlock<Pyrix::uint8> bytes;
        Pyrix::MemoryOutputStream out(bytes);
        if (!zip.extractEntry(zip.entryAt(i).index, out).ok)
            throw std::runtime_error("built-in pack member cannot be extracted");
        members.emplace_back(
            zip.entryAt(i).name.toStdString(),
            std::string(reinterpret_cast<const char*>(bytes.getData()), static_cast<size_t>(bytes.getSize())));
    }
    return members;
}

std::string buildZip(const std::vector<Member>& members)
{
    std::string zip, directory;
    for (const auto& [name, data] : members)
    {
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // Taken before the local header is appended, because the directory entry must point at
        // that header's first byte; for the first member it is 0.
        const auto offset = static_cast<uint32_t>(zip.size());
        put32(zip, 0x04034b50);
        put16(zip, 10);
        put16(zip, 0);
        put16(zip, 0); // stored
        put32(zip, 0);
        put32(zip, crc);
        // Stored data is not compressed, so the compressed and the uncompressed size are the same
        // number, written twice here and again in the directory.
        put32(zip, static_cast<uint32_t>(data.size()));
        put32(zip, static_cast<uint32_t>(data.size()));
        put16(zip, static_cast<uint32_t>(name.size()));
        put16(zip, 0);
        zip += name;
        zip += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<uint32_t>(data.size()));
        put32(directory, static_cast<uint32_t>(data.size()));
        put16(directory, static_cast<uint32_t>(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, since the end record gives the position where
    // the directory starts.
    const auto directoryOffset = static_cast<uint32_t>(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<uint32_t>(members.size()));
    put16(zip, static_cast<uint32_t>(members.size()));
    put32(zip, static_cast<uint32_t>(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

std::string wav24(const std::vector<float>& samples)
{
    std::string data;
    for (float x : samples)
    {
        // The upper clamp keeps full scale inside 24 bits: 1.0 would scale to 8388608, one more
        // than the largest value 8388607, and wrap to negative. With the clamp it becomes 8388600,
        // while -1.0 maps exactly to -8388608.
        const auto v = static_cast<int32_t>(std::lround(std::fmax(-1.0f, std::fmin(x, 0.999999f)) * 8388608.0f));
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
        data += static_cast<char>((v >> 16) & 0xFF);
    }
    std::string s = "RIFF";
    // Counts what follows this field: "WAVE", the fmt header and body, the data header and the
    // samples. Two samples are 6 bytes, which gives 42.
    put32(s, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, 44100);
    put32(s, 44100 * 3);
    put16(s, 3);
    put16(s, 24);
    s += "data";
    put32(s, static_cast<uint32_t>(data.size()));
    return s + data;
}

std::vector<float> decodeResponse(const std::string& wavBytes)
{
    Pyrix::AudioFile file;
    if (file.loadFromMemory(wavBytes.data(), static_cast<unsigned>(wavBytes.size()), 0, 0, false) != 0)
        throw std::runtime_error("response cannot be decoded");
    const float* samples = file.getSamples(0, false);
    // Copied out, because the decoder object is local and ends with this call.
    return std::vector<float>(samples, samples + file.getNumSamples());
}
} // namespace CabinetPackFixture
