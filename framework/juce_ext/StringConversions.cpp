/*
 * Converts between the two string types by way of UTF-8. The null string is caught before its
 * bytes are read.
 */
#include "framework/juce_ext/StringConversions.h"

namespace Pyrix::juce_ext
{
juce::String toJuceString(const String& text)
{
    if (text.isNull())
        return {};
    return juce::String::fromUTF8(text.cString(), static_cast<int>(text.sizeInBytes(false)));
}

void copyToJuceString(const String& text, juce::String& target)
{
    target = toJuceString(text);
}

String fromJuceString(const juce::String& text)
{
    return String(text.toRawUTF8());
}
}
