#pragma once
// Pieces shared by the casting tests.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "Business/Protocols/ZQPlayerEngineBoxEvent.h"

// Runs the main loop until the condition holds; false after a generous give-up time.
inline bool pumpUntil(const std::function<bool()>& condition, int seconds = 30) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Hears the window's engine notifications, whoever sends them.
class EngineEventLog : public ZQPlayerEngineBoxEvent {
 public:
  void onPlayerSourceWillChanged() override { events.push_back("willChange"); }
  void onPlayerSourceDidChanged() override { events.push_back("didChange"); }
  void onPlayerPrepared() override { events.push_back("prepared"); }
  void onPlayerProgressChangedWithTime(int64_t ms) override { progress.push_back(ms); }
  void onPlayerPauseChangedWithPause(bool pause) override { events.push_back(pause ? "pause" : "resume"); }
  void onPlayerWillStopWithFail(bool fail) override { events.push_back("willStop"); }
  void onPlayerDidStopWithFail(bool fail) override { events.push_back("didStop"); }
  void onPlayerWillEnd() override { events.push_back("willEnd"); }
  void onPlayerDidEnd() override { events.push_back("didEnd"); }
  bool has(const std::string& event) const {
    for (const auto& e : events) {
      if (e == event) return true;
    }
    return false;
  }
  std::vector<std::string> events;
  std::vector<int64_t> progress;
};
