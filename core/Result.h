#pragma once

#include <cstdint>

#include "core/String.h"

namespace Pyrix
{
// The outcome of a fallible operation: a success flag, a code (0 in every
// result the system builds) and a message ("OK" on success by convention).
// A plain value; copies share the message text.
class Result
{
public:
    Result(bool ok, const String& message, int32_t code = 0);
    Result(const Result& other) = default;
    Result& operator=(const Result& other);
    ~Result() = default;

    // The result for the calling thread's last system error (errno): success
    // with "OK" when it is 0, otherwise failure with the system's text.
    // Call it right after the failed system call, on the same thread.
    static Result fromLastError();

    bool ok;
    int32_t code;
    String message;
};
}
