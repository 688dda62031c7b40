// Time to first frame of an AES-128 HLS stream served on loopback with added round-trip time, through
// libOrvane.so (loaded by name) and through mpv on the same URL in the same run. Runs in a private network
// namespace of its own (needs root), so the delay added to its loopback touches nothing else.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvane/OrvaneModule.h"
#include "zqtest/LoopbackHttpServer.h"
#include "zqtest/NetNamespace.h"
#include "zqtest/TempDir.h"
#include "zqtest/TestMedia.h"

namespace {

using Clock = std::chrono::steady_clock;

int runArgv(std::vector<std::string> args, bool quiet = false)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void quietLog(const char*, void*) {}

struct Module {
    void* handle = nullptr;
    InnerCreateOrvaneFn create = nullptr;
    bool load()
    {
        const char* dir = std::getenv("ZQ_MODULE_DIR");
        const std::string path = std::string(dir ? dir : ZQ_MODULE_DIR) + "/" + ORVANE_MODULE_FILE;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            return false;
        }
        create = reinterpret_cast<InnerCreateOrvaneFn>(dlsym(handle, "InnerCreateOrvane"));
        auto setLog = reinterpret_cast<SetLogFunctionFn>(dlsym(handle, "SetLogFunction"));
        if (setLog && !std::getenv("HLS_BENCH_LOG"))
            setLog(&quietLog, nullptr);
        return create != nullptr;
    }
};

struct OpenState {
    std::atomic<int> result{99};
};

void onEvent(zq::md::OrvaneEvent event, void* data, int size, void* user)
{
    if (event == zq::md::MDT_OpenResult && data && size >= 4) {
        int32_t v = 0;
        std::memcpy(&v, data, 4);
        static_cast<OpenState*>(user)->result = v;
    }
}

// Milliseconds from open to the first video frame handed out; negative on failure.
double orvaneFirstFrame(Module& module, const std::string& url)
{
    zq::md::IOrvaneEx* decoder = module.create();
    if (!decoder)
        return -1;
    decoder->setHardwareDecode(false);
    OpenState state;
    const auto start = Clock::now();
    decoder->open(url.c_str(), &onEvent, &state);
    double ms = -1;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (zq::md::IFrameBuffer* frame = decoder->getFrameBuffer(true)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            frame->release();
            break;
        }
        const int r = state.result.load();
        if (r != 99 && r <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    decoder->release();
    return ms;
}

// mpv's own clock from opening the URL to showing its first frame; negative on failure.
double mpvFirstFrame(const std::string& url)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        execlp("mpv", "mpv", "--no-config", "--load-scripts=no", "--vo=null", "--ao=null", "--frames=1",
               "--msg-level=all=v", "--msg-time", url.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    double opened = -1, shown = -1;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        double t = 0;
        if (std::sscanf(line.c_str(), "[ %lf]", &t) != 1)
            continue;
        if (opened < 0 && line.find("[ffmpeg] Opening ") != std::string::npos)
            opened = t;
        if (shown < 0 && line.find("first video frame after restart shown") != std::string::npos)
            shown = t;
    }
    return opened >= 0 && shown >= 0 ? (shown - opened) * 1000 : -1;
}


// Where the kernel has no netem: a TCP relay on 127.0.0.1 that holds every chunk for half the round trip in
// each direction, and the first chunk of each connection one round trip more, as a TCP handshake would.
class DelayRelay {
public:
    DelayRelay(int targetPort, int rttMs) : m_target(targetPort), m_halfUs(rttMs * 500)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 64);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_accept = std::thread([this] { acceptLoop(); });
    }
    ~DelayRelay()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_accept.join();
        for (auto& t : m_threads)
            t.join();
    }
    int port() const { return m_port; }

