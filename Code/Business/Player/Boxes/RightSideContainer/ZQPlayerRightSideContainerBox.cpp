// The right-side container box: bus roles and their mapping onto the panel's manager.
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerBox.h"

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/RightSideContainer/ZQPlayerRightSideContainerManager.h"
#include "Business/Protocols/ZQPlayerBTBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"

ZQPlayerRightSideContainerBox::~ZQPlayerRightSideContainerBox() = default;

void ZQPlayerRightSideContainerBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  containerManager_ = std::make_shared<ZQPlayerRightSideContainerManager>();
  containerManager_->boxManager = boxManager();
  containerManager_->UIManager = UIManager();
  registerRole<ZQPlayerRightSideContainerBoxInterface>();
  registerRole<ZQPlayerWindowEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerBTBoxEvent>();
}

void ZQPlayerRightSideContainerBox::boxLoadView() { containerManager_->setup(); }

void ZQPlayerRightSideContainerBox::boxDidAppear() { updateDownloadButton(); }

void ZQPlayerRightSideContainerBox::registerContentView(ZQPlayerRightSideContentViewProtocol* view) {
  containerManager_->enterContentView(view);
}

void ZQPlayerRightSideContainerBox::showContentView(ZQPlayerRightSideContentViewProtocol* view) {
  containerManager_->show(view, true);
}

void ZQPlayerRightSideContainerBox::hideContentView(ZQPlayerRightSideContentViewProtocol* view) {
  containerManager_->hide(view, true);
}

void ZQPlayerRightSideContainerBox::hideCurrentContentView() {
  if (auto* current = containerManager_->currentContentView()) containerManager_->hide(current, true);
}

void ZQPlayerRightSideContainerBox::leftMouseDownWith(QMouseEvent& event) { containerManager_->mouseDown(event); }

void ZQPlayerRightSideContainerBox::mouseDraggedWith(QMouseEvent& event) { containerManager_->mouseDragged(event); }

void ZQPlayerRightSideContainerBox::leftMouseUpWith(QMouseEvent& event) { containerManager_->mouseUp(event); }

void ZQPlayerRightSideContainerBox::playerWindowWillResize(QWidget*, const QSize&) { hideCurrentContentView(); }

void ZQPlayerRightSideContainerBox::onPlayerSourceDidChanged() { hideCurrentContentView(); }

void ZQPlayerRightSideContainerBox::onDownloadListChangeWithIsEmpty(bool) {
  // The torrent box is asked itself: the argument may be stale by the time it arrives.
  updateDownloadButton();
}

void ZQPlayerRightSideContainerBox::updateDownloadButton() {
  auto manager = containerManager_->boxManager.lock();
  if (!manager) return;
  auto torrentBoxes = ZQDelegateManager::delegates<ZQPlayerBTBoxInterface>(manager->id());
  if (!torrentBoxes) return;
  for (auto& torrentBox : *torrentBoxes) containerManager_->downloadButton()->setHidden(torrentBox->isDownloadListEmpty());
}
