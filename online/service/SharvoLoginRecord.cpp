/*
 * Keeps the session that a login fills and requests read back. A token is accepted only after its
 * payload has been decoded, so the subject and expiry come from the token itself. Each accessor
 * takes the lock once, so separate getters may straddle a change made in between.
 */
#include "online/service/SharvoLoginRecord.h"

#include "online/service/JwtToken.h"

namespace Pyrix::online
{
SharvoLoginRecord& SharvoLoginRecord::getInstance()
{
    static SharvoLoginRecord record;
    return record;
}

void SharvoLoginRecord::clear()
{
    const juce::ScopedLock lock(mLock);
    mToken = {};
    mSubject = {};
    mEmail = {};
    mUserName = {};
    mProductVersion = {};
    mExpiryMs = 0;
}

void SharvoLoginRecord::setFromToken(const juce::String& token, const juce::String& email, const juce::String& userName)
{
    const juce::ScopedLock lock(mLock);
    // Emptied before decoding, so that either early return below leaves no earlier token usable.
    mToken = {};
    mSubject = {};
    mExpiryMs = 0;
    const juce::var payload = decodeJwtPayload(token);
    int64_t seconds = 0;
    if (!readExpirySeconds(payload, seconds))
        return;
    const juce::var sub = payload.getProperty("sub", juce::var());
    if (!sub.isString())
        return;
    mToken = token;
    mSubject = sub.toString();
    mEmail = email;
    mUserName = userName;
    // The claim counts seconds, the field milliseconds: 1700000000 becomes 1700000000000.
    mExpiryMs = seconds * 1000;
}

void SharvoLoginRecord::setProductVersion(const juce::String& version)
{
    const juce::ScopedLock lock(mLock);
    mProductVersion = version;
}

bool SharvoLoginRecord::holdsLogin() const
{
    const juce::ScopedLock lock(mLock);
    // The expiry is not consulted: an expired token still counts.
    return mToken.isNotEmpty() && mSubject.isNotEmpty() && mEmail.isNotEmpty();
}

SharvoLoginRecord::Fields SharvoLoginRecord::copy() const
{
    const juce::ScopedLock lock(mLock);
    return {mToken, mSubject, mEmail, mUserName, mProductVersion, mExpiryMs};
}

juce::String SharvoLoginRecord::getToken() const
{
    const juce::ScopedLock lock(mLock);
    return mToken;
}

juce::String SharvoLoginRecord::getEmail() const
{
    const juce::ScopedLock lock(mLock);
    return mEmail;
}
}
