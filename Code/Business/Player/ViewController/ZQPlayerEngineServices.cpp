// The engine's logger and the process-wide analytics tracker.
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"

#include <memory>
#include <mutex>

#include <QCoreApplication>

#include "Corvex/AppleEventTracker.h"
#include "Corvex/AppleLogger.h"
#include "Platform/BundleInfo.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// Build settings of the analytics collector.
constexpr const char* kAnalyticsServerUrl = "https://analytics.quorvel.org/v1/collect";
constexpr const char* kAnalyticsKey = "qv7Kp2Xr9LmT4sWd";
constexpr const char* kEngineLogPattern = "test_%Y%m%d%H%M%S";
constexpr std::int64_t kEngineLogSize = 3 * 1024 * 1024;

std::mutex gMutex;
std::unique_ptr<Corvex::AppleEventTracker> gTracker;
// The engine writes to every live logger, so only the newest window's one is kept: one file
// per launch of a window instead of every line once per open window.
std::unique_ptr<Corvex::AppleLogger> gLogger;

}  // namespace

void zqStartPlayerEngineServices(const std::string& channel) {
  {
    std::lock_guard lock(gMutex);
    gLogger = std::make_unique<Corvex::AppleLogger>(kEngineLogPattern, kEngineLogSize);
  }
  zq::platform::DispatchQueue::once(std::string(__FILE__) + ":createInstance(appChannel:serverUrl:key:):" +
                                        std::to_string(__LINE__),
                                    [&channel] {
                                      auto tracker = std::make_unique<Corvex::AppleEventTracker>(
                                          zq::platform::kExecutableName,
                                          QCoreApplication::applicationVersion().toStdString(), channel,
                                          kAnalyticsServerUrl, kAnalyticsKey, 5, 1000);
                                      std::lock_guard lock(gMutex);
                                      gTracker = std::move(tracker);
                                    });
}

void zqTrackPlayerEvent(const std::string& event, const std::string& ea, const std::string& ck1, const std::string& cv1) {
  std::lock_guard lock(gMutex);
  if (gTracker) gTracker->addEvent(event, ea, ck1, cv1);
}

Corvex::AppleEventTracker* zqPlayerEventTracker() {
  std::lock_guard lock(gMutex);
  return gTracker.get();
}
