// A one-file HTTP server for the renderer: an accept thread, a small fixed pool of workers, one
// request per connection.
#include "DLNAFileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <random>
#include <sstream>
#include <system_error>

namespace Corvex {
namespace {

constexpr size_t kMaxHeaderBytes = 16 * 1024;
constexpr size_t kChunk = 64 * 1024;

std::string randomToken() {
    std::random_device device;
    std::string token;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += hex[device() & 15];
    return token;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void sendStatus(int fd, int status, const char* reason, const std::string& extra = "") {
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n" + extra + "\r\n";
    sendAll(fd, response.data(), response.size());
}

}  // namespace

DLNAFileServer::~DLNAFileServer() { stop(); }

bool DLNAFileServer::start(const std::string& address) {
    {
        std::lock_guard lock(m_mutex);
        if (m_listenFd >= 0 && m_address == address) return true;
    }
    stop();
    in_addr bindAddress{};
    if (::inet_pton(AF_INET, address.c_str(), &bindAddress) != 1) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = bindAddress;
    sa.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof(sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (::pipe2(m_wakeFd, O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    std::unique_lock lock(m_mutex);
    m_listenFd = fd;
    m_address = address;
    m_port = ntohs(sa.sin_port);
    m_stopping = false;
    // A thread the system will not give means no server, never an exception out of here.
    try {
        for (int i = 0; i < kWorkers; ++i) m_workers.emplace_back([this] { work(); });
        m_acceptThread = std::thread([this, fd] { acceptLoop(fd); });
        return true;
    } catch (const std::system_error&) {
    }
    m_stopping = true;
    std::vector<std::thread> made = std::move(m_workers);
    m_workers.clear();
    lock.unlock();
    m_wake.notify_all();
    for (auto& worker : made) worker.join();
    lock.lock();
    ::close(fd);
    ::close(m_wakeFd[0]);
    ::close(m_wakeFd[1]);
    m_listenFd = m_wakeFd[0] = m_wakeFd[1] = -1;
    m_port = 0;
    m_address.clear();
    return false;
}

void DLNAFileServer::stop() {
    std::vector<std::thread> workers;
    std::thread acceptThread;
    {
        std::lock_guard lock(m_mutex);
        if (m_listenFd < 0) return;
        char byte = 1;
        (void)!::write(m_wakeFd[1], &byte, 1);
        acceptThread = std::move(m_acceptThread);
    }
    if (acceptThread.joinable()) acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (int client : m_clients) ::shutdown(client, SHUT_RDWR);
        for (int waiting : m_waiting) ::close(waiting);
        m_waiting.clear();
        workers = std::move(m_workers);
        m_workers.clear();
    }
    m_wake.notify_all();
    for (auto& worker : workers) worker.join();
    std::lock_guard lock(m_mutex);
    ::close(m_listenFd);
    ::close(m_wakeFd[0]);
    ::close(m_wakeFd[1]);
    m_listenFd = m_wakeFd[0] = m_wakeFd[1] = -1;
    m_port = 0;
    m_address.clear();
    m_publishedPath.clear();
    m_filePath.clear();
    ++m_generation;
}

std::string DLNAFileServer::publishedName(const std::string& token, const std::string& absolutePath) {
    std::string name = token;
    const auto slash = absolutePath.find_last_of('/');
    const std::string base = slash == std::string::npos ? absolutePath : absolutePath.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && dot + 1 < base.size() && base.size() - dot <= 9) {
        std::string ext = base.substr(dot + 1);
        bool plain = true;
        for (char c : ext) plain = plain && std::isalnum(static_cast<unsigned char>(c));
        if (plain) name += "." + lower(ext);
    }
    return name;
}

std::string DLNAFileServer::publish(const std::string& absolutePath, const std::string& mimeType) {
    revoke();
    std::lock_guard lock(m_mutex);
    if (m_listenFd < 0) return "";
    m_publishedPath = "/" + publishedName(randomToken(), absolutePath);
    m_filePath = absolutePath;
    m_mimeType = mimeType;
    return "http://" + m_address + ":" + std::to_string(m_port.load()) + m_publishedPath;
}

void DLNAFileServer::revoke() {
    std::lock_guard lock(m_mutex);
    m_publishedPath.clear();
    m_filePath.clear();
    ++m_generation;
    // Transfers of the old file end; their threads see the closed socket and finish.
    for (int client : m_clients) ::shutdown(client, SHUT_RDWR);
}

std::string DLNAFileServer::address() const {
    std::lock_guard lock(m_mutex);
    return m_address;
}

void DLNAFileServer::acceptLoop(int listenFd) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
    int pause = -1;
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        // Out of descriptors or memory: look again a little later instead of spinning.
        fds[0].events = pause < 0 ? POLLIN : 0;
        int n = ::poll(fds, 2, pause);
        pause = -1;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents) return;
        if (n == 0 || !(fds[0].revents & POLLIN)) continue;
        int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause = 200;
            continue;
        }
        timeval head{kRequestTimeoutSeconds, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &head, sizeof(head));
        timeval stalled{kStalledReaderSeconds, 0};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &stalled, sizeof(stalled));
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.size() < kMaxWaiting && !m_workers.empty()) {
                m_waiting.push_back(client);
                client = -1;
            }
        }
        if (client < 0) {
            m_wake.notify_one();
            continue;
        }
        static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 1\r\nConnection: close\r\n\r\n";
        (void)!::send(client, busy, sizeof(busy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(client);
    }
}

