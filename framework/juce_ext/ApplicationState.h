#pragma once

#include <juce_core/juce_core.h>

namespace Pyrix::juce_ext
{
class AudioApplication;

// The plug-in state of an application, as the host keeps it: the current
// program as program JSON with a "Session Metadata" member, one line of
// UTF-8 followed by one 0 byte. Restoring sets the session values, then
// stores the program in the bank list and applies it, through the
// application's operations and hooks. The application's
// getStateInformation and setStateInformation come here.
class ApplicationState
{
public:
    explicit ApplicationState(AudioApplication& owner);

    ApplicationState(const ApplicationState&) = delete;
    ApplicationState& operator=(const ApplicationState&) = delete;

    void getStateInformation(juce::MemoryBlock& destination);
    // Reads such a block of at most ProgramBankFiles::maximumFileSize bytes
    // of text; anything else leaves the application as it was.
    void setStateInformation(const void* data, int sizeInBytes);

private:
    AudioApplication& owner;
};
}
