// The engine's log: standard error plus every live AppleLogger, with size-based file rotation.
#include "Corvex/AppleLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex {

struct AppleLogger::State {
    std::mutex mutex;
    std::string pattern;
    int64_t maxSize = 0;
    std::string path;
    FILE* file = nullptr;
    int64_t written = 0;
    int sequence = 0;
    // The local day the file was started on: a new day starts a new file, as the daily logs do.
    int openedDay = -1;

    static int today()
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return (local.tm_year + 1900) * 1000 + local.tm_yday;
    }

    std::string makePath()
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[1024];
        size_t n = std::strftime(name, sizeof name, pattern.c_str(), &local);
        std::string file = n ? std::string(name, n) : pattern;
        std::filesystem::path p(file);
        if (p.is_relative())
            p = std::filesystem::path(AppleLogger::defaultFolder()) / p;
        if (!p.has_extension())
            p += ".log";
        // A name that the time did not change (same second, or no fields) gets a sequence suffix.
        std::filesystem::path candidate = p;
        while (candidate.string() == path || (sequence > 0 && std::filesystem::exists(candidate)))
            candidate = p.parent_path() / (p.stem().string() + "_" + std::to_string(++sequence) + p.extension().string());
        return candidate.string();
    }

    void open()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
        std::string next = makePath();
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(next).parent_path();
        // The log names what the user played: the folder and its files are the user's alone.
        if (std::filesystem::create_directories(folder, ec))
            ::chmod(folder.c_str(), 0700);
        if (folder == std::filesystem::path(AppleLogger::defaultFolder()))
            ::chmod(folder.c_str(), 0700);
        const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::fchmod(fd, 0600);
        file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!file && fd >= 0)
            ::close(fd);
        path = file ? next : std::string();
        openedDay = today();
        written = 0;
        if (file) {
            struct stat st{};
            if (::stat(path.c_str(), &st) == 0)
                written = st.st_size;
        }
    }

    void write(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!file || (maxSize > 0 && written >= maxSize) || openedDay != today())
            open();
        if (!file)
            return;
        std::fwrite(line.data(), 1, line.size(), file);
        if (line.empty() || line.back() != '\n') {
            std::fputc('\n', file);
            ++written;
        }
        std::fflush(file);
        written += static_cast<int64_t>(line.size());
    }
};

namespace {
std::mutex g_loggersMutex;
std::vector<std::weak_ptr<AppleLogger::State>>& loggers()
{
    static auto* list = new std::vector<std::weak_ptr<AppleLogger::State>>;
    return *list;
}
}  // namespace

AppleLogger::AppleLogger(const std::string& pattern, int64_t size) : m_state(std::make_shared<State>())
{
    m_state->pattern = pattern.empty() ? std::string("corvex_%Y%m%d") : pattern;
    m_state->maxSize = size;
    std::lock_guard<std::mutex> lock(g_loggersMutex);
    loggers().push_back(m_state);
}

AppleLogger::~AppleLogger()
{
    {
        std::lock_guard<std::mutex> lock(g_loggersMutex);
        auto& list = loggers();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const auto& w) { return w.expired() || w.lock() == m_state; }),
                   list.end());
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->file)
        std::fclose(m_state->file);
    m_state->file = nullptr;
}

std::string AppleLogger::defaultFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base =
        cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home ? home : "/tmp") / ".cache";
    return (base / "Corvex").string();
}

std::string AppleLogger::currentPath() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->path;
}

void AppleLogger::write(const std::string& line) { m_state->write(line); }

namespace {

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

}  // namespace

// An address keeps scheme, host and path: user information, query and fragment carry tokens and
// passwords. Control characters become escapes, so that a logged name never starts a line.
std::string cleanLogLine(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ':' && text.compare(i, 3, "://") == 0) {
            std::size_t begin = out.size();
            while (begin > 0 && isSchemeChar(out[begin - 1]))
                --begin;
            if (begin < out.size()) {
                std::size_t end = i + 3;
                while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '"' &&
                       text[end] != '\'' && text[end] != ',' && text[end] != '>')
                    ++end;
                std::string authorityAndPath = text.substr(i + 3, end - i - 3);
                const std::size_t cut = authorityAndPath.find_first_of("?#");
                if (cut != std::string::npos)
                    authorityAndPath.erase(cut);
                const std::size_t slash = authorityAndPath.find('/');
                const std::size_t at = authorityAndPath.rfind('@', slash);
                if (at != std::string::npos && (slash == std::string::npos || at < slash))
                    authorityAndPath.erase(0, at + 1);
                out += "://" + authorityAndPath;
                i = end;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
        ++i;
    }
    return out;
}

void corvexLog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line(text);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    line = cleanLogLine(line);
    line.push_back('\n');

    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d:%03d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
    std::string stamped = std::string(stamp) + line;
    std::fputs(stamped.c_str(), stderr);

    std::vector<std::shared_ptr<AppleLogger::State>> live;
    {
        std::lock_guard<std::mutex> lock(g_loggersMutex);
        for (auto& w : loggers())
            if (auto s = w.lock())
                live.push_back(s);
    }
    for (auto& s : live)
        s->write(stamped);
}

}  // namespace Corvex
