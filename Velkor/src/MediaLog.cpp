// Log routine and its process-wide callback (SetLogFunction).
#include "MediaLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "VelkorEntry.h"

namespace {
std::mutex g_logMutex;
VelkorLogFunction g_logFunction = nullptr;
void* g_logUser = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) void SetLogFunction(VelkorLogFunction log, void* user) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logFunction = log;
    g_logUser = user;
}

void MediaLog(const char* format, ...) {
    constexpr size_t kKeep = 1022;
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(text, kKeep + 1, format, args);
    va_end(args);
    size_t len = strlen(text);
    if (len == 0 || text[len - 1] != '\n') text[len++] = '\n';

    VelkorLogFunction fn;
    void* user;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        fn = g_logFunction;
        user = g_logUser;
    }
    // The host's log is the one destination: standard output belongs to the host.
    if (fn) {
        fn(text, user);
        return;
    }
    // Without a host log the line still shows, time-stamped, on standard error.
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char line[1024];
    int stamp = snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d:%03d ", tm.tm_year + 1900,
                         tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    snprintf(line + stamp, kKeep + 1 - size_t(stamp), "%s", text);
    fputs(line, stderr);
    if (line[strlen(line) - 1] != '\n') fputc('\n', stderr);
}
