#pragma once

#include <string>

namespace Pyrix::online
{
// Base64 of RFC 4648. Decoding reads both alphabets: the standard one ("+",
// "/") and the URL-safe one of JSON Web Tokens ("-", "_").
class Base64
{
public:
    // Throws std::runtime_error for a length that is not a multiple of 4
    // ("Base64::decode input data size is not a multiple of 4") or a
    // character outside both alphabets. "=" counts as 0; the output loses one
    // byte for each of the last two characters that is "=".
    static std::string decode(const std::string& text);
};
}
