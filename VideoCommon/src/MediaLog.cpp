// MediaLog and SetLogFunction: one implementation that each library builds in for itself.
#include "videocommon/MediaLog.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

constexpr size_t kLogBufferBytes = 1024;
constexpr size_t kLogKeptChars = 1022;

std::mutex g_logFunctionLock;
MediaLogFunction g_logFunction = nullptr;
void* g_logUser = nullptr;

}  // namespace

void MediaLogTimeStamp(char* out, size_t size)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    struct tm local {};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    std::snprintf(out, size, "%04d/%02d/%02d %02d:%02d:%02d:%03d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
}

void MediaLog(const char* format, ...)
{
    if (!format)
        return;
    char text[kLogBufferBytes] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kLogKeptChars + 1, format, args);
    va_end(args);
    size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n')
        text[length++] = '\n';  // length <= 1022, so the buffer keeps its terminating zero

    MediaLogFunction function;
    void* user;
    {
        std::lock_guard<std::mutex> guard(g_logFunctionLock);
        function = g_logFunction;
        user = g_logUser;
    }
    // The host's log is the one destination: a line printed as well would reach its terminal twice, and
    // standard output belongs to the host.
    if (function) {
        function(text, user);
        return;
    }
    // Without a host log the line still shows, time-stamped, on standard error.
    char line[kLogBufferBytes] = {};
    MediaLogTimeStamp(line, sizeof(line));
    std::strncat(line, text, kLogKeptChars - std::strlen(line));
    // A line cut short still ends with its line feed, so the next line starts on its own.
    const size_t lineLength = std::strlen(line);
    if (line[lineLength - 1] != '\n')
        line[lineLength - 1] = '\n';
    std::fputs(line, stderr);
}

extern "C" void SetLogFunction(MediaLogFunction log, void* user)
{
    std::lock_guard<std::mutex> guard(g_logFunctionLock);
    g_logFunction = log;
    g_logUser = user;
}