void DLNAFileServer::work() {
    for (;;) {
        int client = -1;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping) return;
            client = m_waiting.front();
            m_waiting.pop_front();
            m_clients.insert(client);
        }
        serve(client);
        {
            std::lock_guard lock(m_mutex);
            m_clients.erase(client);
        }
        ::close(client);
    }
}

bool DLNAFileServer::parseRange(const std::string& header, int64_t size, int64_t* first, int64_t* last) {
    const std::string value = lower(trim(header));
    if (value.rfind("bytes=", 0) != 0) return false;
    const std::string ranges = trim(value.substr(6));
    if (ranges.empty() || ranges.find(',') != std::string::npos) return false;
    const auto dash = ranges.find('-');
    if (dash == std::string::npos) return false;
    const std::string a = trim(ranges.substr(0, dash)), b = trim(ranges.substr(dash + 1));
    auto number = [](const std::string& s, int64_t* out) {
        if (s.empty() || s.size() > 18) return false;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        *out = std::stoll(s);
        return true;
    };
    int64_t x = 0, y = 0;
    if (a.empty()) {
        if (!number(b, &y) || y == 0 || size == 0) return false;
        *first = y >= size ? 0 : size - y;
        *last = size - 1;
        return true;
    }
    if (!number(a, &x) || x >= size) return false;
    if (b.empty()) {
        y = size - 1;
    } else if (!number(b, &y) || y < x) {
        return false;
    }
    *first = x;
    *last = y >= size ? size - 1 : y;
    return true;
}

void DLNAFileServer::serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        head.append(buffer, static_cast<size_t>(n));
        if (head.size() > kMaxHeaderBytes) {
            sendStatus(fd, 431, "Request Header Fields Too Large");
            return;
        }
    }
    std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
    std::string requestLine;
    std::getline(lines, requestLine);
    std::istringstream parts(trim(requestLine));
    std::string method, target, version;
    parts >> method >> target >> version;
    std::string range;
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (lower(trim(line.substr(0, colon))) == "range") range = trim(line.substr(colon + 1));
    }
    if (method != "GET" && method != "HEAD") {
        sendStatus(fd, 405, "Method Not Allowed", "Allow: GET, HEAD\r\n");
        return;
    }
    const auto query = target.find('?');
    if (query != std::string::npos) target.resize(query);

    std::string filePath, mimeType;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_publishedPath.empty() || target != m_publishedPath) {
            filePath.clear();
        } else {
            filePath = m_filePath;
            mimeType = m_mimeType;
            generation = m_generation;
        }
    }
    if (filePath.empty()) {
        sendStatus(fd, 404, "Not Found");
        return;
    }
    int file = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (file >= 0) ::close(file);
        sendStatus(fd, 404, "Not Found");
        return;
    }
    const int64_t size = st.st_size;
    int64_t first = 0, last = size - 1;
    bool partial = false;
    if (!range.empty()) {
        if (!parseRange(range, size, &first, &last)) {
            ::close(file);
            sendStatus(fd, 416, "Range Not Satisfiable", "Content-Range: bytes */" + std::to_string(size) + "\r\n");
            return;
        }
        partial = true;
    }
    const int64_t length = size == 0 ? 0 : last - first + 1;
    std::string response = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    response += "Content-Type: " + mimeType + "\r\n";
    response += "Content-Length: " + std::to_string(length) + "\r\n";
    response += "Accept-Ranges: bytes\r\n";
    if (partial) {
        response += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                    std::to_string(size) + "\r\n";
    }
    response += "transferMode.dlna.org: Streaming\r\n";
    response += "contentFeatures.dlna.org: DLNA.ORG_OP=01;DLNA.ORG_CI=0;DLNA.ORG_FLAGS=01700000000000000000000000000000\r\n";
    response += "Connection: close\r\n\r\n";
    if (!sendAll(fd, response.data(), response.size()) || method == "HEAD") {
        ::close(file);
        return;
    }
    std::vector<char> chunk(kChunk);
    int64_t offset = first, left = length;
    while (left > 0) {
        {
            std::lock_guard lock(m_mutex);
            if (m_generation != generation) break;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kChunk)));
        ssize_t n = ::pread(file, chunk.data(), want, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !sendAll(fd, chunk.data(), static_cast<size_t>(n))) break;
        offset += n;
        left -= n;
    }
    ::close(file);
}

}  // namespace Corvex
