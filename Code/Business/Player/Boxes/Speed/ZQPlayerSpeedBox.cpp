// The speed box: the control-bar button, the popover, the speed keys, wheel and swipes, and the
// default speed of a prepared medium.
#include "Business/Player/Boxes/Speed/ZQPlayerSpeedBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/Speed/view/ZQPlayerSpeedViewController.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace {

const ZQPlayerHardwareEvent::KeyCodes kCommandUp{55, 126};
const ZQPlayerHardwareEvent::KeyCodes kCommandDown{55, 125};

constexpr double kWheelStepDistance = 10;
constexpr double kSwipeStepDistance = 1;
// Movement without pixel deltas comes in eighths of a degree: a wheel notch (120) is 15 points.
constexpr double kAngleUnitsPerPoint = 8.0;

// The vertical movement in points, positive for a wheel turned away from the user and for
// fingers moving down the trackpad.
double scrollingDeltaY(const QWheelEvent& event) {
  if (!event.pixelDelta().isNull()) return event.pixelDelta().y();
  return event.angleDelta().y() / kAngleUnitsPerPoint;
}

// The titled button with the rounded border its layer had.
class ZQSpeedButton : public ZQButton {
 public:
  using ZQButton::ZQButton;
  static constexpr double kCornerRadius = 8.5;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ZQButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ZQUIKitStyle::colorFromHex("#5cffffff"), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  }
};

}  // namespace

ZQPlayerSpeedBox::ZQPlayerSpeedBox() = default;

ZQPlayerSpeedBox::~ZQPlayerSpeedBox() {
  // The popover is a window of its own and holds the controller's view.
  if (popover_) delete popover_.data();
  // A button that never reached a bar has no parent to free it.
  if (speedBtn_ && !speedBtn_->parent()) delete speedBtn_.data();
}

void ZQPlayerSpeedBox::init(const ZQPlayerBoxParameters& parameters) {
  speedBtn_.clear();
  popover_.clear();
  addDeltaY_ = 0;
  isMiniMode_ = false;
  ZQPlayerBaseBox::init(parameters);
  registerRole<ZQPlayerControlViewBoxEvent>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  registerRole<ZQPlayerSpeedBoxInterface>();
  registerRole<ZQPlayerWindowEvent>();
  setupSpeedController();
}

void ZQPlayerSpeedBox::setupSpeedController() {
  if (controller_) return;
  controller_ = std::make_shared<ZQPlayerSpeedViewController>();
  controller_->boxManager = boxManager();
  controller_->delegate = std::dynamic_pointer_cast<ZQPlayerSpeedDelegate>(shared_from_this());
  // The controller lives as long as this box; no view controller of the window needs to hold it.
}

bool ZQPlayerSpeedBox::isPopoverShown() const { return popover_ && popover_->isShown(); }

void ZQPlayerSpeedBox::showSpeedTitle(const QString& title) {
  if (speedBtn_) speedBtn_->setTitle(title);
}

void ZQPlayerSpeedBox::popoverVisibilityChanged(bool shown) {
  ZQLog::log(2, TAG(), std::string("popover ") + (shown ? "shown" : "closed"));
  // The controls stay up while the popover is open.
  for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->setTempDisabled(shown, this);
}

void ZQPlayerSpeedBox::onControlViewDidLoad() {
  if (!speedBtn_) {
    auto* button = new ZQSpeedButton();
    button->setObjectName(QStringLiteral("speedButton"));
    button->setCellNormalBackgroundColor(Qt::transparent);
    button->setColor(ZQUIKitStyle::white(0.8), ZQButton::kCellNormalText);
    button->setFont(ZQUIKitStyle::systemFont(12));
    button->addTarget(button, [weak = std::weak_ptr<ZQPlayerBaseBox>(shared_from_this())](ZQButton* sender) {
      if (auto self = std::dynamic_pointer_cast<ZQPlayerSpeedBox>(weak.lock())) self->clickSpeedBtnWithSender(sender);
    });
    button->setTitle(ZQPlayerSpeedViewController::shortestText(ZQPlayerSpeedViewController::storedDefaultSpeed()) +
                     "x");
    button->hide();
    speedBtn_ = button;
  }
  auto manager = boxManager();
  if (!manager) return;
  QWidget* button = speedBtn_;
  ZQDelegateManager::notify<ZQPlayerControlViewBoxInterface>(manager->id(), [button](ZQPlayerControlViewBoxInterface& bar) {
    bar.addToolView(button, kToolViewPriority, QSizeF(kButtonWidth, kButtonHeight));
  });
}

bool ZQPlayerSpeedBox::isEngineRunning() const {
  auto manager = boxManager();
  if (!manager) return false;
  auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(manager->id());
  return engine && engine->isRunning();
}

bool ZQPlayerSpeedBox::isCasting() const {
  auto manager = boxManager();
  if (!manager) return false;
  bool casting = false;
  // With several facades the last answer counts.
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      manager->id(), [&casting](ZQPlayerControlBoxInterface& facade) { casting = facade.isDMRActive(); });
  return casting;
}

