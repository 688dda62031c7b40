// The visibility rule of the controls and the events that feed it.
#include "Business/Player/Boxes/WakeUp/ZQPlayerWakeUpBox.h"

#include <QMouseEvent>

#include "Business/Player/Boxes/SubTitle/ZQSubtitleClearance.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

bool ZQPlayerWakeUpBox::shouldShow(const Inputs& inputs) {
  if (inputs.casting && *inputs.casting) return true;
  if (!inputs.autoHide) return true;
  if (inputs.tempWakeUp) return true;
  if (!inputs.mediaPlaying) return true;
  if (inputs.tempDisabled) return true;
  if (inputs.mouseWakeUp) return true;
  return false;
}

ZQPlayerWakeUpBox::ZQPlayerWakeUpBox() = default;

ZQPlayerWakeUpBox::~ZQPlayerWakeUpBox() {
  // Pending ends must not run against a box that is gone.
  if (tempWakeUpDebouncer_) tempWakeUpDebouncer_->cancel();
  if (mouseWakeUpDebouncer_) mouseWakeUpDebouncer_->cancel();
}

std::weak_ptr<ZQPlayerWakeUpBox> ZQPlayerWakeUpBox::weakSelf() {
  return std::static_pointer_cast<ZQPlayerWakeUpBox>(shared_from_this());
}

void ZQPlayerWakeUpBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!queue_) queue_ = zq::platform::DispatchQueue::main();
  tempWakeUpDebouncer_ = std::make_unique<Debouncer>("Debouncer", kWakeUpInterval, queue_);
  mouseWakeUpDebouncer_ = std::make_unique<Debouncer>("Debouncer", kWakeUpInterval, queue_);
  if (!boxManager()) return;
  registerRole<ZQPlayerWakeUpBoxInterface>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerHardwareEvent>();
  ZQPreference::addObserver(std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this()),
                            kAutoHideControlsKey);
}

void ZQPlayerWakeUpBox::boxWillAppear() { installTrackingArea(); }

void ZQPlayerWakeUpBox::installTrackingArea() {
  auto ui = UIManager();
  if (!ui || !ui->containerLayout || !ui->containerLayout->window()) return;
  if (ui->containerLayout->hasMouseTracking()) return;
  ui->containerLayout->setMouseTracking(true);
  if (ui->videoLayout) ui->videoLayout->setMouseTracking(true);
}

// --- The rule ---

void ZQPlayerWakeUpBox::updateControlsVisibility() {
  Inputs inputs;
  // With several facades the last one found decides.
  for (const auto& facade : allOf<ZQPlayerControlBoxInterface>()) inputs.casting = facade->isDMRActive();
  inputs.autoHide = ZQPreference::defaults().boolForKey(kAutoHideControlsKey);
  inputs.tempWakeUp = isTempWakeUp_;
  inputs.mediaPlaying = isMeidaPlaying_;
  inputs.tempDisabled = isTempDisabled();
  inputs.mouseWakeUp = isMouseWakeUp_;
  if (shouldShow(inputs)) {
    show();
  } else {
    hide();
  }
}

void ZQPlayerWakeUpBox::show() {
  shown_ = true;
  auto ui = UIManager();
  if (!ui || !ui->attachLayout) return;
  // Fully shown, the layer draws without an effect: an opacity effect would repaint the whole
  // layer off screen for every change of any control on it.
  ZQViewFade::setAlpha(ui->attachLayout, 1.0, 0);
  ui->attachLayout->setGraphicsEffect(nullptr);
  for (const auto& view : wakeUpEffectViewMap_) {
    if (view) ZQViewFade::setAlpha(view, 1.0, kShowEffectDurationMs);
  }
  setCursorHidden(false);
  updateSubtitleClearance();
}

void ZQPlayerWakeUpBox::updateSubtitleClearance() {
  auto ui = UIManager();
  if (!ui || !ui->videoLayout) return;
  if (!subtitleClearance_) {
    subtitleClearance_ = new ZQSubtitleClearance(*ui, [weak = weakSelf()](int bottom, int right) {
      auto self = weak.lock();
      if (!self) return;
      for (const auto& engine : self->allOf<ZQPlayerEngineBoxInterface>()) {
        if (auto player = engine->player()) player->setSubtitleMargins(bottom, right);
      }
    });
  }
  subtitleClearance_->setBarShown(shown_);
}

