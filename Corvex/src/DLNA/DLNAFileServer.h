// The HTTP server a renderer fetches the cast file from. It serves exactly one file at a time,
// under a random token made for that cast: the path of a request is only ever compared with the
// one published path, so nothing a request says reaches the file system. GET and HEAD, with a
// single byte range or none; everything else is refused.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Corvex {

class DLNAFileServer {
public:
    DLNAFileServer() = default;
    ~DLNAFileServer();
    DLNAFileServer(const DLNAFileServer&) = delete;
    DLNAFileServer& operator=(const DLNAFileServer&) = delete;

    // Listens on that address (dotted IPv4) at a free port; a running server on another address
    // is restarted there. False when the address cannot be bound.
    bool start(const std::string& address);
    void stop();

    // Publishes the file under a new token and returns its URL; the previous token stops working.
    // Empty when the server does not run.
    std::string publish(const std::string& absolutePath, const std::string& mimeType);
    // The token stops working and the transfers under way are cut.
    void revoke();

    std::string address() const;
    int port() const { return m_port.load(); }

    // A renderer opens a handful of connections for one file: that many are served at once and as
    // many wait; any more are answered 503 at once.
    static constexpr int kWorkers = 6;
    static constexpr size_t kMaxWaiting = 6;
    // A request head must come within this time, and a stalled reader is dropped after the other.
    static constexpr int kRequestTimeoutSeconds = 10;
    static constexpr int kStalledReaderSeconds = 60;

    // A single range "bytes=a-b", "bytes=a-" or "bytes=-n" against a size; false for anything
    // else or a range outside the file. *first and *last are inclusive.
    static bool parseRange(const std::string& header, int64_t size, int64_t* first, int64_t* last);
    // The URL's last path part: the token and the file's extension when it is plain letters and digits.
    static std::string publishedName(const std::string& token, const std::string& absolutePath);

private:
    void acceptLoop(int listenFd);
    void work();
    void serve(int fd);

    mutable std::mutex m_mutex;
    std::string m_address;
    std::atomic<int> m_port{0};
    int m_listenFd = -1;
    int m_wakeFd[2] = {-1, -1};
    std::thread m_acceptThread;
    std::vector<std::thread> m_workers;
    std::condition_variable m_wake;
    std::deque<int> m_waiting;  // accepted, not yet taken by a worker
    bool m_stopping = false;
    std::set<int> m_clients;    // being served
    std::string m_publishedPath;  // "/<token>.<ext>", empty when nothing is published
    std::string m_filePath;
    std::string m_mimeType;
    uint64_t m_generation = 0;  // which publication a transfer belongs to
};

}  // namespace Corvex
