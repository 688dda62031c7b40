#include "Business/Player/Boxes/Gif/ZQPlayerGifManager.h"

#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"

ZQPlayerGifManager::~ZQPlayerGifManager() {
  // A control never placed in a layer is the manager's own.
  if (gifControlView_ && !gifControlView_->parent()) delete gifControlView_.data();
}

QRect ZQPlayerGifManager::controlRect(const QRect& host, int width) {
  const int h = ZQPlayerGifView::kHeight;
  return QRect((host.width() - width) / 2, host.height() - ZQPlayerGifView::kBottomOffset - h, width, h);
}

void ZQPlayerGifManager::showControlView(const std::weak_ptr<ZQPlayerGifViewDelegate>& delegate,
                                         const std::weak_ptr<ZQPlayerBoxManager>& boxManager) {
  if (gifControlView_) {
    gifControlView_->setParent(nullptr);
    gifControlView_->deleteLater();
  }
  auto* view = new ZQPlayerGifView;
  view->setObjectName(QStringLiteral("gifRecordingView"));
  view->boxManager = boxManager;
  view->setupSubviews();
  view->delegate = delegate;
  gifControlView_ = view;
  QWidget* attach = UIManager ? UIManager->attachLayout.data() : nullptr;
  if (!attach) return;  // not shown; the countdown still runs
  // Beside the attach layer rather than in it: the controls fade that layer out, and a recording
  // keeps its time and stop button on screen until it ends. The layer fills its parent, so the
  // place is the same.
  QWidget* host = attach->parentWidget() ? attach->parentWidget() : attach;
  view->setParent(host);
  const int width = ZQPlayerGifView::preferredWidth();
  ZQHostFollower::follow(view, host, [width](const QRect& hostRect) { return controlRect(hostRect, width); });
  view->show();
  view->raise();
}
