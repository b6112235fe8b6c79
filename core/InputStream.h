#pragma once

#include <cstdint>

#include "core/HeapBlock.h"
#include "core/String.h"

namespace Pyrix
{
// Abstract byte source. Streams never throw: a failing system call is kept in
// the stream's status and the operation delivers 0 or fewer bytes. The text
// conveniences below are built on the five pure operations.
class InputStream
{
public:
    virtual ~InputStream() = default;

    // Reads up to count bytes into destination; answers the bytes delivered.
    virtual int readBytes(void* destination, int count) = 0;
    virtual int64_t position() = 0;
    virtual bool seek(int64_t newPosition) = 0;
    virtual bool atEnd() = 0;
    // Negative when unknown.
    virtual int64_t totalSize() = 0;

    // Reads count bytes and answers the text up to the first NUL byte among
    // them (bytes not delivered count as NUL).
    virtual String readText(uint64_t count);
    // One line without its end; "\r\n", "\n", a lone "\r" and a NUL byte end
    // a line. At the end of the stream the text is empty.
    virtual String readLine();
    // readText of everything from the position to the end.
    virtual String readRemainingText();
    // Appends the rest of the stream to block in pieces of at most chunk
    // bytes; true when the end was reached, false when a read delivered
    // nothing before it.
    virtual bool readIntoBlock(HeapBlock<char>& block, int chunk);
    // Whether the rest of the stream is valid UTF-8 over its whole length;
    // the position is left where it was.
    virtual bool isValidUtf8Remaining();
};
}
