// The engine's logger and the process-wide analytics tracker.
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"

#include <memory>
#include <mutex>

#include <QCoreApplication>

#include "Corvex/AppleEventTracker.h"
#include "Corvex/AppleLogger.h"
#include "Foundation/Util/Log/ZQLog.h"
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
// One engine log for the process, whatever the number of windows; it starts a new file each day,
// and the daily sweep removes old ones. None in private mode: the engine's lines name media.
std::unique_ptr<Corvex::AppleLogger> gLogger;

}  // namespace

void zqUpdatePlayerEngineLog() {
  std::lock_guard lock(gMutex);
  ZQLog::setEngineLogFolder(Corvex::AppleLogger::defaultFolder());
  if (ZQLog::privateMode()) {
    gLogger.reset();
  } else if (!gLogger) {
    gLogger = std::make_unique<Corvex::AppleLogger>(kEngineLogPattern, kEngineLogSize);
  }
}

void zqStartPlayerEngineServices(const std::string& channel) {
  zqUpdatePlayerEngineLog();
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
