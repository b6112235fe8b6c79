#pragma once

#include <array>
#include <atomic>

#include <juce_core/juce_core.h>

#include "online/service/LoginResponse.h"
#include "online/service/UsageReportItem.h"

namespace Pyrix::online
{
class SharvoLoginRecord;

// The client of the preset-sharing service: a plain value record of a
// product's configuration (its key, the endpoint addresses made from one base
// address, identifying texts, three local files) and the requests made with
// it. Requests block the calling thread and answer a juce::Result whose
// failure text is meant for the user; they throw nothing.
//
// No base address is built in. A client whose address is empty, or not an
// "https://" address, sends nothing: its requests fail at once with the
// connection message, and the automatic login and the uploads stay idle.
class SharvoApiClient
{
public:
    enum Endpoint
    {
        registerUser,
        login1,
        loginV2,
        presets,
        presetsMultiple,
        presetsFolders,
        presetsFoldersOneShot,
        actionsDownload,
        actionsLike,
        userActionsFollow,
        userInfo,
        userFollowers,
        userFollowees,
        kestoJobs,
        usageReports,
        searchUser,
        numEndpoints
    };
    static const char* const endpointPaths[numEndpoints];

    static constexpr const char* connectionErrorMessage =
        "An error has occurred while trying to connect to the Sharvo Server.\n"
        "Please check you internet connection and try again.";
    static constexpr const char* serverErrorMessage = "Unexpected server error. Please try again later.";
    static constexpr const char* unexpectedResponseMessage = "Unexpected response from server";

    SharvoApiClient() = default;
    // Each endpoint is the base address followed directly by its path. The
    // system information is the value of the "VDK-System-Information" header
    // (see makeSystemInformation).
    SharvoApiClient(const juce::String& productKey, const juce::String& baseAddress, const juce::String& productName,
                    const juce::String& productVersion, const juce::String& presetApiVersion,
                    const juce::File& tokenCacheFile, const juce::File& reportDatabaseFile,
                    const juce::File& imageCacheFolder, const juce::String& systemInformation);

    // "<wrapper>||<operating system>||<host>": the plug-in wrapper's and the
    // host's descriptions come from the application (they need the plug-in
    // client module); the operating system's name is added here.
    static juce::String makeSystemInformation(const juce::String& wrapperTypeDescription,
                                              const juce::String& hostDescription);

    // A copy with the identifying header lines composed into headerText.
    static SharvoApiClient composeHeaders(const SharvoApiClient& configuration);

    // The extra-header text of one request: headerText, the bearer line
    // (present also with an empty token), the origin line, and with jsonBody
    // the JSON content type as the last line.
    static juce::String buildRequestHeaders(const juce::String& headerText, const juce::URL& url,
                                            const juce::String& token, bool jsonBody);

    // Sends one request with the session's bearer token and maps the answer:
    // 2xx success; 401 clears the session; 500 the server message; any other
    // status the body's "detail" or the unexpected-response message.
    juce::Result sendRequest(const juce::URL& url, const juce::URL::InputStreamOptions& options, juce::var* response,
                             SharvoLoginRecord& session) const;
    // The token login at "/v1/login_v2" with the account token as bearer.
    juce::Result login(const juce::String& accountToken, LoginResponse& response) const;
    // Posts the items as one JSON array to "/v1/usage_reports" with the
    // process's session; the status lands in *statusCode when given.
    juce::Result uploadUsageReports(const juce::Array<UsageReportItem>& items, int* statusCode) const;
    // The JSON text of an upload's body.
    juce::String usageReportsBody(const juce::Array<UsageReportItem>& items) const;

    // Whether requests may go out: the endpoints are "https://" addresses
    // (or, with the test switch, plain addresses of the loopback interface).
    bool hasServiceAddress() const;
    static bool isAcceptedAddress(const juce::String& address);
    // Tests only: lets requests go to "http://127.0.0.1", "http://localhost"
    // or "http://[::1]". Off unless a test turns it on; no file or setting
    // reaches it.
    static void allowPlainHttpOnLoopbackForTesting(bool allow) noexcept;

    juce::String productKey;
    std::array<juce::String, numEndpoints> endpoints;
    juce::String productName;
    juce::String productVersion;
    juce::String presetApiVersion;
    juce::String systemInformation;
    juce::File tokenCacheFile;
    juce::File reportDatabaseFile;
    juce::File imageCacheFolder;
    int timeoutMs = 10000;
    juce::String headerText;

private:
    juce::Result refuseUnusableAddress(const juce::URL& url) const;
    static std::atomic<bool> plainHttpOnLoopbackAllowed;
};
}
