#pragma once

#include <cstdint>

#include "core/Result.h"
#include "core/String.h"

namespace Pyrix
{
// Abstract byte sink with the text conveniences. Streams never throw: a
// failing system call replaces the status and the operation answers false;
// callers test getStatus() once the work is done.
class OutputStream
{
public:
    OutputStream();
    virtual ~OutputStream() = default;

    // The text's bytes up to its NUL.
    virtual bool writeCString(const char* text);

    // Binary values, least significant byte first. The 16-bit character type
    // is char16_t (a UTF-16 unit); bool is one byte.
    virtual bool writeValue(char16_t value);
    virtual bool writeValue(char value);
    virtual bool writeValue(unsigned char value);
    virtual bool writeValue(double value);
    virtual bool writeValue(float value);
    virtual bool writeValue(uint64_t value);
    virtual bool writeValue(int64_t value);
    virtual bool writeValue(uint32_t value);
    virtual bool writeValue(int32_t value);
    virtual bool writeValue(uint16_t value);
    virtual bool writeValue(int16_t value);
    virtual bool writeValue(bool value);

    // UTF-8 text with Windows line ends: a line feed not already preceded by
    // a carriage return is written as "\r\n". A null text writes nothing.
    virtual bool putText(const String& text);
    // As above, or as UTF-16LE units (optionally after the mark FF FE).
    virtual bool putText(const String& text, bool asUtf16, bool writeByteOrderMark);

    virtual bool writeBytes(const void* data, int64_t count) = 0;
    // Writes out what is buffered and asks the system to store it.
    virtual bool flush() = 0;
    virtual int64_t position() = 0;
    virtual bool seek(int64_t newPosition) = 0;
    virtual void close();

    // Each value as text through putText; doubles and floats with "%f"
    // (exactly zero as "0"), integers in decimal, bools as "true"/"false",
    // char and unsigned char as the one character of that code point.
    virtual OutputStream& operator<<(const String& text);
    virtual OutputStream& operator<<(const char* text);
    virtual OutputStream& operator<<(char16_t value);
    virtual OutputStream& operator<<(char value);
    virtual OutputStream& operator<<(unsigned char value);
    virtual OutputStream& operator<<(double value);
    virtual OutputStream& operator<<(float value);
    virtual OutputStream& operator<<(uint64_t value);
    virtual OutputStream& operator<<(int64_t value);
    virtual OutputStream& operator<<(uint32_t value);
    virtual OutputStream& operator<<(int32_t value);
    virtual OutputStream& operator<<(uint16_t value);
    virtual OutputStream& operator<<(int16_t value);
    virtual OutputStream& operator<<(bool value);

    const Result& getStatus() const noexcept { return status; }
    void setStatus(const Result& newStatus) { status = newStatus; }

protected:
    Result status;
};
}
