#pragma once

#include <cstdint>

#include "core/InputStream.h"
#include "core/Result.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// Reads a file. Opening a missing file (or a folder) leaves the stream
// closed with the system's text in the status; it then delivers nothing.
class FileInputStream : public InputStream, private Uncopyable
{
public:
    explicit FileInputStream(const String& path);
    ~FileInputStream() override;

    int readBytes(void* destination, int count) override;
    int64_t position() override { return readPosition; }
    // Clamped to 0 .. totalSize(); always true.
    bool seek(int64_t newPosition) override;
    bool atEnd() override;
    // The file's size (0 when it is not open).
    int64_t totalSize() override;

    void close();
    bool isOpen() const noexcept { return fileHandle >= 0; }
    const Result& getStatus() const noexcept { return status; }
    const String& getPath() const noexcept { return path; }

private:
    void open();

    String path;
    int fileHandle = -1;
    int64_t readPosition = 0;
    bool seekPending = true;
    Result status;
};
}
