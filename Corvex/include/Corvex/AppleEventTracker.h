// Analytics events of the application. The tracker keeps what it is given, in order; sending
// them to the collector comes with the analytics set-up.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex {

class AppleEventTracker {
public:
    struct Event {
        std::string event;
        std::string ea;
        std::string ck1;
        std::string cv1;
    };

    AppleEventTracker(const std::string& appName, const std::string& appVersion, const std::string& appChannel,
                      const std::string& serverUrl, const std::string& key, int32_t count, int32_t debounce);

    void addEvent(const std::string& event, const std::string& ea, const std::string& ck1, const std::string& cv1);
    std::vector<Event> events() const;

    const std::string appName, appVersion, appChannel, serverUrl, key;
    const int32_t count;
    const int32_t debounce;

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

}  // namespace Corvex
