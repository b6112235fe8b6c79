#pragma once

#include <cstdint>

namespace Pyrix
{
// Milliseconds since 1970-01-01 00:00 UTC by the system clock (whole seconds
// x 1000 + the milliseconds of the current second). Callable from any thread.
int64_t nowInMilliseconds() noexcept;
}
