// The engine's own log file. The pattern names the file: strftime fields (%Y, %m, %d, %H, %M, %S)
// are filled with the local time when a file is started; a relative pattern lives in
// $XDG_CACHE_HOME/Corvex (or ~/.cache/Corvex), and ".log" is added when the name has no
// extension. When a file reaches `size` bytes, or a new local day begins, a new one is started;
// the previous one is kept. Files are made 0600, the default folder 0700.
// Every line of the engine and of its libraries goes to each live logger.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Corvex {

class AppleLogger {
public:
    AppleLogger(const std::string& pattern, int64_t size);
    ~AppleLogger();
    AppleLogger(const AppleLogger&) = delete;
    AppleLogger& operator=(const AppleLogger&) = delete;

    // Where files of a relative pattern go: $XDG_CACHE_HOME/Corvex (or ~/.cache/Corvex).
    static std::string defaultFolder();
    // Path of the file being written (empty when none could be opened).
    std::string currentPath() const;
    void write(const std::string& line);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Writes one line of the engine's log: standard error and every live AppleLogger.
void corvexLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line as the log writes it: addresses without user information, query or fragment; control
// characters escaped.
std::string cleanLogLine(const std::string& text);

}  // namespace Corvex
