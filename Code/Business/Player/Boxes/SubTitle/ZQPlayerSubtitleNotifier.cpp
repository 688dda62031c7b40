#include "Business/Player/Boxes/SubTitle/ZQPlayerSubtitleNotifier.h"

#include <QString>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

class HubRelay : public ZQSystemNotificationEvent {
 public:
  explicit HubRelay(std::weak_ptr<ZQPlayerSubtitleNoticeNotifier> notifier) : notifier_(std::move(notifier)) {}
  void onNotificationClick(const ZQUserNotification& notification) override {
    auto notifier = notifier_.lock();
    if (!notifier || !notifier->onClick || !notification.identifier) return;
    notifier->onClick(*notification.identifier, notification.activationType == ZQUserNotification::actionButtonClicked);
  }

 private:
  std::weak_ptr<ZQPlayerSubtitleNoticeNotifier> notifier_;
};

}  // namespace

bool ZQPlayerSubtitleNoticeNotifier::showThroughHub(const ZQPlayerSubtitleNotification& notification) {
  auto hub = ZQDelegateManager::first<ZQSystemNotificationInterface>(std::nullopt);
  if (!hub) return false;
  ZQUserNotification shown;
  shown.identifier = notification.identifier;
  shown.title = notification.title;
  shown.informativeText = notification.informativeText;
  shown.hasActionButton = notification.actionButtonTitle.has_value();
  if (notification.actionButtonTitle) shown.actionButtonTitle = *notification.actionButtonTitle;
  auto relay = std::make_shared<HubRelay>(weak_from_this());
  hubObserver_ = relay;  // one notification of the loader's at a time is worth a click
  hub->show(shown, relay);
  return true;
}

void ZQPlayerSubtitleNoticeNotifier::show(const ZQPlayerSubtitleNotification& notification) {
  ZQLog::log(2, "subtitle", "show notification: " + notification.identifier);
  if (showThroughHub(notification)) return;
  auto manager = boxManager_.lock();
  if (!manager) return;
  QString text = QString::fromStdString(notification.title);
  if (!notification.informativeText.empty()) text += "\n" + QString::fromStdString(notification.informativeText);
  ZQDelegateManager::notify<ZQPlayerNoticeBoxInterface>(manager->id(),
                                                        [&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
}
