// Opens arbitrary bytes as an in-memory zip archive and extracts every
// member. A member either extracts whole (as many bytes as its directory
// record announces) or gives "KO" and writes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "core/ZipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pyrix::ZipFile zip(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < zip.entryCount(); ++i)
    {
        const Pyrix::ZipFile::Entry& entry = zip.entryAt(i);
        if (zip.entryNamed(entry.name) == nullptr && !entry.name.isNull())
            std::abort();

        Pyrix::HeapBlock<Pyrix::uint8> block;
        Pyrix::MemoryOutputStream out(block);
        const Pyrix::Result result = zip.extractEntry(entry.index, out);
        if (result.ok)
        {
            if (static_cast<uint64_t>(block.getSize()) != entry.uncompressedSize)
                std::abort();
        }
        else if (block.getSize() != 0 || !(result.message == Pyrix::String("KO")))
            std::abort();
    }
    Pyrix::HeapBlock<Pyrix::uint8> block;
    Pyrix::MemoryOutputStream out(block);
    if (zip.extractEntry(static_cast<uint32_t>(zip.entryCount()), out).ok)
        std::abort();
    return 0;
}
