/*
 * Answers one connection at a time on a loopback port with what the test's handler returns. The
 * constructor opens the socket and starts the thread, serve() waits there for clients, and
 * answer() reads, parses, records and answers one request before the connection is closed. As one
 * thread does all this, a stalled reply holds up the clients behind it. The test's threads read
 * the list of requests under the mutex.
 */
#include "support/FakeServiceServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace PyrixTest
{
namespace
{
const char* reason(int status)
{
    // A code without a case still gives a complete status line: 503 becomes "HTTP/1.1 503 Status".
    switch (status)
    {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string lower(std::string text)
{
    // The lambda takes unsigned char because tolower() is undefined for negative values, which a
    // plain char above 127 may be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool sendAll(int socket, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size())
    {
        // send() may take only part of the data, so the loop goes on from done. With MSG_NOSIGNAL
        // a client that hung up gives an error here instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(socket, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}

FakeServiceServer::FakeServiceServer(Handler h) : handler(std::move(h))
{
    listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so several servers can run side by side;
    // getsockname() then tells which it was.
    address.sin_port = 0;
    if (::bind(listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket, 64) != 0)
        throw std::runtime_error("fake server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    listenPort = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

FakeServiceServer::~FakeServiceServer()
{
    // Set before the shutdown, so that serve() ends once its wait breaks off. The socket is closed
    // after the join because the thread uses it until then.
    stopping.store(true);
    ::shutdown(listenSocket, SHUT_RDWR);
    thread.join();
    ::close(listenSocket);
}

std::string FakeServiceServer::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(listenPort);
}

std::vector<FakeServiceServer::Request> FakeServiceServer::requests() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return received;
}

int FakeServiceServer::numRequests(const std::string& path) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(
        std::count_if(received.begin(), received.end(), [&](const Request& r) { return r.path == path; }));
}

void FakeServiceServer::serve()
{
    while (!stopping.load())
    {
        pollfd waiting{listenSocket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        answer(client);
        ::close(client);
    }
}

void FakeServiceServer::answer(int client)
{
    std::string data;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    // One limit of five seconds covers headers and body together; the short polls let the loops
    // check it even when the client sends nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (headerEnd == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<std::size_t>(n));
        headerEnd = data.find("\r\n\r\n");
    }
    if (headerEnd == std::string::npos)
        return;

    Request request;
    const std::size_t lineEnd = data.find("\r\n");
    const std::string requestLine = data.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    // In "POST /x HTTP/1.1" the spaces are at 4 and 7, so the path is the 2 characters from 5.
    const std::size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.path = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.headerText = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    std::size_t position = 0;
    while (position < request.headerText.size())
    {
        std::size_t end = request.headerText.find("\r\n", position);
        if (end == std::string::npos)
            end = request.headerText.size();
        const std::string line = request.headerText.substr(position, end - position);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // A repeated header keeps its last value here, while headerText still holds each line.
            request.headers[lower(line.substr(0, colon))] = value;
        }
        position = end + 2;
    }
    std::size_t contentLength = 0;
    if (auto found = request.headers.find("content-length"); found != request.headers.end())
        contentLength = static_cast<std::size_t>(std::stoul(found->second));
    // The last read may already have brought part of the body. With a length of 10 and 4 bytes
    // here, the loop waits for 6 more; if the client closes early, the handler gets the shorter
    // body.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < contentLength && std::chrono::steady_clock::now() < deadline)
    {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<std::size_t>(n));
    }

    // Runs on the server's thread without the lock, so a handler may call requests(), which does
    // not yet list this request. It is recorded before the reply goes out, so a client that has
    // its answer finds it there.
    const Response response = handler(request);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        received.push_back(request);
    }
    if (response.stallMs > 0)
    {
        // Waits in steps of 20 ms so that the destructor need not sit out a long stall. The client
        // then sees the connection close without an answer.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(response.stallMs);
        while (!stopping.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }

    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    text += "Server: fake-service/1.0\r\n";
    text += "Date: Mon, 01 Jan 2024 00:00:00 GMT\r\n";
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text += response.body;
    sendAll(client, text);
}
}
