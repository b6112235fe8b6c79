#pragma once

#include <cstdint>

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
// The service's tokens are JSON Web Tokens: three parts joined by "."; the
// middle one is Base64 (either alphabet, "=" padding optional) of a JSON
// object whose "sub" and "exp" (seconds since 1970 UTC) the client reads.
// No signature is checked: the client only reads its own session's claims.

// The payload as JSON, or a void value (empty token, not three parts, not
// Base64, not JSON).
juce::var decodeJwtPayload(const juce::String& token);

// The payload's "exp" as an integer, when it is one (not text, no fraction).
bool readExpirySeconds(const juce::var& payload, int64_t& seconds);

// True when the token's "exp" x 1000 is later than now + minutes x 60000.
bool isTokenValidFor(const juce::String& token, int minutes);
// True when expiryMs is later than now + minutes x 60000.
bool expiresLaterThan(int64_t expiryMs, int minutes);
}
