// Requests a renderer might send the cast file server, over a real connection on 127.0.0.1. Each "@"
// in the input becomes the published path, so requests can reach the file. Whatever comes in, the answer
// is a well-formed status with one of the server's codes. Bytes of the file go out only for the published
// path, and they are exactly the bytes of the range named in the answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DLNA/DLNAFileServer.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr int kFileSize = 1000;

struct Served {
    Corvex::DLNAFileServer server;
    std::filesystem::path folder;
    std::string published;  // "/<token>.mp4"
    std::string bytes;

    Served()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("dlna-file-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kFileSize; ++i)
            bytes.push_back(static_cast<char>((i * 7) % 251));
        const std::filesystem::path file = folder / "cast.mp4";
        std::ofstream(file, std::ios::binary) << bytes;
        check(server.start("127.0.0.1"));
        const std::string url = server.publish(file.string(), "video/mp4");
        published = url.substr(url.find('/', std::string("http://").size()));
    }
    ~Served()
    {
        server.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Served& served()
{
    static Served s;
    return s;
}

std::string exchange(const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd >= 0);
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(served().server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        // A signal of the fuzzer's own may break into the call; the connection goes on regardless.
        int error = errno;
        if (error == EINTR) {
            pollfd wait{fd, POLLOUT, 0};
            while (::poll(&wait, 1, 20000) < 0 && errno == EINTR) {
            }
            socklen_t length = sizeof(error);
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        if (error != 0) {
            errno = error;
            std::perror("connect to the file server");
            std::abort();
        }
    }
    // The server may answer and close before reading it all; what it did not read is no fault.
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0) {
            // A reset after an unread request is an end; a silent server is a hang.
            if (errno != ECONNRESET) {
                std::perror("answer of the file server");
                std::abort();
            }
            break;
        }
        answer.append(buffer, static_cast<size_t>(n));
    }
    // Closed with a reset: thousands of connections a second would otherwise use up the local ports in
    // TIME_WAIT, on this side or the server's.
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(fd);
    return answer;
}

std::string headerValue(const std::string& head, const std::string& name)
{
    const std::string key = "\r\n" + name + ": ";
    const auto at = head.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    Served& s = served();
    std::string request;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '@')
            request += s.published;
        else
            request.push_back(static_cast<char>(data[i]));
    }
    const std::string answer = exchange(request);
    // Without a whole request head the server says nothing.
    if (answer.empty())
        return 0;
    check(answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12);
    const int status = std::atoi(answer.substr(9, 3).c_str());
    check(status == 200 || status == 206 || status == 404 || status == 405 || status == 416 || status == 431);
    const auto headEnd = answer.find("\r\n\r\n");
    check(headEnd != std::string::npos);
    const std::string head = answer.substr(0, headEnd);
    const std::string body = answer.substr(headEnd + 4);
    if (status != 200 && status != 206)
        return 0;

    // The file only ever goes out for the published path, to GET or HEAD.
    std::istringstream requestLine(request.substr(0, request.find('\n')));
    std::string method, target;
    requestLine >> method >> target;
    check(method == "GET" || method == "HEAD");
    check(target.substr(0, target.find('?')) == s.published);
    int64_t first = 0, last = kFileSize - 1;
    if (status == 206) {
        const std::string range = headerValue(head, "Content-Range");
        long long a = -1, b = -1, total = -1;
        check(std::sscanf(range.c_str(), "bytes %lld-%lld/%lld", &a, &b, &total) == 3);
        check(total == kFileSize && 0 <= a && a <= b && b < kFileSize);
        first = a;
        last = b;
    }
    check(headerValue(head, "Content-Length") == std::to_string(last - first + 1));
    if (method == "HEAD") {
        check(body.empty());
        return 0;
    }
    check(body == s.bytes.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));
    return 0;
}
