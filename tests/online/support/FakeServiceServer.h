#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PyrixTest
{
// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, answering
// each request with what the handler returns. Like real servers it sends
// "Server" and "Date" before the headers under test. It records every request.
class FakeServiceServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::string headerText;                     // the header lines as received, CRLF-separated
        std::map<std::string, std::string> headers; // names lower-cased
        std::string body;
    };

    struct Response
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Accept, then say nothing for this long (a server that hangs).
        int stallMs = 0;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FakeServiceServer(Handler handler);
    ~FakeServiceServer();
    FakeServiceServer(const FakeServiceServer&) = delete;
    FakeServiceServer& operator=(const FakeServiceServer&) = delete;

    int port() const noexcept { return listenPort; }
    // "http://127.0.0.1:<port>"
    std::string baseAddress() const;

    std::vector<Request> requests() const;
    int numRequests(const std::string& path) const;

private:
    void serve();
    void answer(int client);

    Handler handler;
    int listenSocket = -1;
    int listenPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<Request> received;
    std::thread thread;
};
}
