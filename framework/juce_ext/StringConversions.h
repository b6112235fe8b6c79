#pragma once

#include "core/String.h"

#include <juce_core/juce_core.h>

namespace Pyrix::juce_ext
{
// Text crosses the JUCE boundary as UTF-8.

// A juce::String of the text's UTF-8 bytes; empty for the null string.
juce::String toJuceString(const String& text);
// Assigns the converted text to target.
void copyToJuceString(const String& text, juce::String& target);
// The juce::String's UTF-8 text, decoded and encoded again.
String fromJuceString(const juce::String& text);
}