private:
    struct Pipe {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::pair<Clock::time_point, std::string>> chunks;
        bool closed = false;
    };
    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                break;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(m_target));
            if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto up = std::make_shared<Pipe>();
            auto down = std::make_shared<Pipe>();
            m_threads.emplace_back([this, client, up] { reader(client, up, true); });
            m_threads.emplace_back([this, server, up] { writer(server, up); });
            m_threads.emplace_back([this, server, down] { reader(server, down, false); });
            m_threads.emplace_back([this, client, down] { writer(client, down); });
        }
    }
    void reader(int fd, std::shared_ptr<Pipe> pipe, bool handshake)
    {
        char buf[65536];
        bool first = handshake;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) == 0) {
                if (m_stop)
                    break;
                continue;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            const auto due = Clock::now() + std::chrono::microseconds(m_halfUs * (first ? 3 : 1));
            first = false;
            std::lock_guard<std::mutex> guard(pipe->mutex);
            pipe->chunks.emplace_back(due, std::string(buf, static_cast<size_t>(n)));
            pipe->changed.notify_all();
        }
        std::lock_guard<std::mutex> guard(pipe->mutex);
        pipe->closed = true;
        pipe->changed.notify_all();
    }
    void writer(int fd, std::shared_ptr<Pipe> pipe)
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(pipe->mutex);
            pipe->changed.wait_for(lock, std::chrono::milliseconds(100),
                                   [&] { return !pipe->chunks.empty() || pipe->closed || m_stop; });
            if (pipe->chunks.empty()) {
                if (pipe->closed || m_stop)
                    break;
                continue;
            }
            auto [due, data] = pipe->chunks.front();
            pipe->chunks.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(due);
            for (size_t off = 0; off < data.size();) {
                const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                off += static_cast<size_t>(n);
            }
        }
        ::shutdown(fd, SHUT_WR);
    }

    int m_target;
    int m_halfUs;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_accept;
    std::vector<std::thread> m_threads;
};

double median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> rtts = {20, 100};
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rtt-ms") == 0 && i + 1 < argc) {
            rtts.clear();
            for (char* p = std::strtok(argv[++i], ","); p; p = std::strtok(nullptr, ","))
                rtts.push_back(std::atoi(p));
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: hls-bench [--rtt-ms 20,100] [--runs N]\n");
            return 2;
        }
    }
    // The library logs to standard output: the figures go to the original one, the log to /dev/null.
    FILE* results = fdopen(::dup(1), "w");
    if (!std::getenv("HLS_BENCH_LOG")) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, 1);
        ::close(null);
    }
    std::string why;
    if (!zqtest::enterPrivateNetNamespace(&why)) {
        std::fprintf(stderr, "hls-bench needs a network namespace of its own (run as root): %s\n", why.c_str());
        return 1;
    }
    zqtest::TempDir cache;
    ::setenv("XDG_CACHE_HOME", cache.str().c_str(), 1);
    Module module;
    if (!module.load())
        return 1;

    zqtest::LoopbackHttpServer server;
    const std::filesystem::path folder = zqtest::mediaPath("hls_aes");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        server.serveFile("/hls_aes/" + entry.path().filename().string(), entry.path().string(),
                         entry.path().extension() == ".m3u8" ? "application/vnd.apple.mpegurl" : "video/mp2t");
    const std::string url = server.url("/hls_aes/index.m3u8");

    // netem where the kernel has it, the relay otherwise.
    const bool netem = runArgv({"tc", "qdisc", "add", "dev", "lo", "root", "netem", "delay", "0ms"}, true) == 0;
    if (!netem)
        std::fprintf(stderr, "no netem in this kernel: the round trip is added by a relay on 127.0.0.1\n");
    for (int rtt : rtts) {
        std::string url = server.url("/hls_aes/index.m3u8");
        std::unique_ptr<DelayRelay> relay;
        if (netem) {
            // Every packet crosses the loopback's queue once each way: half the round trip on each crossing.
            const std::string delay = std::to_string(rtt / 2.0) + "ms";
            if (runArgv({"tc", "qdisc", "change", "dev", "lo", "root", "netem", "delay", delay}) != 0) {
                std::fprintf(stderr, "tc qdisc change failed\n");
                return 1;
            }
        } else {
            relay = std::make_unique<DelayRelay>(server.port(), rtt);
            url = "http://127.0.0.1:" + std::to_string(relay->port()) + "/hls_aes/index.m3u8";
        }
        std::vector<double> ours, theirs;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(orvaneFirstFrame(module, url));
            theirs.push_back(mpvFirstFrame(url));
        }
        const double a = median(ours), b = median(theirs);
        const double goal = 60 + 5.5 * rtt;
        std::fprintf(results, "{\"rtt_ms\":%d,\"delay\":\"%s\",\"runs\":%d,\"orvane_ms\":%.1f,\"mpv_ms\":%.1f,"
                    "\"mpv_over_orvane\":%.2f,\"goal_ms\":%.1f,\"orvane_round_trips\":%.2f}\n",
                    rtt, netem ? "netem" : "relay", runs, a, b, a > 0 ? b / a : 0.0, goal, rtt > 0 ? a / rtt : 0.0);
        std::fflush(results);
    }
    return 0;
}
