#pragma once

#include <cstdint>

#include "core/HeapBlock.h"
#include "core/OutputStream.h"
#include "core/OwnedPointersArray.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// A read-only zip archive held in memory. The constructor copies the image
// and reads its central directory; members are then listed, found by name
// and extracted (stored or deflated) into any OutputStream.
//
// The archive keeps its own copy of the image and extraction only reads it,
// so several threads may extract from one archive at the same time.
//
// A damaged, empty or non-zip image gives an archive without entries. A
// member that cannot be extracted whole and intact (damaged or truncated
// data, data outside the image, a CRC-32 mismatch, an encrypted member, an
// unknown method, or a size above maximumMemberSize) gives the result "KO"
// and nothing is written. Extraction allocates nothing in proportion to the
// member's claimed size: the only whole copy of a member is the one out
// receives.
class ZipFile : private Uncopyable
{
public:
    struct Entry
    {
        ZipFile* owner = nullptr;
        // Index in the central directory (what extractEntry takes).
        uint32_t index = 0;
        // As stored, with '/' separators; folders end with '/'.
        String name;
        String comment;
        uint64_t uncompressedSize = 0;
        uint64_t compressedSize = 0;
        uint32_t crc32 = 0;
        // 0 stored, 8 deflated.
        uint16_t method = 0;
        // Modification time in seconds since 1970 (the stored local time).
        int64_t time = 0;
        // Where the member's local header starts in the image, and its flags.
        uint64_t localHeaderOffset = 0;
        uint16_t flags = 0;
    };

    // The largest member extracted: far above any of the product's own
    // packs, and a bound on what a damaged directory record can claim.
    static constexpr uint64_t maximumMemberSize = uint64_t(64) << 20;

    // Works on its own copy of the size bytes at data.
    ZipFile(const char* data, uint64_t size);
    virtual ~ZipFile();

    int entryCount() const noexcept { return entries.size(); }
    // 0 <= index < entryCount().
    Entry& entryAt(int index) const noexcept { return *entries.get(index); }
    // The first entry of exactly this name (bytes compared), or nullptr.
    Entry* entryNamed(const String& name) const;
    // Inflates the member into out: "KO" when it cannot be read whole and
    // intact, otherwise a copy of out's status after the write.
    Result extractEntry(uint32_t index, OutputStream& out) const;

    // Always "IN_MEMORY_FILE".
    const String& getName() const noexcept { return name; }

private:
    void open();

    String name;
    OwnedPointersArray<Entry> entries;
    HeapBlock<uint8> image;
};
}
