// Where a medium address really leads: the addresses its host stands for in every written form,
// what the name resolves to, and each redirect hop of an http medium, judged before any byte of it
// is asked for.
#include <arpa/inet.h>
#include <glib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "Corvex/CXDMRDevice.h"

namespace Corvex {
namespace {

constexpr int kMaxHops = 5;
constexpr int kHopTimeoutMs = 3000;
constexpr size_t kMaxAnswerHead = 16 * 1024;

bool refusedIPv4(uint32_t hostOrder) {
    const uint32_t first = hostOrder >> 24;
    // Loopback 127/8, "this network" 0/8 (0.0.0.0 included), link-local 169.254/16.
    return first == 127 || first == 0 || (hostOrder >> 16) == 0xA9FEu;
}

bool refusedIPv6(const in6_addr& a) {
    if (IN6_IS_ADDR_V4MAPPED(&a) || IN6_IS_ADDR_V4COMPAT(&a)) {
        uint32_t v4 = 0;
        std::memcpy(&v4, a.s6_addr + 12, 4);
        return refusedIPv4(ntohl(v4));
    }
    return IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LINKLOCAL(&a);
}

bool refusedSocketAddress(const sockaddr* sa) {
    if (sa->sa_family == AF_INET) return refusedIPv4(ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr));
    if (sa->sa_family == AF_INET6) return refusedIPv6(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
    return true;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Parts {
    std::string scheme, host, path;
    int port = 0;
};

bool split(const std::string& uri, Parts* out) {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    out->scheme = lower(g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "");
    out->host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    out->port = g_uri_get_port(parsed);
    if (out->port <= 0) out->port = out->scheme == "https" ? 443 : 80;
    // The path and query as written, for the request line.
    GUri* again = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    out->path = again && g_uri_get_path(again) && *g_uri_get_path(again) ? g_uri_get_path(again) : "/";
    if (again && g_uri_get_query(again)) out->path += std::string("?") + g_uri_get_query(again);
    if (again) g_uri_unref(again);
    g_uri_unref(parsed);
    return true;
}

// Every address the host stands for; false with the reason when one of them is refused or none exists.
bool judgedAddresses(const Parts& parts, addrinfo** out, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(parts.port);
    if (::getaddrinfo(parts.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        *why = "the host cannot be resolved";
        return false;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (refusedSocketAddress(a->ai_addr)) {
            ::freeaddrinfo(found);
            *why = "a local address from a remote controller";
            return false;
        }
    }
    *out = found;
    return true;
}

bool waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, kHopTimeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & events);
    }
}

// Connects to one of the judged addresses; the socket's peer is judged once more before any request.
int connectJudged(const addrinfo* addresses) {
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            continue;
        }
        int error = 0;
        socklen_t length = sizeof error;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (!waitFor(fd, POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
            refusedSocketAddress(reinterpret_cast<sockaddr*>(&peer))) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    return -1;
}

// The answer's status and its Location header, from its head only.
bool askHead(int fd, const Parts& parts, int* status, std::string* location) {
    const std::string hostHeader =
        (parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host) + ":" + std::to_string(parts.port);
    const std::string request = "GET " + parts.path + " HTTP/1.1\r\nHost: " + hostHeader +
                                "\r\nRange: bytes=0-0\r\nUser-Agent: QuorvelRenderer\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        if (!waitFor(fd, POLLOUT)) return false;
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    std::string head;
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxAnswerHead) {
        if (!waitFor(fd, POLLIN)) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return false;
    *status = std::atoi(head.c_str() + 9);
    const std::string lowered = lower(head);
    const auto at = lowered.find("\r\nlocation:");
    if (at != std::string::npos) {
        const size_t start = at + 11;
        const size_t end = head.find("\r\n", start);
        std::string value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto b = value.find_first_not_of(" \t");
        const auto e = value.find_last_not_of(" \t");
        *location = b == std::string::npos ? "" : value.substr(b, e - b + 1);
    }
    return true;
}

}  // namespace

bool CXDMRDevice::mediumDestination(const std::string& uri, bool controllerIsLocal, std::string* playable,
                                    std::string* why) {
    std::string reason;
    auto refuse = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (!acceptableURI(uri, controllerIsLocal, &reason)) return refuse(reason);
    if (playable) *playable = uri;
    if (controllerIsLocal) return true;
    std::string current = uri;
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        Parts parts;
        if (!split(current, &parts) || (parts.scheme != "http" && parts.scheme != "https") || parts.host.empty())
            return refuse("only http and https media are played");
        addrinfo* addresses = nullptr;
        if (!judgedAddresses(parts, &addresses, &reason)) return refuse(reason);
        // What a TLS server redirects to cannot be read here; its own address has been judged.
        if (parts.scheme == "https") {
            ::freeaddrinfo(addresses);
            if (playable) *playable = current;
            return true;
        }
        const int fd = connectJudged(addresses);
        ::freeaddrinfo(addresses);
        if (fd < 0) return refuse("the medium's server cannot be reached");
        int status = 0;
        std::string location;
        const bool answered = askHead(fd, parts, &status, &location);
        ::close(fd);
        if (!answered) return refuse("the medium's server does not answer");
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || location.empty()) {
            if (playable) *playable = current;
            return true;
        }
        char* next = g_uri_resolve_relative(current.c_str(), location.c_str(), G_URI_FLAGS_ENCODED, nullptr);
        if (!next) return refuse("a redirect to no address");
        current = next;
        g_free(next);
        if (!acceptableURI(current, false, &reason)) return refuse(reason);
    }
    return refuse("too many redirects");
}

bool CXDMRDevice::refusedHostAddress(const std::string& host) {
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    in_addr v4{};
    // inet_aton reads every IPv4 form: 127.1, 2130706433, 0x7f000001, 0177.0.0.1, 0.
    if (::inet_aton(bare.c_str(), &v4) == 1) return refusedIPv4(ntohl(v4.s_addr));
    in6_addr v6{};
    const std::string withoutZone = bare.substr(0, bare.find('%'));
    if (::inet_pton(AF_INET6, withoutZone.c_str(), &v6) == 1) return refusedIPv6(v6);
    const std::string name = lower(bare);
    return name == "localhost" || name == "localhost." ||
           (name.size() > 10 && name.compare(name.size() - 10, 10, ".localhost") == 0) ||
           (name.size() > 11 && name.compare(name.size() - 11, 11, ".localhost.") == 0);
}

}  // namespace Corvex
