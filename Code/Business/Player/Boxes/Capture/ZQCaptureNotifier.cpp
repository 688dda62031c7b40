#include "Business/Player/Boxes/Capture/ZQCaptureNotifier.h"

#include <mutex>

#include <QString>

#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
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
  showNotice(notification.title + "\n" + notification.subtitle, windowId);
  if (auto target = observer.lock()) target->onNotificationShow(notification);
}

void postFailure(const std::string& text, const std::optional<std::string>& windowId) { showNotice(text, windowId); }

}  // namespace ZQCaptureNotifier
