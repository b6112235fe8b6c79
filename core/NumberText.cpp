#include "core/NumberText.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include <locale.h>

namespace Pyrix
{
namespace
{
// The C library's formatted print follows the calling thread's locale
// (LC_NUMERIC), which a host may have set to one with a decimal comma. The
// printing functions switch the calling thread alone to the classic locale for
// the duration of the call, so other threads are not affected.
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

class ClassicLocaleScope
{
public:
    ClassicLocaleScope()
        : previous(classicLocale() != static_cast<locale_t>(0) ? uselocale(classicLocale()) : static_cast<locale_t>(0))
    {}
    ~ClassicLocaleScope()
    {
        if (previous != static_cast<locale_t>(0))
            uselocale(previous);
    }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t previous;
};

// A stream over the text that reads with the classic conventions whatever the
// global C++ locale is.
std::istringstream classicStream(const char* text, size_t length)
{
    std::istringstream stream(std::string(text, length));
    stream.imbue(std::locale::classic());
    return stream;
}

template <typename T>
T readLeading(const char* text)
{
    auto stream = classicStream(text, std::strlen(text));
    T value{};
    stream >> value;
    if (stream.fail())
    {
        // Nothing readable gives 0. A number beyond the type's range leaves
        // the limit the extraction stored (the largest finite magnitude for
        // float and double, the 32-bit limits for int).
        if (value == std::numeric_limits<T>::max() || value == std::numeric_limits<T>::lowest())
            return value;
        return T{};
    }
    return value;
}

bool wholeTextIsDouble(const char* text, size_t length)
{
    auto stream = classicStream(text, length);
    double value = 0.0;
    stream >> value;
    return !stream.fail() && stream.eof();
}
}

int32_t parseInt(const char* text)
{
    return readLeading<int32_t>(text);
}

float parseFloat(const char* text)
{
    return readLeading<float>(text);
}

double parseDouble(const char* text)
{
    return readLeading<double>(text);
}

bool isDoubleText(const char* text)
{
    return wholeTextIsDouble(text, std::strlen(text));
}

bool isDoubleText(const char* text, int32_t byteLength)
{
    if (byteLength <= 0)
        return false;
    return wholeTextIsDouble(text, static_cast<size_t>(byteLength));
}

int32_t formatInto(char* destination, const char* format, ...)
{
    ClassicLocaleScope classic;
    va_list arguments;
    va_start(arguments, format);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    const int written = std::vsprintf(destination, format, arguments);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    va_end(arguments);
    return written < 0 ? -1 : static_cast<int32_t>(written);
}

int32_t formattedLength(const char* format, ...)
{
    ClassicLocaleScope classic;
    va_list arguments;
    va_start(arguments, format);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    va_end(arguments);
    return length < 0 ? -1 : static_cast<int32_t>(length);
}
}
