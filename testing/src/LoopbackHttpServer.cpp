#include "zqtest/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zqtest {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool sendAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0)
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
}

void LoopbackHttpServer::route(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(handler);
}

namespace {

HttpResponse fileResponse(const HttpRequest& req, const std::string& filePath, const std::string& contentType,
                          size_t* rangeFirst);

}  // namespace

void LoopbackHttpServer::serveFile(const std::string& path, const std::string& filePath,
                                   const std::string& contentType) {
  route(path, [filePath, contentType](const HttpRequest& req) {
    size_t first = 0;
    return fileResponse(req, filePath, contentType, &first);
  });
}

void LoopbackHttpServer::serveFileWithStall(const std::string& path, const std::string& filePath,
                                            const std::string& contentType, long long stallAtByte, int stallMs) {
  auto stalled = std::make_shared<std::atomic<bool>>(false);
  route(path, [filePath, contentType, stallAtByte, stallMs, stalled](const HttpRequest& req) {
    size_t first = 0;
    HttpResponse res = fileResponse(req, filePath, contentType, &first);
    const long long at = stallAtByte - static_cast<long long>(first);
    if (res.status / 100 == 2 && at >= 0 && at < static_cast<long long>(res.body.size()) && !stalled->exchange(true)) {
      res.stallAtByte = at;
      res.stallMs = stallMs;
    }
    return res;
  });
}

bool LoopbackHttpServer::pause(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  while (!stopping_ && (ms < 0 || std::chrono::steady_clock::now() < until))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !stopping_;
}

namespace {

HttpResponse fileResponse(const HttpRequest& req, const std::string& filePath, const std::string& contentType,
                          size_t* rangeFirst) {
  {
    HttpResponse res;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
      res.status = 404;
      return res;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    res.contentType = contentType;
    res.headers["Accept-Ranges"] = "bytes";
    auto it = req.headers.find("range");
    if (it != req.headers.end() && it->second.rfind("bytes=", 0) == 0) {
      std::string rangeText = it->second.substr(6);
      auto dash = rangeText.find('-');
      size_t size = all.size();
      size_t first = 0, last = size ? size - 1 : 0;
      try {
        if (dash == 0) {  // suffix range
          size_t n = std::stoull(rangeText.substr(1));
          first = n >= size ? 0 : size - n;
        } else {
          first = std::stoull(rangeText.substr(0, dash));
          if (dash + 1 < rangeText.size()) last = std::min<size_t>(std::stoull(rangeText.substr(dash + 1)), size - 1);
        }
      } catch (...) {
        res.status = 400;
        return res;
      }
      if (first >= size || first > last) {
        res.status = 416;
        res.headers["Content-Range"] = "bytes */" + std::to_string(size);
        return res;
      }
      res.status = 206;
      *rangeFirst = first;
      res.headers["Content-Range"] =
          "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
      res.body = all.substr(first, last - first + 1);
      return res;
    }
    res.body = std::move(all);
    return res;
  }
}

}  // namespace

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

void LoopbackHttpServer::acceptLoop() {
  while (!stopping_) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) break;
      continue;
    }
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] {
      serveConnection(fd);
      ::close(fd);
    });
  }
}

void LoopbackHttpServer::serveConnection(int fd) {
  std::string buf;
  char chunk[16384];
  while (!stopping_) {
    // Read one request head.
    size_t headEnd;
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, 200);
      if (stopping_) return;
      if (r == 0) continue;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      buf.append(chunk, static_cast<size_t>(n));
    }
    HttpRequest req;
    std::istringstream head(buf.substr(0, headEnd));
    std::string line, target, version;
    std::getline(head, line);
    std::istringstream first(line);
    first >> req.method >> target >> version;
    auto q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      req.headers[lower(line.substr(0, colon))] = value;
    }
    buf.erase(0, headEnd + 4);
    size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end()) length = std::stoull(it->second);
    while (buf.size() < length) {
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      buf.append(chunk, static_cast<size_t>(n));
    }
    req.body = buf.substr(0, length);
    buf.erase(0, length);

    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(req);
      if (auto it = routes_.find(req.path); it != routes_.end()) handler = it->second;
    }
    HttpResponse res;
    if (handler) {
      res = handler(req);
    } else {
      res.status = 404;
      res.contentType = "text/plain";
      res.body = "not found";
    }
    if (res.stallBeforeHeadersMs != 0 && !pause(res.stallBeforeHeadersMs)) return;
    const size_t fullSize = res.body.size();
    if (res.closeAfterByte >= 0 && res.closeAfterByte < static_cast<long long>(res.body.size()))
      res.body.resize(static_cast<size_t>(res.closeAfterByte));
    const bool closeAfter = res.closeAfterByte >= 0 || res.announcedLength >= 0;
    std::ostringstream out;
    out << "HTTP/1.1 " << res.status << ' ' << reason(res.status) << "\r\n";
    out << "Content-Type: " << res.contentType << "\r\n";
    out << "Content-Length: " << (res.announcedLength >= 0 ? static_cast<size_t>(res.announcedLength) : fullSize)
        << "\r\n";
    for (auto& [k, v] : res.headers) out << k << ": " << v << "\r\n";
    out << "\r\n";
    const bool stall = req.method != "HEAD" && res.stallAtByte >= 0 &&
                       res.stallAtByte < static_cast<long long>(res.body.size());
    if (req.method != "HEAD" && res.dropAtByte >= 0 && res.dropAtByte < static_cast<long long>(res.body.size())) {
      out << res.body.substr(0, static_cast<size_t>(res.dropAtByte));
      sendAll(fd, out.str());
      return;
    }
    if (req.method != "HEAD" && !stall) out << res.body;
    if (!sendAll(fd, out.str())) return;
    if (stall) {
      const size_t at = static_cast<size_t>(res.stallAtByte);
      if (!sendAll(fd, res.body.substr(0, at))) return;
      if (!pause(res.stallMs)) return;
      if (!sendAll(fd, res.body.substr(at))) return;
    }
    // A body that does not match its announced length leaves the connection unusable.
    if (closeAfter) {
      if (res.announcedLength > static_cast<long long>(res.body.size()) && res.closeAfterByte < 0)
        pause(-1);  // holds the connection open, as a server that never sends the rest
      return;
    }
    auto conn = req.headers.find("connection");
    if (conn != req.headers.end() && lower(conn->second) == "close") return;
  }
}

}  // namespace zqtest
