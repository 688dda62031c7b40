// The engine's logger and the process-wide analytics tracker.
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"

#include <memory>
#include <mutex>

#include <QCoreApplication>

#include "Business/Services/Analytics/QEventTracker.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Corvex/AppleEventTracker.h"
#include "Corvex/AppleLogger.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/BundleInfo.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* kEngineLogPattern = "engine_%Y%m%d%H%M%S";
constexpr std::int64_t kEngineLogSize = 3 * 1024 * 1024;

std::mutex gMutex;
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
                                      // The collector and its key are the deployment's settings.
                                      QEventTracker::createInstance(
                                          channel, ZQServiceSettings::value(ZQServiceSettings::kAnalyticsServerUrlKey),
                                          ZQServiceSettings::value(ZQServiceSettings::kAnalyticsKeyKey));
                                    });
}

void zqTrackPlayerEvent(const std::string& event, const std::string& ea, const std::string& ck1, const std::string& cv1) {
  QEventTracker::addEvent(event, ea, ck1, cv1);
}

Corvex::AppleEventTracker* zqPlayerEventTracker() { return QEventTracker::tracker().get(); }
