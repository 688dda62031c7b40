// The engine's logger and the process-wide analytics tracker.
#include "Business/Player/ViewController/ZQPlayerEngineServices.h"

#include <memory>
#include <mutex>

#include <QCoreApplication>

#include "Business/Services/Analytics/QEventTracker.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Corvex/AppleEventTracker.h"
#include "Corvex/AppleLogger.h"
#include "Platform/BundleInfo.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* kEngineLogPattern = "test_%Y%m%d%H%M%S";
constexpr std::int64_t kEngineLogSize = 3 * 1024 * 1024;

std::mutex gMutex;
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
