#include "Business/Player/Boxes/SubTitle/ZQPlayerSubtitleNotifier.h"

#include <QString>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerNoticeBoxInterface.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"

void ZQPlayerSubtitleNoticeNotifier::show(const ZQPlayerSubtitleNotification& notification) {
  ZQLog::log(2, "subtitle", "show notification: " + notification.identifier);
  auto manager = boxManager_.lock();
  if (!manager) return;
  QString text = QString::fromStdString(notification.title);
  if (!notification.informativeText.empty()) text += "\n" + QString::fromStdString(notification.informativeText);
  ZQDelegateManager::notify<ZQPlayerNoticeBoxInterface>(manager->id(),
                                                        [&](ZQPlayerNoticeBoxInterface& notice) { notice.showNotice(text); });
}
