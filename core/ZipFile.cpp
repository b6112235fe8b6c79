#include "core/ZipFile.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <zlib.h>

namespace Pyrix
{
namespace
{
constexpr uint32_t endOfCentralDirectorySignature = 0x06054b50;
constexpr uint32_t centralHeaderSignature = 0x02014b50;
constexpr uint32_t localHeaderSignature = 0x04034b50;
constexpr uint64_t endOfCentralDirectorySize = 22;
constexpr uint64_t centralHeaderSize = 46;
constexpr uint64_t localHeaderSize = 30;

// Deflate cannot expand data by more than 1032:1, so a larger claimed size
// is damage (and must not make us allocate gigabytes).
constexpr uint64_t maximumDeflateRatio = 1032;

uint16_t read16(const uint8* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read32(const uint8* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int64_t dosTimeToSeconds(uint16_t dosTime, uint16_t dosDate)
{
    std::tm t{};
    t.tm_isdst = -1;
    t.tm_year = ((dosDate >> 9) & 127) + 1980 - 1900;
    t.tm_mon = ((dosDate >> 5) & 15) - 1;
    t.tm_mday = dosDate & 31;
    t.tm_hour = (dosTime >> 11) & 31;
    t.tm_min = (dosTime >> 5) & 63;
    t.tm_sec = (dosTime << 1) & 62;
    return static_cast<int64_t>(std::mktime(&t));
}

String textOf(const uint8* bytes, uint64_t length)
{
    const std::string raw(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return String(raw.c_str());
}

Result failed()
{
    return Result(false, "KO", 0);
}

// Inflates a raw deflate stream through a small buffer, handing each piece
// to consume (which answers whether to go on). True when the stream ends
// after exactly expected bytes; false for damaged or truncated data, more
// output than expected, or consume stopping. Nothing larger than the buffer
// is allocated, whatever the member claims.
template <typename Consume>
bool inflateRaw(const uint8* source, uint64_t sourceSize, uint64_t expected, Consume&& consume)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    constexpr uInt pieceSize = 1 << 16;
    std::unique_ptr<uint8[]> piece(new (std::nothrow) uint8[pieceSize]);
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = static_cast<uInt>(sourceSize);
    uint64_t produced = 0;
    bool intact = piece != nullptr;
    while (intact)
    {
        stream.next_out = piece.get();
        stream.avail_out = pieceSize;
        const int outcome = inflate(&stream, Z_NO_FLUSH);
        const uInt got = pieceSize - stream.avail_out;
        produced += got;
        if (produced > expected || (got > 0 && !consume(piece.get(), got)))
            intact = false;
        else if (outcome == Z_STREAM_END)
            break;
        else if (outcome != Z_OK)
            intact = false; // damaged (Z_DATA_ERROR), or input ran out (Z_BUF_ERROR)
    }
    inflateEnd(&stream);
    return intact && produced == expected;
}
}

ZipFile::ZipFile(const char* data, uint64_t size) : name("IN_MEMORY_FILE"), entries(16)
{
    if (data != nullptr && size > 0 && size <= static_cast<uint64_t>(INT64_MAX) &&
        image.setSize(static_cast<int64_t>(size)))
    {
        std::memcpy(image.getData(), data, static_cast<size_t>(size));
        open();
    }
}

ZipFile::~ZipFile() = default;

void ZipFile::open()
{
    const uint8* bytes = image.getData();
    const uint64_t size = static_cast<uint64_t>(image.getSize());
    if (size < endOfCentralDirectorySize)
        return;

    // The end record is the last thing in the archive, followed only by its
    // comment of at most 65535 bytes.
    uint64_t end = size - endOfCentralDirectorySize;
    const uint64_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
    for (;;)
    {
        if (read32(bytes + end) == endOfCentralDirectorySignature)
            break;
        if (end == lowest)
            return;
        --end;
    }
    const uint8* record = bytes + end;
    const uint16_t thisDisk = read16(record + 4);
    const uint16_t directoryDisk = read16(record + 6);
    const uint16_t entriesOnDisk = read16(record + 8);
    const uint16_t totalEntries = read16(record + 10);
    const uint64_t directorySize = read32(record + 12);
    const uint64_t directoryOffset = read32(record + 16);
    // Archives split over several disks are not read.
    if (thisDisk != 0 || directoryDisk != 0 || entriesOnDisk != totalEntries)
        return;
    if (directoryOffset + directorySize > end || directorySize < totalEntries * centralHeaderSize)
        return;

    // Every record of the directory must lie inside it; otherwise the
    // directory is damaged and the archive stays empty.
    std::vector<std::unique_ptr<Entry>> found;
    found.reserve(totalEntries);
    const uint64_t directoryEnd = directoryOffset + directorySize;
    uint64_t p = directoryOffset;
    for (uint32_t i = 0; i < totalEntries; ++i)
    {
        if (p + centralHeaderSize > directoryEnd || read32(bytes + p) != centralHeaderSignature)
            return;
        const uint8* h = bytes + p;
        const uint64_t nameLength = read16(h + 28);
        const uint64_t extraLength = read16(h + 30);
        const uint64_t commentLength = read16(h + 32);
        const uint64_t recordEnd = p + centralHeaderSize + nameLength + extraLength + commentLength;
        if (recordEnd > directoryEnd)
            return;

        auto entry = std::make_unique<Entry>();
        entry->owner = this;
        entry->index = i;
        entry->flags = read16(h + 8);
        entry->method = read16(h + 10);
        entry->time = dosTimeToSeconds(read16(h + 12), read16(h + 14));
        entry->crc32 = read32(h + 16);
        entry->compressedSize = read32(h + 20);
        entry->uncompressedSize = read32(h + 24);
        entry->localHeaderOffset = read32(h + 42);
        entry->name = textOf(h + centralHeaderSize, nameLength);
        entry->comment = textOf(h + centralHeaderSize + nameLength + extraLength, commentLength);
        found.push_back(std::move(entry));
        p = recordEnd;
    }
    for (auto& entry : found)
        entries.add(entry.release());
}

ZipFile::Entry* ZipFile::entryNamed(const String& wanted) const
{
    for (int i = 0; i < entries.size(); ++i)
    {
        if (entries.get(i)->name == wanted)
            return entries.get(i);
    }
    return nullptr;
}

Result ZipFile::extractEntry(uint32_t index, OutputStream& out) const
{
    if (index >= static_cast<uint32_t>(entries.size()))
        return failed();
    const Entry& entry = *entries.get(static_cast<int32_t>(index));
    // Encrypted members and methods other than stored and deflated.
    if ((entry.flags & 1) != 0 || (entry.method != 0 && entry.method != 8))
        return failed();

    const uint8* bytes = image.getData();
    const uint64_t size = static_cast<uint64_t>(image.getSize());
    const uint64_t header = entry.localHeaderOffset;
    if (header + localHeaderSize > size || read32(bytes + header) != localHeaderSignature)
        return failed();
    const uint64_t dataStart = header + localHeaderSize + read16(bytes + header + 26) + read16(bytes + header + 28);
    if (dataStart > size || entry.compressedSize > size - dataStart)
        return failed();
    const uint8* compressed = bytes + dataStart;
    const uint64_t expected = entry.uncompressedSize;
    if (expected > maximumMemberSize)
        return failed();

    // The member reaches out as its only whole copy. A stored member is
    // checked and written straight from the image; a deflated one is
    // inflated twice through a small buffer, first to check it, then into
    // out, so damaged data never costs more than that buffer and nothing is
    // written unless the whole member is intact.
    if (entry.method == 0)
    {
        if (entry.compressedSize != expected)
            return failed();
        const uLong check = crc32(crc32(0L, Z_NULL, 0), compressed, static_cast<uInt>(expected));
        if (static_cast<uint32_t>(check) != entry.crc32)
            return failed();
        if (expected > 0)
            out.writeBytes(compressed, static_cast<int64_t>(expected));
        return out.getStatus();
    }

    if (expected > entry.compressedSize * maximumDeflateRatio + 1024)
        return failed();
    uLong check = crc32(0L, Z_NULL, 0);
    const bool intact = inflateRaw(compressed, entry.compressedSize, expected, [&check](const uint8* data, uInt n) {
        check = crc32(check, data, n);
        return true;
    });
    if (!intact || static_cast<uint32_t>(check) != entry.crc32)
        return failed();
    inflateRaw(compressed, entry.compressedSize, expected,
               [&out](const uint8* data, uInt n) { return out.writeBytes(data, static_cast<int64_t>(n)); });
    return out.getStatus();
}
}
