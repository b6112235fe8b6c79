#include "online/service/ByteBlocks.h"

#include "core/Utf8.h"

#include <cstring>
#include <limits>

namespace Pyrix::online
{
void textToBlock(const juce::String& text, HeapBlock<uint8>& block)
{
    const auto bytes = static_cast<int64_t>(text.getNumBytesAsUTF8());
    block.setSize(bytes);
    if (bytes > 0)
        std::memcpy(block.getData(), text.toRawUTF8(), static_cast<std::size_t>(bytes));
}

juce::String blockToText(const HeapBlock<uint8>& block)
{
    if (block.getSize() <= 0)
        return {};
    return textFromUtf8Bytes(reinterpret_cast<const char*>(block.getData()), static_cast<std::size_t>(block.getSize()));
}

// Two checks: the first refuses a NUL before the end (JUCE's own check stops
// there, its conversion does not), the second is exactly what JUCE's
// conversion requires of its input.
juce::String textFromUtf8Bytes(const char* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) ||
        !isValidUtf8(bytes, static_cast<int32_t>(size), true) ||
        !juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return {};
    return juce::String::fromUTF8(bytes, static_cast<int>(size));
}

void readFileToBlock(const juce::File& file, HeapBlock<uint8>& block)
{
    juce::FileInputStream stream(file);
    const int64_t size = file.getSize();
    // The single read takes an int count: files of 2 GiB or more are not
    // read at all rather than cut.
    if (size >= static_cast<int64_t>(std::numeric_limits<int>::max()))
    {
        block.setSize(0);
        return;
    }
    block.setSize(size);
    if (size > 0 && stream.openedOk())
        (void)stream.read(block.getData(), static_cast<int>(size));
}

juce::Result writeBlockToFile(const juce::File& file, const HeapBlock<uint8>& block, bool replaceExisting)
{
    juce::FileOutputStream stream(file, 16384);
    if (replaceExisting)
    {
        stream.setPosition(0);
        const juce::Result truncated = stream.truncate();
        if (truncated.failed())
            return truncated;
    }
    const bool written = stream.openedOk() &&
                         stream.write(block.getData() != nullptr ? block.getData() : reinterpret_cast<const uint8*>(""),
                                      static_cast<std::size_t>(block.getSize()));
    if (!written)
        return juce::Result::fail("Error writing file: " + file.getFullPathName());
    return juce::Result::ok();
}
}
