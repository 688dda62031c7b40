#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zqtest {

struct HttpRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // after '?', may be empty
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/octet-stream";
  std::map<std::string, std::string> headers;
  std::string body;
  // Stalls, for tests of slow sources: wait before anything is sent (-1: until the server stops),
  // and pause stallMs after stallAtByte bytes of the body (-1: no pause; stallMs -1: until the server stops).
  int stallBeforeHeadersMs = 0;
  long long stallAtByte = -1;
  int stallMs = 0;
  // Faults, for tests of broken servers: a Content-Length other than the body's size (-1: the body's size),
  // and a connection closed after that many bytes of the body (-1: the whole body is sent).
  long long announcedLength = -1;
  long long closeAfterByte = -1;
  // A connection lost mid-way: the headers promise the whole body, and only dropAtByte bytes of it are sent
  // before the connection closes (-1: the whole body).
  long long dropAtByte = -1;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, one thread per connection.
// Routes answer by path; files served with serveFile() honour single "Range: bytes=a-b" requests.
class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void route(const std::string& path, Handler handler);
  void serveFile(const std::string& path, const std::string& filePath, const std::string& contentType);
  // Like serveFile, but the first response that reaches byte stallAtByte of the file pauses there for stallMs.
  void serveFileWithStall(const std::string& path, const std::string& filePath, const std::string& contentType,
                          long long stallAtByte, int stallMs);

  int port() const { return port_; }
  std::string url(const std::string& path) const;

  // Every request seen so far, in arrival order.
  std::vector<HttpRequest> requests() const;
  // Connections accepted so far.
  int connections() const { return connections_.load(); }

 private:
  void acceptLoop();
  void serveConnection(int fd);
  // Sleeps in short steps; false when the server began to stop meanwhile.
  bool pause(int ms);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> routes_;
  std::vector<HttpRequest> seen_;
  std::vector<std::thread> workers_;
};

}  // namespace zqtest
