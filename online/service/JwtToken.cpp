#include "online/service/JwtToken.h"

#include <exception>

#include "online/service/Base64.h"
#include "online/service/ByteBlocks.h"

namespace Pyrix::online
{
juce::var decodeJwtPayload(const juce::String& token)
{
    if (token.isEmpty())
        return {};
    juce::StringArray parts;
    parts.addTokens(token, ".", "");
    if (parts.size() != 3)
        return {};
    std::string payload = parts[1].toStdString();
    while (payload.size() % 4 != 0)
        payload += '=';
    try
    {
        const std::string json = Base64::decode(payload);
        return juce::JSON::parse(textFromUtf8Bytes(json.data(), json.size()));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

bool readExpirySeconds(const juce::var& payload, int64_t& seconds)
{
    if (!payload.isObject() || payload.isArray())
        return false;
    const juce::var exp = payload.getProperty("exp", juce::var());
    if (!exp.isInt() && !exp.isInt64())
        return false;
    seconds = static_cast<int64_t>(static_cast<juce::int64>(exp));
    return true;
}

bool isTokenValidFor(const juce::String& token, int minutes)
{
    int64_t seconds = 0;
    if (!readExpirySeconds(decodeJwtPayload(token), seconds))
        return false;
    return expiresLaterThan(seconds * 1000, minutes);
}

bool expiresLaterThan(int64_t expiryMs, int minutes)
{
    return expiryMs > juce::Time::currentTimeMillis() + static_cast<int64_t>(minutes) * 60000;
}
}
