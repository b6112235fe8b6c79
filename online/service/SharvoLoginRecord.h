#pragma once

#include <cstdint>

#include <juce_core/juce_core.h>

namespace Pyrix::online
{
// The process's login to the preset-sharing service: the bearer token, its
// claims, the account it was made for and the product version at login. One
// instance per process (getInstance); every field is read and written under
// its re-entrant lock, and nothing else runs under that lock.
class SharvoLoginRecord
{
public:
    // The one record of the process, built on first use and kept to exit.
    static SharvoLoginRecord& getInstance();

    SharvoLoginRecord() = default;
    SharvoLoginRecord(const SharvoLoginRecord&) = delete;
    SharvoLoginRecord& operator=(const SharvoLoginRecord&) = delete;

    // Empties every text and sets the expiry to 0.
    void clear();
    // Stores a token and its user when the token's payload has a text "sub"
    // and an integer "exp"; otherwise leaves the record without a login (the
    // token, subject and expiry emptied; e-mail, user and version kept).
    void setFromToken(const juce::String& token, const juce::String& email, const juce::String& userName);
    void setProductVersion(const juce::String& version);

    // Token, subject and e-mail all present.
    bool holdsLogin() const;

    struct Fields
    {
        juce::String token, subject, email, userName, productVersion;
        int64_t expiryMs = 0;
    };
    Fields copy() const;
    juce::String getToken() const;
    juce::String getEmail() const;

    juce::String mToken;
    juce::String mSubject;
    juce::String mEmail;
    juce::String mUserName;
    juce::String mProductVersion;
    int64_t mExpiryMs = 0;
    juce::CriticalSection mLock;
};
}
