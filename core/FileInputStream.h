#pragma once

#include <cstdint>

#include "core/InputStream.h"
#include "core/Result.h"
#include "core/Uncopyable.h"

namespace Pyrix
{
// Reads a file. This is the one way files of outside input (banks, programs,
// bindings, packs, audio files) are opened: only a regular file is read.
// Opening a missing file, a folder, a FIFO, a device or a socket leaves the
// stream closed with the reason in the status ("Is a directory", "Not a
// regular file: a FIFO", ...); it then delivers nothing. The open never
// waits: a FIFO without a writer or a device named like a document cannot
// block the reading thread.
class FileInputStream : public InputStream, private Uncopyable
{
public:
    // The cap readTextFile is usually given: far above any document the
    // product writes, far below what would strain the memory.
    static constexpr int64_t defaultMaximumTextSize = int64_t(16) << 20;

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

    // The whole text of the file at path (up to its first NUL byte), read
    // only when it is a regular file of at most maximumSize bytes. "OK", or
    // why not (the stream's status, or "File too large: <size> bytes, at most
    // <maximumSize>" before anything is read); text is then empty.
    static Result readTextFile(const String& path, int64_t maximumSize, String& text);

private:
    void open();

    String path;
    int fileHandle = -1;
    int64_t readPosition = 0;
    bool seekPending = true;
    Result status;
};
}
