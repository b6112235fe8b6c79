/*
 * Checks and decodes the saved text of a processor state before it is restored. decode tests the
 * count, the length and the characters before JUCE's decoder sees the text;
 * looksLikeProcessorState then judges the bytes, and isRestorable joins the two, accepting an
 * empty state as well.
 */
#include "standalone/FilterStateText.h"

#include "core/JSON.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ProgramBankFiles.h"

size_t FilterStateText::maximumStateSize()
{
    return static_cast<size_t>(Pyrix::ProgramBankFiles::maximumFileSize + 1);
}

bool FilterStateText::decode(const juce::String& text, juce::MemoryBlock& destination)
{
    destination.reset();
    const int dot = text.indexOfChar('.');
    // Rejects a missing dot (-1) and an empty count, and limits the count to nine digits.
    if (dot <= 0 || dot > 9)
        return false;
    const juce::String count = text.substring(0, dot);
    if (!count.containsOnly("0123456789"))
        return false;
    const auto bytes = static_cast<size_t>(count.getLargeIntValue());
    if (bytes > maximumStateSize())
        return false;

    // The alphabet: '.', 'A'-'Z', 'a'-'z', '0'-'9', '+' for 0 to 63.
    const juce::String characters = text.substring(dot + 1);
    // Rounds up to whole 6-bit characters: 4 bytes are 32 bits, so 37 / 6 gives 6.
    const size_t expected = (bytes * 8 + 5) / 6;
    if (static_cast<size_t>(characters.length()) != expected)
        return false;
    for (auto p = characters.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        const bool inAlphabet =
            c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!inAlphabet)
            return false;
    }
    if (!destination.fromBase64Encoding(text) || destination.getSize() != bytes)
    {
        destination.reset();
        return false;
    }
    return true;
}

bool FilterStateText::looksLikeProcessorState(const juce::MemoryBlock& state)
{
    const size_t size = state.getSize();
    // The shortest state is "{}" and its NUL, and the index size - 2 below relies on this.
    if (size < 3 || size > maximumStateSize())
        return false;
    const auto* bytes = static_cast<const char*>(state.getData());
    if (bytes[0] != '{' || bytes[size - 1] != 0 || bytes[size - 2] != '}')
        return false;
    if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size - 1)))
        return false;
    Pyrix::Variant root;
    const Pyrix::String json(bytes, 0, static_cast<int>(size - 1));
    // The brace test is only a cheap first pass; text such as {x} gets this far and fails in the
    // parser.
    return Pyrix::JSON::parseJsonText(json, root).ok && root.isObject();
}

bool FilterStateText::isRestorable(const juce::String& text)
{
    juce::MemoryBlock state;
    if (!decode(text, state))
        return false;
    return state.isEmpty() || looksLikeProcessorState(state);
}
