/*
 * Carries success or failure as a plain value, and builds one from errno, which is copied before a
 * later call can change it.
 */
#include "core/Result.h"

#include <cerrno>
#include <cstring>

namespace Pyrix
{
Result::Result(bool ok, const String& message, int32_t code) : ok(ok), code(code), message(message)
{}

Result& Result::operator=(const Result& other)
{
    if (this != &other)
    {
        message = other.message;
        ok = other.ok;
        code = other.code;
    }
    return *this;
}

Result Result::fromLastError()
{
    const int error = errno;
    if (error == 0)
        return Result(true, "OK", 0);

    // The system's text for the error, in the language of the user's locale.
    char text[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    // This variant returns the text and may leave the buffer unused; the other fills the buffer
    // and returns 0.
    const char* message = strerror_r(error, text, sizeof(text) - 1);
#else
    const char* message = strerror_r(error, text, sizeof(text) - 1) == 0 ? text : "";
#endif
    return Result(false, String(message != nullptr ? message : ""), 0);
}
}