void ZQPlayerSpeedBox::updateSpeedButtonVisibility() {
  if (!speedBtn_) return;
  const bool shown = isEngineRunning() && !isCasting() && !isMiniMode_;
  speedBtn_->setVisible(shown);
}

void ZQPlayerSpeedBox::onVideoHeaderDidOccured(const Corvex::CXVideoHeader&) { updateSpeedButtonVisibility(); }

void ZQPlayerSpeedBox::onPlayerSourceDidChanged() {
  if (isCasting()) updateSpeedButtonVisibility();
}

void ZQPlayerSpeedBox::onPlayerPrepared() {
  applyDefaultSpeed();
  // A medium without a picture has no video header: the button shows the speed it plays at too.
  updateSpeedButtonVisibility();
}

void ZQPlayerSpeedBox::applyDefaultSpeed() {
  auto manager = boxManager();
  if (!manager) return;
  // Every new medium starts at the stored default, whatever the previous one played at.
  const float speed = ZQPlayerSpeedViewController::storedDefaultSpeed();
  auto engines = ZQDelegateManager::delegates<ZQPlayerEngineBoxInterface>(manager->id());
  if (!engines) return;
  for (std::size_t i = 0; i < engines->size(); ++i) {
    if (controller_) controller_->applySpeed(speed);
  }
}

void ZQPlayerSpeedBox::onPlayerDidStopWithFail(bool) {
  if (speedBtn_) speedBtn_->hide();
}

void ZQPlayerSpeedBox::playerWindowSwitchMiniMode(bool mini) {
  isMiniMode_ = mini;
  updateSpeedButtonVisibility();
}

void ZQPlayerSpeedBox::clickSpeedBtnWithSender(ZQButton* sender) { togglePopover(sender); }

void ZQPlayerSpeedBox::togglePopover(ZQButton* sender) {
  if (popover_ && popover_->isShown()) {
    popover_->hide();
    if (controller_) controller_->unwatchPopover(popover_);
    // The controller's view is built once and moves on to the next popover.
    if (controller_ && controller_->isViewLoaded()) controller_->view()->setParent(nullptr);
    delete popover_.data();
    popover_.clear();
    return;
  }
  if (!controller_) return;
  QWidget* content = controller_->view();
  content->setFixedSize(kPopoverWidth, kPopoverHeight);
  if (popover_) {
    controller_->unwatchPopover(popover_);
    content->setParent(nullptr);
    delete popover_.data();
    popover_.clear();
  }
  popover_ = ZQPopover::createWithController(content);
  // A click on the button while the popover is open only closes it, rather than opening it again.
  popover_->setAttribute(Qt::WA_NoMouseReplay);
  content->setVisible(true);
  controller_->watchPopover(popover_);
  popover_->show(sender, ZQRectEdge::minY);
}

bool ZQPlayerSpeedBox::virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) { return handleSpeedKey(keyCodes); }

bool ZQPlayerSpeedBox::handleSpeedKey(const KeyCodes& keyCodes) {
  if (keyCodes == kCommandUp) {
    stepSpeedIfRunning(true);
  } else if (keyCodes == kCommandDown) {
    stepSpeedIfRunning(false);
  } else {
    return false;
  }
  // Taken even when nothing runs, so no other box reads the key.
  return true;
}

void ZQPlayerSpeedBox::stepSpeedIfRunning(bool up) {
  if (!isEngineRunning()) return;
  if (controller_) controller_->stepSpeed(up);
  // The hidden controls show for a moment when the preference asks for it.
  if (ZQPreference::defaults().integerForKey("speedHideControlsKey") != 1) return;
  for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->temporaryWakeUp();
}

void ZQPlayerSpeedBox::scrollWheelWith(QWheelEvent& event) { handleSpeedScroll(event); }

void ZQPlayerSpeedBox::fingerMoveWith(QWheelEvent& event, long direction) { handleSpeedSwipe(event, direction); }

void ZQPlayerSpeedBox::handleSpeedScroll(QWheelEvent& event) {
  if (!isPopoverShown()) return;
  addDeltaY_ -= scrollingDeltaY(event);
  if (addDeltaY_ >= kWheelStepDistance) {
    stepSpeedIfRunning(false);
    addDeltaY_ = 0;
  } else if (addDeltaY_ <= -kWheelStepDistance) {
    stepSpeedIfRunning(true);
    addDeltaY_ = 0;
  }
}

void ZQPlayerSpeedBox::handleSpeedSwipe(QWheelEvent& event, long direction) {
  if (direction != static_cast<long>(BeginDirection::vertical) || !isPopoverShown()) return;
  addDeltaY_ += scrollingDeltaY(event);
  if (addDeltaY_ >= kSwipeStepDistance) {
    stepSpeedIfRunning(false);
    addDeltaY_ = 0;
  } else if (addDeltaY_ <= -kSwipeStepDistance) {
    stepSpeedIfRunning(true);
    addDeltaY_ = 0;
  }
}
