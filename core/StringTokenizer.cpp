#include "core/StringTokenizer.h"

namespace Pyrix
{
namespace
{
String characterText(char c)
{
    return String(CharPointer<0>::fromCodePoint(static_cast<uint8_t>(c)));
}
}

StringTokenizer::StringTokenizer(const String& source, char delimiterCharacter, bool returnDelimiters)
    : text(returnDelimiters || source.isNull() ? source
                                               : source.trimCharacter(static_cast<uint8_t>(delimiterCharacter))),
      delimiter(characterText(delimiterCharacter)), returnDelimiters(returnDelimiters)
{}

StringTokenizer::StringTokenizer(const String& source, const String& delimiterText, bool returnDelimiters)
    : text(returnDelimiters || source.isNull() || delimiterText.isNull() ? source : source.trimText(delimiterText)),
      delimiter(delimiterText), returnDelimiters(returnDelimiters)
{}

bool StringTokenizer::hasMoreTokens() const noexcept
{
    return position < text.length();
}

String StringTokenizer::nextToken()
{
    const int64_t n = text.length();
    const int64_t d = delimiter.length();
    int64_t found = text.indexOf(delimiter, position);

    if (returnDelimiters)
    {
        if (found < 0)
            found = n;
        if (found == position && d > 0)
        {
            position = found + d;
            return delimiter;
        }
        String token = text.substring(position, found);
        position = found;
        return token;
    }

    if (found < 0)
    {
        String token = text.substring(position, n);
        position = n;
        return token;
    }
    String token = text.substring(position, found);
    position = found + d;
    while (d > 0 && position < n && text.matchesAt(delimiter, position))
        position += d;
    return token;
}
}
