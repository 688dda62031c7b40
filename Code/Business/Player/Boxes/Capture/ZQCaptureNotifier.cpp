#include "Business/Player/Boxes/Capture/ZQCaptureNotifier.h"

#include <mutex>
#include <vector>

#include <QString>

#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

namespace {

std::mutex& posterMutex() {
  static std::mutex m;
  return m;
}

ZQCaptureNotifier::Poster& currentPoster() {
  static ZQCaptureNotifier::Poster poster;
  return poster;
}

void showNotice(const std::string& text, const std::optional<std::string>& windowId) {
  if (!windowId) return;
  const QString notice = QString::fromStdString(text);
  ZQDelegateManager::notify<ZQPlayerNoticeBoxInterface>(windowId,
                                                        [&](ZQPlayerNoticeBoxInterface& box) { box.showNotice(notice); });
}

// Hands the hub's clicks of one notification to the capture box that posted it.
class HubObserver : public ZQSystemNotificationEvent {
 public:
  HubObserver(ZQCaptureNotification notification, std::weak_ptr<ZQCaptureNotificationObserver> observer)
      : notification_(std::move(notification)), observer_(std::move(observer)) {}
  void onNotificationClick(const ZQUserNotification&) override {
    if (auto target = observer_.lock()) target->onNotificationClick(notification_);
  }
  const std::string& identifier() const { return notification_.identifier; }

 private:
  ZQCaptureNotification notification_;
  std::weak_ptr<ZQCaptureNotificationObserver> observer_;
};

// The hub only looks its observers up: the latest ones are kept alive here, a bounded number.
std::vector<std::shared_ptr<HubObserver>>& hubObservers() {
  static std::vector<std::shared_ptr<HubObserver>> kept;
  return kept;
}
constexpr size_t kKeptHubObservers = 32;

bool postToHub(const ZQCaptureNotification& notification, const std::weak_ptr<ZQCaptureNotificationObserver>& observer) {
  auto hub = ZQDelegateManager::first<ZQSystemNotificationInterface>(std::nullopt);
  if (!hub) return false;
  ZQUserNotification shown;
  shown.identifier = notification.identifier;
  shown.title = notification.title;
  shown.subtitle = notification.subtitle;
  auto relay = std::make_shared<HubObserver>(notification, observer);
  auto& kept = hubObservers();
  if (kept.size() >= kKeptHubObservers) {
    hub->removeObserver(kept.front(), kept.front()->identifier());
    kept.erase(kept.begin());
  }
  kept.push_back(relay);
  hub->show(shown, relay);
  return true;
}

}  // namespace

namespace ZQCaptureNotifier {

void setPoster(Poster poster) {
  std::lock_guard<std::mutex> lock(posterMutex());
  currentPoster() = std::move(poster);
}

void post(const ZQCaptureNotification& notification, const std::weak_ptr<ZQCaptureNotificationObserver>& observer,
          const std::optional<std::string>& windowId) {
  Poster poster;
  {
    std::lock_guard<std::mutex> lock(posterMutex());
    poster = currentPoster();
  }
  if (poster) {
    poster(notification, observer, windowId);
    return;
  }
  // The desktop's notification, through the hub, when the application has one.
  if (postToHub(notification, observer)) {
    if (auto target = observer.lock()) target->onNotificationShow(notification);
    return;
  }
  showNotice(notification.title + "\n" + notification.subtitle, windowId);
  if (auto target = observer.lock()) target->onNotificationShow(notification);
}

void postFailure(const std::string& text, const std::optional<std::string>& windowId) { showNotice(text, windowId); }

}  // namespace ZQCaptureNotifier
