#pragma once

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
// The service's base address. None is built in: without the override file
// the result is empty and nothing goes to the network. The optional override
// file "sharvo_service_url.txt" in "VDK/Sonavel/Corvane" under the user's
// documents folder is read on every call; its text, trimmed, is taken only
// when it is an "https://" address. Anything else is ignored with a line on
// standard error.
juce::String getSharvoServiceUrl();

// The override file's location.
juce::File getSharvoServiceUrlFile();
// The address an override text gives ("" when it is not accepted).
juce::String parseServiceAddressOverride(const juce::String& text);
}
