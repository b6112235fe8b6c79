#pragma once

#include <juce_core/juce_core.h>

// The processor state as the settings file keeps it under "filterState":
// JUCE's MemoryBlock base-64 text ("<byte count>.<6-bit characters>").
//
// JUCE's own decoder trusts the byte count in front of the dot: a negative
// or huge count in a damaged file makes it allocate gigabytes or fail
// outright. The text is therefore checked first: the count is decimal, at
// most the size of the largest state the processor accepts, and the number
// of characters after the dot is exactly the one that many bytes need.
class FilterStateText
{
public:
    // The largest state a restore accepts (the size of the largest bank file
    // and the state's terminating NUL, as for a host state).
    static size_t maximumStateSize();

    // Decodes text into destination. False (destination empty) when the text
    // is not such a text; "0." decodes to no bytes and is valid.
    static bool decode(const juce::String& text, juce::MemoryBlock& destination);

    // Whether the bytes have the shape of the processor's state: UTF-8 JSON
    // text of an object, ending in a NUL byte.
    static bool looksLikeProcessorState(const juce::MemoryBlock& state);

    // Both: the text decodes, and to no bytes or to a state.
    static bool isRestorable(const juce::String& text);
};
