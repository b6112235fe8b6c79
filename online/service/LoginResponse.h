#pragma once

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
// What the token login hands back besides its result.
struct LoginResponse
{
    // The HTTP status as JUCE reports it (0 when no answer came).
    int statusCode = 0;
    // The service's bearer token from the "authorization" header; set on success.
    juce::String token;
    // The body's "username"; set on success.
    juce::String username;
};
}
