#include "core/MemoryOutputStream.h"

#include <cerrno>
#include <cstring>

namespace Pyrix
{
MemoryOutputStream::MemoryOutputStream(HeapBlock<uint8>& target) : target(target)
{}

bool MemoryOutputStream::writeBytes(const void* data, int64_t count)
{
    if (count <= 0)
        return true;
    const int64_t end = writePosition + count;
    if (target.getSize() < end && !target.setSize(end))
    {
        setStatus(Result(false, std::strerror(ENOMEM), 0));
        return false;
    }
    std::memcpy(target.getData() + writePosition, data, static_cast<size_t>(count));
    writePosition = end;
    return true;
}

bool MemoryOutputStream::seek(int64_t newPosition)
{
    if (newPosition < 0)
        return false;
    writePosition = newPosition;
    return true;
}
}
