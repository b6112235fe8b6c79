#pragma once

#include <cstdint>

#include "core/OutputStream.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// A buffered byte sink on a file. The constructor opens an existing file or
// creates a new one and places the position at its end, so the stream
// appends. Small writes collect in the buffer; a write that does not fit
// sends the buffer out and a block of at least the buffer's size goes to the
// file directly.
//
// To replace a file's content, use SafeFileOutputStream, which writes a
// sibling file and renames it over the target only when everything was
// written; emptyFile() truncates in place and is meant for scratch files.
class FileOutputStream : public OutputStream, private Uncopyable
{
public:
    FileOutputStream(const String& path, int64_t bufferSize);
    ~FileOutputStream() override;

    // Writes the text through putText, so its line feeds become "\r\n".
    bool writeCString(const char* text) override;
    bool writeBytes(const void* data, int64_t count) override;
    // Writes out the buffer, then asks the system to store the file (fsync).
    bool flush() override;
    int64_t position() override { return writePosition; }
    bool seek(int64_t newPosition) override;
    // Writes out the buffer, stores the file and closes it; every failure,
    // that of close() included, is kept in the status.
    void close() override;

    // Truncates the file at position 0 (seek(0), then setEndOfFile()).
    Result emptyFile();
    // Truncates the file at the current position.
    Result setEndOfFile();

    bool isOpen() const noexcept { return fileHandle >= 0; }
    const String& getPath() const noexcept { return path; }

protected:
    // Adopts an already open descriptor (positioned at 0, empty file); used
    // by SafeFileOutputStream for its temporary sibling.
    FileOutputStream(const String& path, int descriptor, int64_t bufferSize);

    bool writeBuffer();
    int64_t writeToHandle(const void* data, int64_t count);
    // Writes out the buffer, fsync()s and closes; false when any step failed.
    bool closeHandle();

private:
    void allocateBuffer(int64_t size);
    void open();

    String path;
    int fileHandle = -1;
    char* buffer = nullptr;
    int64_t bufferSize = 0;
    int64_t writePosition = 0;
    int64_t bytesBuffered = 0;
};
}
