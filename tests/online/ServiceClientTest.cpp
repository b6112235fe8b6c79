/*
 * Checks how the API client builds addresses and headers, refuses unsuitable addresses, and turns
 * HTTP answers into results. Most request tests start a local fake server with a canned answer,
 * build a client on its base address, make one call, then compare both the returned result and the
 * request the server recorded. Two pieces of process-wide state sit behind this: the switch that
 * permits plain HTTP on loopback and the login record singleton. The fixture sets the switch and
 * empties the record before a test, since the fake server speaks plain HTTP and a login left by
 * another test would change the outcome.
 */
#include <gtest/gtest.h>

#include "online/service/SharvoApiClient.h"
#include "online/service/SharvoLoginRecord.h"
#include "support/FakeServiceServer.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

using namespace Pyrix::online;
using PyrixTest::FakeServiceServer;

namespace
{
// Both the HTTP switch and the login record outlive a test, so the fixture resets them around each
// one. TearDown turns the switch off again, so tests elsewhere in the process get the strict HTTPS
// rule.
struct ServiceClient : testing::Test
{
    void SetUp() override
    {
        SharvoApiClient::allowPlainHttpOnLoopbackForTesting(true);
        SharvoLoginRecord::getInstance().clear();
    }
    void TearDown() override { SharvoApiClient::allowPlainHttpOnLoopbackForTesting(false); }

    // makeConfiguration alone leaves headerText empty, so composeHeaders has to wrap it before
    // requests can carry the product headers. The client comes back by value, so a test may change
    // its copy, as the timeout test does.
    SharvoApiClient clientFor(const FakeServiceServer& server)
    {
        return SharvoApiClient::composeHeaders(
            PyrixTest::makeConfiguration(server.baseAddress(), PyrixTest::makeTemporaryFolder("client")));
    }
};

// Builds a canned answer; with only a status given, the body is empty and no extra headers are
// set.
FakeServiceServer::Response respond(int status, std::string body = {},
                                    std::vector<std::pair<std::string, std::string>> headers = {})
{
    FakeServiceServer::Response r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}
}

TEST_F(ServiceClient, EndpointsAreTheBaseAddressFollowedByTheirPaths)
{
    const auto client = PyrixTest::makeConfiguration("https://api.example.com:8443", "/tmp/x");
    EXPECT_EQ(client.endpoints[SharvoApiClient::loginV2], "https://api.example.com:8443/v1/login_v2");
    EXPECT_EQ(client.endpoints[SharvoApiClient::usageReports], "https://api.example.com:8443/v1/usage_reports");
    EXPECT_EQ(client.endpoints[SharvoApiClient::searchUser], "https://api.example.com:8443/v1/search_user");
    EXPECT_EQ(PyrixTest::makeConfiguration("https://a.b/", "/tmp/x").endpoints[0], "https://a.b//v1/register");
    // Ten seconds by default; the timeout test further down lowers it to one second on its own
    // client.
    EXPECT_EQ(client.timeoutMs, 10000);
    EXPECT_TRUE(client.headerText.isEmpty());
}

TEST_F(ServiceClient, HeaderTextAndRequestHeadersAreExact)
{
    const auto client = SharvoApiClient::composeHeaders(PyrixTest::makeConfiguration("https://x.y", "/tmp/x"));
    const juce::String os = juce::SystemStats::getOperatingSystemName();
    // The last header line has no newline at its end. buildRequestHeaders relies on that, as it
    // puts a newline in front of each line it appends.
    EXPECT_EQ(client.headerText, "VDK-Product-Name: VDK Sonavel - Corvane\nVDK-Product-Version: 2.0.1\n"
                                 "VDK-Preset-API-Version: 2.0.1\nVDK-System-Information: Standalone||" +
                                     os + "||Unknown");
    // The origin is cut from the request address: scheme, host and explicit port stay, the path
    // goes. The final argument decides whether the JSON content type is added.
    EXPECT_EQ(SharvoApiClient::buildRequestHeaders("H", juce::URL("https://api.example.com:8443/v1/x"), "tok", true),
              "H\nauthorization: Bearer tok\norigin: https://api.example.com:8443\nContent-Type: application/json");
    // An empty token still produces an authorization line, ending in the space after "Bearer", and
    // an address without a port gives an origin without one.
    EXPECT_EQ(SharvoApiClient::buildRequestHeaders("H", juce::URL("https://api.example.com/v1/x"), "", false),
              "H\nauthorization: Bearer \norigin: https://api.example.com");
}

