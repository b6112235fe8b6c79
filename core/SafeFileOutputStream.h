#pragma once

#include <cstdint>

#include "core/File.h"
#include "core/FileOutputStream.h"
#include "core/Result.h"

namespace Pyrix
{
// Replaces a file's content without ever leaving it half written: the bytes
// go to a new temporary file next to the target, and only when all of them
// were written, stored (fsync) and the file closed without error is it
// renamed over the target. Until then, and after any failure, the target
// keeps its old content; a crash leaves at most a stray temporary sibling,
// which the next successful write of that file removes.
//
// Usage by the writers of bank, bindings and state files:
//
//     SafeFileOutputStream out(target);
//     out << jsonText;
//     const Result written = out.commit();   // "OK" or the first failure
//
// close() commits too (its failure lands in getStatus()); a stream destroyed
// without commit() or close() discards what it wrote and leaves the target
// as it was. The replaced file keeps the permissions of the old one.
//
// A target that is a symbolic link stays one: the file it points to is
// replaced (its temporary sibling lies next to that file). The temporary
// file is named "<file name>.tmp-<process id>-<counter>"; one left behind
// by a process killed in the middle of a write is removed by the next
// successful write of the same file (siblings of running processes are
// kept: they may belong to a write in progress).
class SafeFileOutputStream : public FileOutputStream
{
public:
    explicit SafeFileOutputStream(const File& target, int64_t bufferSize = 16384);
    ~SafeFileOutputStream() override;

    // Writes out the buffer, fsyncs and closes the temporary file and renames
    // it over the target. Answers "OK", or the first failure of the whole
    // write (status of the stream, or of the fsync, close or rename); on
    // failure the temporary file is removed and the target is unchanged.
    // Only the first call does anything; later calls answer the same result.
    Result commit();
    // Drops the temporary file; the target stays as it was.
    void abandon();
    // commit(), keeping a failure in the status.
    void close() override;

    const File& getTarget() const noexcept { return target; }

    // One-call forms: the whole content replaced, or nothing changed.
    // The text's bytes are written as they are (no line-end conversion).
    static Result replaceFileContent(const File& target, const String& text);
    static Result replaceFileContent(const File& target, const void* data, int64_t size);

private:
    struct Temporary
    {
        String path;
        // The file the rename replaces (the target, or what it links to).
        String replaced;
        int descriptor;
    };
    SafeFileOutputStream(const File& target, const Temporary& temporary, int64_t bufferSize);
    static Temporary createTemporarySibling(const File& target);

    File target;
    String temporaryPath;
    String replacedPath;
    bool finished = false;
    Result outcome;
};
}
