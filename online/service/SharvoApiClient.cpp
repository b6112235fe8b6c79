#include "online/service/SharvoApiClient.h"

#include <memory>

#include "online/service/SharvoLoginRecord.h"

namespace Pyrix::online
{
std::atomic<bool> SharvoApiClient::plainHttpOnLoopbackAllowed{false};

const char* const SharvoApiClient::endpointPaths[numEndpoints] = {"/v1/register",
                                                                  "/v1/login",
                                                                  "/v1/login_v2",
                                                                  "/v1/presets",
                                                                  "/v1/presets/multiple",
                                                                  "/v1/presets/folders",
                                                                  "/v1/presets/folders_one_shot",
                                                                  "/v1/actions/download",
                                                                  "/v1/actions/like",
                                                                  "/v1/user_actions/follow",
                                                                  "/v1/user_info",
                                                                  "/v1/user_following/followers",
                                                                  "/v1/user_following/followees",
                                                                  "/v1/kesto_jobs",
                                                                  "/v1/usage_reports",
                                                                  "/v1/search_user"};

SharvoApiClient::SharvoApiClient(const juce::String& key, const juce::String& baseAddress, const juce::String& name,
                                 const juce::String& version, const juce::String& apiVersion,
                                 const juce::File& tokenCache, const juce::File& reportDatabase,
                                 const juce::File& imageCache, const juce::String& system)
    : productKey(key), productName(name), productVersion(version), presetApiVersion(apiVersion),
      systemInformation(system), tokenCacheFile(tokenCache), reportDatabaseFile(reportDatabase),
      imageCacheFolder(imageCache)
{
    for (int i = 0; i < numEndpoints; ++i)
        endpoints[static_cast<std::size_t>(i)] = baseAddress + endpointPaths[i];
}

juce::String SharvoApiClient::makeSystemInformation(const juce::String& wrapperTypeDescription,
                                                    const juce::String& hostDescription)
{
    return wrapperTypeDescription + "||" + juce::SystemStats::getOperatingSystemName() + "||" + hostDescription;
}

SharvoApiClient SharvoApiClient::composeHeaders(const SharvoApiClient& configuration)
{
    SharvoApiClient copy(configuration);
    copy.headerText = "VDK-Product-Name: " + configuration.productName +
                      "\nVDK-Product-Version: " + configuration.productVersion +
                      "\nVDK-Preset-API-Version: " + configuration.presetApiVersion +
                      "\nVDK-System-Information: " + configuration.systemInformation;
    return copy;
}

juce::String SharvoApiClient::buildRequestHeaders(const juce::String& headerText, const juce::URL& url,
                                                  const juce::String& token, bool jsonBody)
{
    juce::String text = headerText;
    text << "\nauthorization: Bearer " << token;
    text << "\norigin: " << url.getScheme() << "://" << url.getDomain();
    if (url.getPort() != 0)
        text << ":" << juce::String(url.getPort());
    if (jsonBody)
        text << "\nContent-Type: application/json";
    return text;
}

void SharvoApiClient::allowPlainHttpOnLoopbackForTesting(bool allow) noexcept
{
    plainHttpOnLoopbackAllowed.store(allow);
}

bool SharvoApiClient::isAcceptedAddress(const juce::String& address)
{
    if (address.startsWith("https://") && address.length() > 8)
        return true;
    if (!plainHttpOnLoopbackAllowed.load() || !address.startsWith("http://"))
        return false;
    const juce::String domain = juce::URL(address).getDomain();
    return domain == "127.0.0.1" || domain == "localhost" || domain == "[::1]" || domain == "::1";
}

bool SharvoApiClient::hasServiceAddress() const
{
    return isAcceptedAddress(endpoints[0]);
}

juce::Result SharvoApiClient::refuseUnusableAddress(const juce::URL& url) const
{
    if (isAcceptedAddress(url.toString(false)))
        return juce::Result::ok();
    return juce::Result::fail(connectionErrorMessage);
}

juce::Result SharvoApiClient::sendRequest(const juce::URL& url, const juce::URL::InputStreamOptions& options,
                                          juce::var* response, SharvoLoginRecord& session) const
{
    if (const juce::Result usable = refuseUnusableAddress(url); usable.failed())
        return usable;

    int localStatus = 0;
    int* status = options.getStatusCode() != nullptr ? options.getStatusCode() : &localStatus;
    *status = 0;
    const juce::String token = session.getToken();
    const bool jsonBody = options.getParameterHandling() != juce::URL::ParameterHandling::inPostData;
    // No redirects: the bearer token goes to the configured service only.
    const auto extended =
        options.withStatusCode(status).withConnectionTimeoutMs(timeoutMs).withNumRedirectsToFollow(0).withExtraHeaders(
            buildRequestHeaders(headerText, url, token, jsonBody));

    std::unique_ptr<juce::InputStream> stream = url.createInputStream(extended);
    if (stream == nullptr)
        return juce::Result::fail(connectionErrorMessage);

    juce::var localResponse;
    juce::var& parsed = response != nullptr ? *response : localResponse;
    const juce::Result parseResult = juce::JSON::parse(stream->readEntireStreamAsString(), parsed);

    const int code = *status;
    if (code >= 200 && code <= 299)
        return juce::Result::ok();
    if (code == 401)
        session.clear();
    if (code == 500)
        return juce::Result::fail(serverErrorMessage);
    if (parseResult.wasOk() && parsed.isObject() && !parsed.isArray())
    {
        const juce::String detail = parsed.getProperty("detail", juce::var()).toString();
        if (detail.isNotEmpty())
            return juce::Result::fail(detail);
    }
    return juce::Result::fail(unexpectedResponseMessage);
}

juce::Result SharvoApiClient::login(const juce::String& accountToken, LoginResponse& response) const
{
    const juce::URL url(endpoints[loginV2]);
    if (const juce::Result usable = refuseUnusableAddress(url); usable.failed())
        return usable;

    juce::StringPairArray headers(true);
    const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                             .withConnectionTimeoutMs(timeoutMs)
                             .withNumRedirectsToFollow(0)
                             .withExtraHeaders(buildRequestHeaders(headerText, url, accountToken, false))
                             .withStatusCode(&response.statusCode)
                             .withResponseHeaders(&headers);
    response.statusCode = 0;
    std::unique_ptr<juce::InputStream> stream = url.createInputStream(options);
    if (stream == nullptr)
        return juce::Result::fail(connectionErrorMessage);

    const juce::var body = juce::JSON::parse(stream->readEntireStreamAsString());
    if (response.statusCode == 401)
        return juce::Result::fail("Login failed");
    if (response.statusCode != 201)
        return juce::Result::fail("Unexpected error occurred.");

    const juce::String authorization = headers.getValue("authorization", {});
    if (!headers.containsKey("authorization") || !authorization.startsWith("Bearer "))
        return juce::Result::fail("Couldn't parse authorization header.");
    response.token = authorization.substring(7);
    if (body.isObject() && !body.isArray())
        response.username = body.getProperty("username", juce::var()).toString();
    return juce::Result::ok();
}

juce::String SharvoApiClient::usageReportsBody(const juce::Array<UsageReportItem>& items) const
{
    juce::var array;
    for (const auto& item : items)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty("product_type", productKey);
        object->setProperty("total_usec", static_cast<int>(item.totalUsec));
        object->setProperty("initial_tstamp", static_cast<juce::int64>(item.initialTstamp));
        object->setProperty("last_call_tstamp", static_cast<juce::int64>(item.lastCallTstamp));
        array.append(juce::var(object));
    }
    return juce::JSON::toString(array, false, 15);
}

juce::Result SharvoApiClient::uploadUsageReports(const juce::Array<UsageReportItem>& items, int* statusCode) const
{
    const juce::URL url = juce::URL(endpoints[usageReports]).withPOSTData(usageReportsBody(items));
    const auto options =
        juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress).withStatusCode(statusCode);
    juce::var response;
    return sendRequest(url, options, &response, SharvoLoginRecord::getInstance());
}
}
