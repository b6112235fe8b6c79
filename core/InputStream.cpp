#include "core/InputStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Utf8.h"

namespace Pyrix
{
namespace
{
// readBytes takes an int count: larger requests go in pieces.
int64_t readFully(InputStream& stream, char* destination, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const int piece = static_cast<int>(count - done < INT_MAX ? count - done : INT_MAX);
        const int got = stream.readBytes(destination + done, piece);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}
}

String InputStream::readText(uint64_t count)
{
    if (count >= static_cast<uint64_t>(INT64_MAX))
        return String("");
    char* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(count) + 1, 1));
    if (buffer == nullptr)
        return String("");
    readFully(*this, buffer, static_cast<int64_t>(count));
    String text(buffer);
    std::free(buffer);
    return text;
}

String InputStream::readLine()
{
    std::string line;
    line.reserve(64);
    for (;;)
    {
        char c = 0;
        if (readBytes(&c, 1) != 1 || c == '\0' || c == '\n')
            break;
        if (c == '\r')
        {
            const int64_t afterCarriageReturn = position();
            char next = 0;
            if (readBytes(&next, 1) == 1 && next != '\n')
                seek(afterCarriageReturn);
            break;
        }
        line.push_back(c);
    }
    return String(line.c_str());
}

String InputStream::readRemainingText()
{
    const int64_t remaining = totalSize() - position();
    return readText(remaining > 0 ? static_cast<uint64_t>(remaining) : 0);
}

bool InputStream::readIntoBlock(HeapBlock<char>& block, int chunk)
{
    if (chunk <= 0)
        return atEnd();
    while (!atEnd())
    {
        const int64_t remaining = totalSize() - position();
        const int piece = static_cast<int>(remaining < chunk ? remaining : chunk);
        if (piece <= 0)
            return false;
        const int64_t oldSize = block.getSize();
        if (!block.setSize(oldSize + piece))
            return false;
        const int got = readBytes(block.getData() + oldSize, piece);
        if (got < piece)
            block.setSize(oldSize + (got > 0 ? got : 0));
        if (got <= 0)
            return false;
    }
    return true;
}

bool InputStream::isValidUtf8Remaining()
{
    const int64_t start = position();
    const int64_t remaining = totalSize() - start;
    if (remaining <= 0)
        return true;
    if (remaining > INT32_MAX)
        return false;
    std::string bytes(static_cast<size_t>(remaining), '\0');
    const int64_t got = readFully(*this, bytes.data(), remaining);
    seek(start);
    return isValidUtf8(bytes.data(), static_cast<int32_t>(got), true);
}
}