TEST_F(ServiceClient, OnlyHttpsAddressesAreUsedAndPlainHttpOnlyOnLoopbackWithTheTestSwitch)
{
    EXPECT_TRUE(SharvoApiClient::isAcceptedAddress("https://service.example.com/v1/login_v2"));
    EXPECT_TRUE(SharvoApiClient::isAcceptedAddress("http://127.0.0.1:8080/v1/login_v2"));
    EXPECT_FALSE(SharvoApiClient::isAcceptedAddress("http://service.example.com/v1/login_v2"));
    EXPECT_FALSE(SharvoApiClient::isAcceptedAddress("/v1/login_v2"));
    // From here on the switch is off, so the same loopback address that passed above is refused,
    // and so is the fake server's own address.
    SharvoApiClient::allowPlainHttpOnLoopbackForTesting(false);
    EXPECT_FALSE(SharvoApiClient::isAcceptedAddress("http://127.0.0.1:8080/v1/login_v2"));

    // A request that got through would meet a 201 without an authorization header and fail with
    // the parse message instead. The connection message therefore shows that the address was
    // refused first, and the empty request list at the end confirms it.
    FakeServiceServer server([](const auto&) { return respond(201); });
    LoginResponse response;
    EXPECT_EQ(clientFor(server).login("t", response).getErrorMessage(), SharvoApiClient::connectionErrorMessage);
    // With an empty base address the endpoints are bare paths such as "/v1/login_v2", which the
    // address check refuses as well.
    const auto none = SharvoApiClient::composeHeaders(PyrixTest::makeConfiguration("", "/tmp/x"));
    EXPECT_FALSE(none.hasServiceAddress());
    EXPECT_EQ(none.login("t", response).getErrorMessage(), SharvoApiClient::connectionErrorMessage);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(ServiceClient, SendRequestMapsStatusesToResultsAndA401ClearsTheSession)
{
    // One answer from the server and what sendRequest must make of it; message is compared only
    // when ok is false.
    struct Case
    {
        int status;
        std::string body;
        bool ok;
        std::string message;
        bool clearsSession;
    };
    // A 2xx status succeeds even if the body is not JSON. On failure the detail text is used only
    // when it is non-empty and sits in a top-level object, so the HTML page, the empty detail and
    // the array fall back to the general message. A 500 has a fixed message whatever its detail
    // says, and 401 is the one status here that ends the session.
    const std::vector<Case> cases = {
        {204, "", true, "", false},
        {200, "<html>not json</html>", true, "", false},
        {401, "{\"detail\":\"Token expired\"}", false, "Token expired", true},
        {500, "{\"detail\":\"ignored\"}", false, "Unexpected server error. Please try again later.", false},
        {404, "<html>missing</html>", false, "Unexpected response from server", false},
        {404, "{\"detail\":\"\"}", false, "Unexpected response from server", false},
        {400, "{\"detail\":\"Bad batch\"}", false, "Bad batch", false},
        {422, "[{\"detail\":\"in an array\"}]", false, "Unexpected response from server", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        FakeServiceServer server([&](const auto&) { return respond(c.status, c.body); });
        auto& session = SharvoLoginRecord::getInstance();
        // The record must hold a login before the call, otherwise holdsLogin() afterwards could
        // not tell a cleared session from one that was never set.
        session.setFromToken(PyrixTest::makeJwt("sub", 3600), "me@x.y", "me");
        const auto client = clientFor(server);
        int status = 0;
        const juce::URL url = juce::URL(client.endpoints[SharvoApiClient::usageReports]).withPOSTData("[]");
        juce::var response;
        const juce::Result result = client.sendRequest(
            url, juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress).withStatusCode(&status),
            &response, session);
        EXPECT_EQ(result.wasOk(), c.ok);
        if (!c.ok)
            EXPECT_EQ(result.getErrorMessage().toStdString(), c.message);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(session.holdsLogin(), !c.clearsSession);
        if (c.clearsSession)
        {
            // Clearing must remove the personal fields and the expiry along with the token.
            const auto fields = session.copy();
            EXPECT_TRUE(fields.email.isEmpty() && fields.userName.isEmpty() && fields.expiryMs == 0);
        }
        session.clear();
    }
}

TEST_F(ServiceClient, UploadSendsTheBatchAsAJsonArrayWithExactHeaders)
{
    FakeServiceServer server([](const auto&) { return respond(201, "{}"); });
    auto& session = SharvoLoginRecord::getInstance();
    const std::string token = PyrixTest::makeJwt("subject-1", 3600);
    session.setFromToken(token, "me@x.y", "me");
    const auto client = clientFor(server);

    juce::Array<UsageReportItem> items;
    // The timestamps are beyond the 32-bit range (4102444800123 against a limit of about 4.29
    // billion), so narrowing them on the way to JSON would show up below.
    items.add({1500000000, 4102444800123LL, 4102444900456LL});
    items.add({22, 1, 2});
    int status = 0;
    ASSERT_TRUE(client.uploadUsageReports(items, &status).wasOk());
    EXPECT_EQ(status, 201);

    const auto requests = server.requests();
    // Stops the test here if the count differs, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/usage_reports");
    // Recorded headers are looked up by lower-case name, although the client writes
    // "VDK-Product-Name"; at() throws if a header is absent.
    EXPECT_EQ(r.headers.at("vdk-product-name"), "VDK Sonavel - Corvane");
    EXPECT_EQ(r.headers.at("vdk-product-version"), "2.0.1");
    EXPECT_EQ(r.headers.at("vdk-preset-api-version"), "2.0.1");
    EXPECT_EQ(r.headers.at("vdk-system-information"),
              ("Standalone||" + juce::SystemStats::getOperatingSystemName() + "||Unknown").toStdString());
    // The token was never passed to uploadUsageReports: it comes from the login record filled
    // above.
    EXPECT_EQ(r.headers.at("authorization"), "Bearer " + token);
    EXPECT_EQ(r.headers.at("origin"), server.baseAddress());
    EXPECT_EQ(r.headers.at("content-type"), "application/json");

    const juce::var body = juce::JSON::parse(juce::String(r.body));
    ASSERT_TRUE(body.isArray());
    ASSERT_EQ(body.size(), 2);
    auto* first = body[0].getDynamicObject();
    ASSERT_NE(first, nullptr);
    const auto& props = first->getProperties();
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props.getName(0).toString(), "product_type");
    EXPECT_EQ(props.getName(1).toString(), "total_usec");
    EXPECT_EQ(props.getName(2).toString(), "initial_tstamp");
    EXPECT_EQ(props.getName(3).toString(), "last_call_tstamp");
    EXPECT_EQ(body[0]["product_type"].toString(), "sonavel_corvane");
    // Searches the raw text, so a number written in rounded or exponent form would fail even if
    // parsing it gave a close value.
    EXPECT_NE(r.body.find("4102444800123"), std::string::npos);
    EXPECT_EQ(static_cast<juce::int64>(body[0]["last_call_tstamp"]), 4102444900456LL);
    // The record holds this email during the upload, but it must not appear in the body.
    EXPECT_EQ(r.body.find("me@x.y"), std::string::npos);
}