void ZQPlayerWakeUpBox::hide() {
  shown_ = false;
  auto ui = UIManager();
  if (!ui || !ui->attachLayout) return;
  // A fade already heading for 0 is left to finish rather than started again.
  if (ZQViewFade::targetAlpha(ui->attachLayout) != 0.0) ZQViewFade::setAlpha(ui->attachLayout, 0.0, kHideDurationMs);
  for (const auto& view : wakeUpEffectViewMap_) {
    if (view && ZQViewFade::targetAlpha(view) != 0.0) ZQViewFade::setAlpha(view, 0.0, kHideDurationMs);
  }
  setCursorHidden(true);
  // The subtitles go back down as the bar starts to fade.
  updateSubtitleClearance();
}

void ZQPlayerWakeUpBox::setCursorHidden(bool hidden) {
  if (cursorHidden_ == hidden) return;
  auto ui = UIManager();
  if (!ui) return;
  cursorHidden_ = hidden;
  for (QWidget* view : {static_cast<QWidget*>(ui->containerLayout.data()), static_cast<QWidget*>(ui->videoLayout.data())}) {
    if (!view) continue;
    if (hidden) {
      view->setCursor(Qt::BlankCursor);
    } else {
      view->unsetCursor();
    }
  }
}

// --- Operations of other boxes ---

void ZQPlayerWakeUpBox::temporaryWakeUp() {
  isTempWakeUp_ = true;
  updateControlsVisibility();
  auto weak = weakSelf();
  tempWakeUpDebouncer_->call([weak] {
    if (auto self = weak.lock()) self->endTemporaryWakeUp();
  });
}

void ZQPlayerWakeUpBox::endTemporaryWakeUp() {
  isTempWakeUp_ = false;
  updateControlsVisibility();
}

void ZQPlayerWakeUpBox::setTempDisabled(bool disabled, const void* holder) {
  if (holder) {
    if (disabled) {
      tempDisableHolders_.insert(holder);
    } else {
      tempDisableHolders_.erase(holder);
    }
  } else if (disabled) {
    ++tempDisableCount_;
  } else if (tempDisableCount_ > 0) {
    // A release without its hold changes nothing.
    --tempDisableCount_;
  }
  updateControlsVisibility();
}

void ZQPlayerWakeUpBox::addKeepingWakeUpView(QWidget* view) {
  if (!view) return;
  keepingWakeUpViewMap_.removeAll(QPointer<QWidget>());
  if (!keepingWakeUpViewMap_.contains(view)) keepingWakeUpViewMap_.append(view);
}

void ZQPlayerWakeUpBox::addWakeUpEffectView(QWidget* view) {
  if (!view) return;
  wakeUpEffectViewMap_.removeAll(QPointer<QWidget>());
  if (!wakeUpEffectViewMap_.contains(view)) wakeUpEffectViewMap_.append(view);
}

// --- The pointer ---

bool ZQPlayerWakeUpBox::isMouseInKeepingView(const QPointF& windowPosition) const {
  for (const auto& view : keepingWakeUpViewMap_) {
    if (!view || !view->window()) continue;
    const QPointF local = view->mapFrom(view->window(), windowPosition);
    if (QRectF(view->rect()).contains(local)) return true;
  }
  return false;
}

void ZQPlayerWakeUpBox::scheduleMouseWakeUpEnd() {
  auto weak = weakSelf();
  mouseWakeUpDebouncer_->call([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->isMouseWakeUp_ = false;
    self->updateControlsVisibility();
  });
}

void ZQPlayerWakeUpBox::mouseWakeUp() {
  isMouseWakeUp_ = true;
  updateControlsVisibility();
  scheduleMouseWakeUpEnd();
}

void ZQPlayerWakeUpBox::mouseEnteredWith(QEvent&) { mouseWakeUp(); }

void ZQPlayerWakeUpBox::mouseMovedWith(QMouseEvent& event) { mouseMovedAt(event.scenePosition()); }

void ZQPlayerWakeUpBox::mouseMovedAt(const QPointF& windowPosition) {
  isMouseWakeUp_ = true;
  updateControlsVisibility();
  if (isMouseInKeepingView(windowPosition)) {
    // Resting on the bar or the header keeps the controls up however long.
    mouseWakeUpDebouncer_->cancel();
  } else {
    scheduleMouseWakeUpEnd();
  }
}

void ZQPlayerWakeUpBox::mouseExitedWith(QEvent&) {
  isMouseWakeUp_ = false;
  updateControlsVisibility();
}

// --- Playback and preference ---

void ZQPlayerWakeUpBox::onPlayerSourceDidChanged() {
  isMeidaPlaying_ = true;
  updateControlsVisibility();
}

void ZQPlayerWakeUpBox::onPlayerDidStopWithFail(bool) {
  isMeidaPlaying_ = false;
  updateControlsVisibility();
}

void ZQPlayerWakeUpBox::valueDidChange(const zq::platform::DefaultsValue&, const std::string& defaultsKey) {
  if (defaultsKey != kAutoHideControlsKey) return;
  updateControlsVisibility();
}
