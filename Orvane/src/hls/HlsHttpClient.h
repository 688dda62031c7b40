// HTTP transfers for the HLS demuxer: one libcurl multi handle on one thread, so connections to a host are
// kept alive and reused between the playlist, the keys and the segments.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct HlsHttpProgress {
    int status = 0;           // HTTP status of the final response, 0 before one arrived
    int64_t received = 0;     // body bytes so far
    int64_t total = -1;       // announced body size, -1 when unknown
    const uint8_t* data = nullptr;
    size_t len = 0;
    bool finished = false;    // the last call of a transfer, whether it succeeded or not
    bool ok = false;          // with finished: the whole body arrived with a 2xx status
    std::string error;        // with finished and not ok: why
    std::string effectiveUrl; // with finished: the URL the body came from, after redirects
};

struct HlsHttpRequest {
    std::string url;
    int64_t rangeOffset = -1;  // asks for bytes rangeOffset .. rangeOffset + rangeLength - 1
    int64_t rangeLength = -1;
    int64_t maxBytes = 0;      // a body announced or grown beyond this ends the transfer as failed
};

class HlsHttpClient {
public:
    // Runs on the client's thread; a call with finished true comes exactly once per transfer.
    using Callback = std::function<void(const HlsHttpProgress&)>;

    HlsHttpClient();
    ~HlsHttpClient();
    HlsHttpClient(const HlsHttpClient&) = delete;
    HlsHttpClient& operator=(const HlsHttpClient&) = delete;

    // Returns the transfer's id (never 0). A URL that is not absolute http or https fails at once.
    uint64_t start(const HlsHttpRequest& request, Callback callback);
    void setPaused(uint64_t id, bool paused);
    // Ends a transfer; once this returns its callback is never called again. Not from inside a callback.
    void cancel(uint64_t id);

private:
    struct Transfer;
    void run();
    void wake();
    void applyCommands();
    void finish(const std::shared_ptr<Transfer>& transfer, bool ok, const std::string& error);
    static size_t onWrite(char* data, size_t size, size_t count, void* user);
    static int onProgressCheck(void* user, long long, long long, long long, long long);

    void* m_multi = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;  // commands and the transfer table
    struct Command {
        enum Kind { Add, Pause, Resume, Remove } kind;
        uint64_t id;
    };
    std::deque<Command> m_commands;
    std::map<uint64_t, std::shared_ptr<Transfer>> m_transfers;
    uint64_t m_nextId = 1;
    // Held while a callback runs, so that cancel can promise no further call.
    std::mutex m_callbackMutex;
};