TEST_F(ServiceClient, LoginOutcomes)
{
    // One server answer to a login and the expected result; token and username are compared on
    // failures too, where both must stay empty.
    struct Case
    {
        const char* name;
        FakeServiceServer::Response response;
        bool ok;
        std::string message;
        std::string token;
        std::string username;
    };
    // Only 201 counts as success: the 200 case fails despite a usable header. The header name may
    // have any case shown here, but the "Bearer" scheme must match exactly. An unreadable body
    // costs only the username, whereas a missing or unparsable header fails the login. Unlike
    // sendRequest, login ignores the detail text of a 401.
    const std::vector<Case> cases = {
        {"created", respond(201, "{\"username\":\"Ann\"}", {{"Authorization", "Bearer abc.def.ghi"}}), true, "",
         "abc.def.ghi", "Ann"},
        {"garbage body", respond(201, "\x01garbage{", {{"authorization", "Bearer t.o.k"}}), true, "", "t.o.k", ""},
        {"lower-case bearer", respond(201, "{}", {{"authorization", "bearer t.o.k"}}), false,
         "Couldn't parse authorization header.", "", ""},
        {"no header", respond(201, "{\"username\":\"Ann\"}"), false, "Couldn't parse authorization header.", "", ""},
        {"200 is not success", respond(200, "{}", {{"authorization", "Bearer t.o.k"}}), false,
         "Unexpected error occurred.", "", ""},
        {"401", respond(401, "{\"detail\":\"no\"}"), false, "Login failed", "", ""},
        {"500", respond(500, "oops"), false, "Unexpected error occurred.", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeServiceServer server([&](const auto&) { return c.response; });
        auto& session = SharvoLoginRecord::getInstance();
        // A different login is placed in the record on purpose: the request must carry
        // "account-token" rather than this token, and the record must survive even the 401 case.
        session.setFromToken(PyrixTest::makeJwt("kept", 3600), "kept@x", "kept");
        LoginResponse response;
        const juce::Result result = clientFor(server).login("account-token", response);
        EXPECT_EQ(result.wasOk(), c.ok);
        if (!c.ok)
            EXPECT_EQ(result.getErrorMessage().toStdString(), c.message);
        EXPECT_EQ(response.token.toStdString(), c.token);
        EXPECT_EQ(response.username.toStdString(), c.username);
        // The status is reported for failed logins as well, so a caller can tell a 401 from a 500.
        EXPECT_EQ(response.statusCode, c.response.status);
        // The login neither reads nor clears the session.
        EXPECT_TRUE(session.holdsLogin());

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/v1/login_v2");
        EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer account-token");
        // count() is asked first because at() throws when the header is absent; a content type
        // other than JSON is also accepted.
        EXPECT_EQ(requests[0].headers.count("content-type") == 0 ||
                      requests[0].headers.at("content-type") != "application/json",
                  true);
        session.clear();
    }
}

TEST_F(ServiceClient, ALoginThatGetsNoAnswerTimesOutWithTheConnectionMessage)
{
    // The stall, the client's timeout and the time limit work together: the client gives up after
    // 1 second, the limit is 5, and the answer would come after 6. A client that ignored its
    // timeout would thus overrun the limit.
    FakeServiceServer server([](const auto&) {
        FakeServiceServer::Response r;
        r.stallMs = 6000;
        return r;
    });
    auto client = clientFor(server);
    client.timeoutMs = 1000;
    LoginResponse response;
    const auto started = std::chrono::steady_clock::now();
    const juce::Result result = client.login("t", response);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(result.getErrorMessage(), SharvoApiClient::connectionErrorMessage);
}

TEST_F(ServiceClient, NoServerListeningGivesTheConnectionMessage)
{
    // Starting a server and destroying it at the end of the block yields a port number on which
    // that server no longer listens.
    int port = 0;
    {
        FakeServiceServer gone([](const auto&) { return respond(200); });
        port = gone.port();
    }
    // The address has to be one that the fixture's switch accepts. A refused address gives the
    // same message, so the test would pass without trying to connect.
    auto client = SharvoApiClient::composeHeaders(
        PyrixTest::makeConfiguration("http://127.0.0.1:" + std::to_string(port), "/tmp/x"));
    LoginResponse response;
    EXPECT_EQ(client.login("t", response).getErrorMessage(), SharvoApiClient::connectionErrorMessage);
}
