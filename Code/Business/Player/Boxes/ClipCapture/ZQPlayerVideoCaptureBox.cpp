#include "Business/Player/Boxes/ClipCapture/ZQPlayerVideoCaptureBox.h"

#include "Business/Player/UIManager/ZQPlayerAttachLayoutView.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerVideoCaptureBox::~ZQPlayerVideoCaptureBox() {
  // A panel never placed in a layer is the box's own.
  if (videoCaptureView_ && !videoCaptureView_->parent()) delete videoCaptureView_.data();
  ZQLog::log(2, "Leak", " function check: deinit in " + ZQClassRegistry::qualifiedName(className()));
}

void ZQPlayerVideoCaptureBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerToolBoxEvent>();
  ZQLog::log(2, "Leak", " function check: init(_:) in " + ZQClassRegistry::qualifiedName(className()));
}

QRect ZQPlayerVideoCaptureBox::panelRect(const QRect& host) {
  return QRect(30, host.height() - 80 - 80, std::max(0, host.width() - 60), 80);
}

void ZQPlayerVideoCaptureBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (item && item->name == kItemName) openPanel();
}

void ZQPlayerVideoCaptureBox::openPanel() {
  if (videoCaptureView_) {
    videoCaptureView_->hide();
    videoCaptureView_->setParent(nullptr);
    videoCaptureView_->deleteLater();
  }
  auto* panel = new ZQPlayerVideoCaptureContainerView;
  panel->duration = duration_;
  videoCaptureView_ = panel;
  auto ui = UIManager();
  QWidget* host = ui ? ui->attachLayout.data() : nullptr;
  if (host) {
    panel->setParent(host);
    ZQHostFollower::follow(panel, host, [](const QRect& hostRect) { return panelRect(hostRect); });
    panel->show();
    panel->raise();
  }
  panel->refreshTexts();
}

void ZQPlayerVideoCaptureBox::onPlayerPrepared() {
  auto control = firstOf<ZQPlayerControlBoxInterface>();
  duration_ = control ? control->videoTimeLength() : 0;
}

void ZQPlayerVideoCaptureBox::onPlayerDidEnd() {
  if (!videoCaptureView_) return;
  videoCaptureView_->hide();
  videoCaptureView_->setParent(nullptr);
  videoCaptureView_->deleteLater();
}
