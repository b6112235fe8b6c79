#pragma once

#include <cstdint>

#include "core/String.h"

namespace Pyrix
{
// Splits a text at a delimiter. Without returnDelimiters, the delimiter's
// runs at both ends are trimmed first and runs inside yield no empty tokens;
// with it, every delimiter comes back as a token of its own.
//
//     StringTokenizer parts(version, '.', false);
//     while (parts.hasMoreTokens())
//         use(parts.nextToken());
class StringTokenizer
{
public:
    // delimiter: one ASCII character.
    StringTokenizer(const String& text, char delimiter, bool returnDelimiters);
    StringTokenizer(const String& text, const String& delimiter, bool returnDelimiters);

    bool hasMoreTokens() const noexcept;
    // Call only while hasMoreTokens() is true.
    String nextToken();

private:
    String text;
    String delimiter;
    int64_t position = 0;
    bool returnDelimiters;
};
}
