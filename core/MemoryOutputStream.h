#pragma once

#include <cstdint>

#include "core/HeapBlock.h"
#include "core/OutputStream.h"

namespace Pyrix
{
// Writes into the caller's byte block, growing it as needed. The block is not
// owned and must outlive the stream.
class MemoryOutputStream : public OutputStream
{
public:
    explicit MemoryOutputStream(HeapBlock<uint8>& target);

    // Grows the block to position + count when smaller and copies the bytes
    // at the position. False only when the block cannot grow.
    bool writeBytes(const void* data, int64_t count) override;
    bool flush() override { return true; }
    void close() override {}
    int64_t position() override { return writePosition; }
    // Any position from 0 on, beyond the end included; false for a negative one.
    bool seek(int64_t newPosition) override;

private:
    int64_t writePosition = 0;
    HeapBlock<uint8>& target;
};
}
