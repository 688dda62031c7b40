// The plug-in button, its popover and the hold it takes on the controls.
#include "Business/Player/Boxes/Plugin/ZQPlayerPluginBox.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Plugin/Manager/ZQPluginManager.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {
// Tells the box when its popover hides, however it was closed.
class PopoverWatcher : public QObject {
 public:
  explicit PopoverWatcher(std::weak_ptr<ZQPlayerPluginBox> box) : box_(std::move(box)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      if (auto box = box_.lock()) box->popoverDidClose();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::weak_ptr<ZQPlayerPluginBox> box_;
};
}  // namespace

ZQPlayerPluginBox::ZQPlayerPluginBox() = default;

ZQPlayerPluginBox::~ZQPlayerPluginBox() {
  if (popover_) popover_->removeEventFilter(popoverWatcher_.get());
  delete popover_.data();
  delete pluginButton_.data();
}

void ZQPlayerPluginBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerControlViewBoxEvent>();
  registerRole<ZQPlayerWindowEvent>();
}

void ZQPlayerPluginBox::playerWindowSwitchMiniMode(bool isMiniMode) {
  isMiniMode_ = isMiniMode;
  if (pluginButton_) ZQViewFade::setHiddenAnimated(pluginButton_, isMiniMode);
}

void ZQPlayerPluginBox::boxWillAppear() {
  if (pluginButton_) ZQViewFade::setHidden(pluginButton_, isMiniMode_);
}

void ZQPlayerPluginBox::onControlViewDidLoad() {
  auto* button = new ZQControlBarButton;
  button->setObjectName("pluginButton");
  button->setImages(zqPlayerImageNamed("plugin"), zqPlayerImageNamed("plugin_selected"));
  std::weak_ptr<ZQPlayerPluginBox> weak = std::static_pointer_cast<ZQPlayerPluginBox>(shared_from_this());
  QObject::connect(button, &ZQControlBarButton::action, button, [weak](ZQControlBarButton* sender) {
    if (auto self = weak.lock()) self->pluginButtonActionWithSender(sender);
  });
  // The bar emptied its list before asking; the old button goes.
  delete pluginButton_.data();
  pluginButton_ = button;
  for (const auto& bar : allOf<ZQPlayerControlViewBoxInterface>()) bar->addToolView(button, kButtonPriority);
  ZQViewFade::setHidden(button, isMiniMode_);
}

void ZQPlayerPluginBox::pluginButtonActionWithSender(QWidget* sender) {
  if (popover_ && popover_->isShown()) {
    popover_->hide();
    return;
  }
  if (popover_) {
    popover_->removeEventFilter(popoverWatcher_.get());
    popover_->deleteLater();
    popover_.clear();
  }
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  for (const auto& info : ZQPluginManager::shared().pluginInfos()) layout->addWidget(new QLabel(QString::fromStdString(info.name)));
  content->setMinimumSize(160, 40);
  popover_ = ZQPopover::createWithController(content);
  popover_->setAttribute(Qt::WA_NoMouseReplay);
  if (!popoverWatcher_) {
    popoverWatcher_ = std::make_unique<PopoverWatcher>(std::static_pointer_cast<ZQPlayerPluginBox>(shared_from_this()));
  }
  popover_->installEventFilter(popoverWatcher_.get());
  popover_->show(sender, ZQRectEdge::maxY);
  popoverDidShow();
}

void ZQPlayerPluginBox::popoverDidShow() { setWakeUpHold(true); }

void ZQPlayerPluginBox::popoverDidClose() { setWakeUpHold(false); }

void ZQPlayerPluginBox::setWakeUpHold(bool hold) {
  if (holdingWakeUp_ == hold) return;
  holdingWakeUp_ = hold;
  eachOf<ZQPlayerWakeUpBoxInterface>([&](ZQPlayerWakeUpBoxInterface& wakeUp) { wakeUp.setTempDisabled(hold, this); });
}
