#include "online/service/Base64.h"

#include <stdexcept>

namespace Pyrix::online
{
namespace
{
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    if (c == '=')
        return 0;
    throw std::runtime_error("Base64::decode input holds a character outside the alphabet");
}
}

std::string Base64::decode(const std::string& text)
{
    if (text.size() % 4 != 0)
        throw std::runtime_error("Base64::decode input data size is not a multiple of 4");
    if (text.empty())
        return std::string();
    std::size_t outputLength = text.size() / 4 * 3;
    if (text[text.size() - 1] == '=')
        --outputLength;
    if (text[text.size() - 2] == '=')
        --outputLength;

    std::string output(outputLength, '\0');
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size(); i += 4)
    {
        const unsigned bits =
            (static_cast<unsigned>(sextet(text[i])) << 18) | (static_cast<unsigned>(sextet(text[i + 1])) << 12) |
            (static_cast<unsigned>(sextet(text[i + 2])) << 6) | static_cast<unsigned>(sextet(text[i + 3]));
        for (int shift = 16; shift >= 0; shift -= 8)
            if (written < outputLength)
                output[written++] = static_cast<char>((bits >> shift) & 0xff);
    }
    return output;
}
}
