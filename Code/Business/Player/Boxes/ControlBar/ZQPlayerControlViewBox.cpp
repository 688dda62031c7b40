// The control-bar box: building and rebuilding the bar, the tool views, the engine's news,
// click-to-pause, mini mode, and the HDR and frame-interpolation switches.
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlViewBox.h"

#include "Foundation/UIKit/Input/ZQInputOwnership.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxEvent.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerVolumeBoxInterface.h"
#include "Corvex/AppleCorvex.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/UserDefaults/ZQUserDefaults.h"

namespace {

constexpr double kToolViewFirstOffset = 24;
constexpr double kToolViewStep = 24 + 14;

// Every volume box of the view's window shows its state on the view.
void refreshVolume(ZQPlayerControlView* view, bool showText) {
  if (!view) return;
  auto manager = view->boxManager.lock();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerVolumeBoxInterface>(
      manager->id(), [&](ZQPlayerVolumeBoxInterface& volume) { volume.refreshControlView(view, showText); });
}

// The volume playback is to hear: the window's volume box decides; a window without one plays
// at the stored volume rather than muted.
int32_t volumeToApply(const std::optional<std::string>& id) {
  if (auto volume = ZQDelegateManager::first<ZQPlayerVolumeBoxInterface>(id)) return volume->effectiveVolume();
  if (!ZQUserDefaults::decodable<bool>("kPlayerVolumeIsOnCacheKey").value_or(true)) return 0;
  return std::clamp(ZQUserDefaults::decodable<int32_t>("kPlayerVolumeValueCacheKey").value_or(100), 0, 200);
}

}  // namespace

ZQPlayerControlViewBox::ZQPlayerControlViewBox()
    // A single click's pause waits out the desktop's double-click interval, so that the second
    // click of a double click can still cancel it.
    : pauseDebouncer_("pauseDebouncer",
                      std::max<std::int64_t>(300, QGuiApplication::styleHints()->mouseDoubleClickInterval()),
                      zq::platform::DispatchQueue::main()) {}

ZQPlayerControlViewBox::~ZQPlayerControlViewBox() {
  // A bar that never reached the controls layer has no parent to free it.
  if (controlView_ && !controlView_->parent()) delete controlView_.data();
}

void ZQPlayerControlViewBox::init(const ZQPlayerBoxParameters& parameters) {
  controlView_.clear();
  isPauseBeforeSeek_.reset();
  isMiniMode_ = false;
  disablePauseBySingleClick_ = false;
  toolViewList_.clear();
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) {
    registerRole<ZQPlayerControlViewBoxInterface>();
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerProgressBoxEvent>();
    registerRole<ZQPlayerWindowEvent>();
    registerRole<ZQPlayerHardwareEvent>();
  }
  auto observer = std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this());
  ZQPreference::addObserver(observer, kEnableFrameInterpolationKey);
  ZQPreference::addObserver(observer, kEnableHDRKey);
}

void ZQPlayerControlViewBox::boxLoadView() {
  reloadControlView();
  updateFrameInterpolation(std::nullopt);
  updateHDR(std::nullopt);
}

void ZQPlayerControlViewBox::reloadControlView() {
  if (controlView_) {
    controlView_->hide();
    controlView_->setParent(nullptr);
    controlView_->deleteLater();
  }
  auto manager = boxManager();
  controlView_ = new ZQPlayerControlView(manager);
  controlView_->delegate = std::dynamic_pointer_cast<ZQPlayerControlViewDelegate>(shared_from_this());
  refreshVolume(controlView_, false);
  auto ui = UIManager();
  if (ui && ui->attachLayout) {
    controlView_->setParent(ui->attachLayout);
    ZQHostFollower::follow(controlView_, ui->attachLayout, [](const QRect& host) {
      return QRect(0, host.height() - static_cast<int>(kBarHeight), host.width(), static_cast<int>(kBarHeight));
    });
    controlView_->show();
  }
  updateFrameInterpolation(std::nullopt);
  updateHDR(std::nullopt);
  toolViewList_.clear();
  // The pointer resting on the new bar keeps the controls awake.
  for (const auto& wakeUp : allOf<ZQPlayerWakeUpBoxInterface>()) wakeUp->addKeepingWakeUpView(controlView_);
  if (manager) {
    ZQDelegateManager::notify<ZQPlayerControlViewBoxEvent>(
        manager->id(), [](ZQPlayerControlViewBoxEvent& listener) { listener.onControlViewDidLoad(); });
  }
  layoutToolViews();
  barIsAsBuilt_ = true;
}

void ZQPlayerControlViewBox::addToolView(QWidget* view, std::optional<int> priority, QSizeF size) {
  toolViewList_.push_back({view, priority, size.width(), size.height()});
}

void ZQPlayerControlViewBox::layoutToolViews() {
  auto sorted = toolViewList_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.priority.value_or(0) < b.priority.value_or(0);
  });
  double offset = kToolViewFirstOffset;
  for (const auto& wrapper : sorted) {
    if (!controlView_) break;
    if (!wrapper.view) continue;  // released by its owner: no gap is left
    QWidget* view = wrapper.view;
    // A view its owner hid stays hidden until the owner shows it.
    const bool hiddenByOwner = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
    view->setParent(controlView_);
    const double width = wrapper.width;
    const double height = wrapper.height;
    // Right edge `offset` in from the bar's right end, centred 24 above its bottom edge.
    ZQHostFollower::follow(view, controlView_, [offset, width, height](const QRect& host) {
      return QRectF(host.width() - offset - width, host.height() - 24 - height / 2, width, height).toRect();
    });
    if (!hiddenByOwner) view->show();
    offset += kToolViewStep;
  }
}

void ZQPlayerControlViewBox::onPlayerPrepared() {
  barIsAsBuilt_ = false;
  auto manager = boxManager();
  if (!manager) return;
  const auto& id = manager->id();
  if (controlView_) {
    controlView_->updateForPreparedMedia();
    refreshVolume(controlView_, false);
    auto facade = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(id);
    controlView_->duration = facade ? facade->videoTimeLength() : 0;
  }
  const int32_t volume = volumeToApply(id);
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      id, [&](ZQPlayerControlBoxInterface& facade) { facade.updateVolume(volume); });
  updateFrameInterpolation(std::nullopt);
  updateHDR(std::nullopt);
  if (!controlView_) return;
  if (isMiniMode_) {
    ZQViewFade::setHidden(controlView_->HDRBtn, true);
    ZQViewFade::setHidden(controlView_->interpFrameBtn, true);
    ZQViewFade::setHidden(controlView_->stopButton, true);
  } else {
    controlView_->setExtraButtonsHidden(false, false);
  }
}

void ZQPlayerControlViewBox::onPlayerProgressChangedWithTime(int64_t) {
  barIsAsBuilt_ = false;
  auto manager = boxManager();
  if (!manager) return;
  const auto& id = manager->id();
  auto first = ZQDelegateManager::first<ZQPlayerControlBoxInterface>(id);
  // During a seek the slider stays where the seek put it.
  if (first && first->isSeeking()) return;
  if (!controlView_) return;
  controlView_->duration = first ? first->videoTimeLength() : 1;
  // No line per progress tick: four a second would bury the log. The seek below is the event worth a line.
  ZQDelegateManager::notify<ZQPlayerControlBoxInterface>(
      id, [&](ZQPlayerControlBoxInterface& facade) { controlView_->updateProgress(facade.videoNowTime()); });
}

void ZQPlayerControlViewBox::onPlayerWillSeek(int64_t ms) {
  barIsAsBuilt_ = false;
  if (!controlView_) return;
  ZQLog::log(2, "progress", QString::asprintf("fakeTime = %4lld", static_cast<long long>(ms)).toStdString());
  controlView_->updateProgress(ms);
}

void ZQPlayerControlViewBox::onPlayerPauseChangedWithPause(bool pause) {
  barIsAsBuilt_ = false;
  if (controlView_) controlView_->updatePauseState(pause);
}

void ZQPlayerControlViewBox::onPlayerSourceDidChanged() { barIsAsBuilt_ = false; }

void ZQPlayerControlViewBox::onPlayerDidStopWithFail(bool) {
  if (!barIsAsBuilt_ || !controlView_) {
    reloadControlView();
    return;
  }
  // A bar that has shown no medium since it was made is what a new one would be, once it reads
  // again what a new one reads from the other boxes and the settings.
  refreshVolume(controlView_, false);
  updateFrameInterpolation(std::nullopt);
  updateHDR(std::nullopt);
}

void ZQPlayerControlViewBox::onPlayerHDRSupport() {
  barIsAsBuilt_ = false;
  if (!controlView_) return;
  controlView_->supportHDR = true;
  controlView_->updateHDRButton();
}

void ZQPlayerControlViewBox::onPlayStatusChangeWithPlay(bool play) {
  barIsAsBuilt_ = false;
  if (controlView_)
    controlView_->playButton->setState(play ? ZQControlBarButton::kStateOn : ZQControlBarButton::kStateOff);
}

void ZQPlayerControlViewBox::onVolumeChange() {
  auto manager = boxManager();
  if (!manager) return;
  QPointer<ZQPlayerControlView> view = controlView_;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (!view) return;
    engine.syncVolume([view](int32_t volume) {
      if (!view) return;
      view->setVolume(volume);
      // The reported volume becomes the window's own: on above 0, stored and applied.
      auto viewManager = view->boxManager.lock();
      if (!viewManager) return;
      ZQDelegateManager::notify<ZQPlayerVolumeBoxInterface>(viewManager->id(), [volume](ZQPlayerVolumeBoxInterface& box) {
        box.setOn(volume > 0);
        box.setValue(std::clamp(volume, 0, 200));
      });
    });
  });
}

void ZQPlayerControlViewBox::updateHDR(std::optional<bool> on) {
  bool value = false;
  if (on) {
    value = *on;
    // A vetoed write leaves the stored choice; the button and the engines still follow.
    ZQPreference::setValue(value, kEnableHDRKey);
  } else {
    value = ZQPreference::defaults().boolForKey(kEnableHDRKey);
  }
  if (controlView_) controlView_->HDRBtn->setState(value ? ZQButton::kStateOn : ZQButton::kStateOff);
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (auto player = engine.player()) player->setEnableHDR(value);
  });
}

void ZQPlayerControlViewBox::updateFrameInterpolation(std::optional<bool> on) {
  auto manager = boxManager();
  // Read before anything else: normal speed only with an engine object at exactly 1.0.
  bool normalSpeed = false;
  if (manager) {
    if (auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(manager->id())) {
      if (auto player = engine->player()) normalSpeed = player->playSpeed() == 1.0f;
    }
  }
  bool value = false;
  if (on) {
    value = *on;
    ZQPreference::setValue(value, kEnableFrameInterpolationKey);
  } else {
    value = ZQPreference::defaults().boolForKey(kEnableFrameInterpolationKey);
  }
  if (controlView_) controlView_->interpFrameBtn->setState(value ? ZQButton::kStateOn : ZQButton::kStateOff);
  // Switching on reaches the engine only at normal speed; switching off always does.
  if (value && !normalSpeed) return;
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [&](ZQPlayerEngineBoxInterface& engine) {
    if (auto player = engine.player()) player->enableFrameInterpolation(value, 60);
  });
}

void ZQPlayerControlViewBox::onPlayerSpeedChangeWithSpeed(float speed) {
  barIsAsBuilt_ = false;
  if (!controlView_ || controlView_->interpFrameBtn->state() == ZQButton::kStateOff) return;
  if (speed != 1.0f) {  // NaN included
    updateFrameInterpolation(false);
    return;
  }
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerEngineBoxInterface>(manager->id(), [](ZQPlayerEngineBoxInterface& engine) {
    if (auto player = engine.player()) player->enableFrameInterpolation(true, 60);
  });
}

void ZQPlayerControlViewBox::valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) {
  if (!controlView_) return;
  const bool* on = value.get<bool>();
  if (!on) return;
  const int state = *on ? ZQButton::kStateOn : ZQButton::kStateOff;
  // Only the button follows; the engines get the choice at the next rebuild or prepared medium.
  if (defaultsKey == kEnableFrameInterpolationKey) {
    controlView_->interpFrameBtn->setState(state);
  } else if (defaultsKey == kEnableHDRKey) {
    controlView_->HDRBtn->setState(state);
  }
}

void ZQPlayerControlViewBox::playerWindowSwitchMiniMode(bool mini) {
  barIsAsBuilt_ = false;
  isMiniMode_ = mini;
  if (!controlView_) return;
  if (mini) {
    ZQViewFade::setHiddenAnimated(controlView_->HDRBtn, true);
    ZQViewFade::setHiddenAnimated(controlView_->interpFrameBtn, true);
    ZQViewFade::setHiddenAnimated(controlView_->stopButton, true);
  } else {
    controlView_->setExtraButtonsHidden(false, true);
  }
}

void ZQPlayerControlViewBox::leftMouseDownWith(QMouseEvent& event) {
  lastPressWasDouble_ = event.type() == QEvent::MouseButtonDblClick;
}

void ZQPlayerControlViewBox::leftMouseUpWith(QMouseEvent& event) {
  auto manager = boxManager();
  if (!manager) return;
  auto engine = ZQDelegateManager::first<ZQPlayerEngineBoxInterface>(manager->id());
  if (!engine || !engine->isRunning()) return;
  if (lastPressWasDouble_) {
    // A double click neither pauses nor resumes.
    pauseDebouncer_.cancel();
    return;
  }
  if (!controlView_) return;
  QWidget* barWindow = controlView_->window();
  QWidget* under = QApplication::widgetAt(event.globalPosition().toPoint());
  if (!barWindow || !under || under->window() != barWindow) return;
  if (ZQInputOwnership::isClaimed(under)) return;  // a click in the side panel is the panel's
  // Measured from the window's bottom edge: the band of the bar does not count.
  const double fromBottom = barWindow->height() - event.scenePosition().y();
  if (fromBottom < kBarHeight) return;
  if (disablePauseBySingleClick_) return;
  std::weak_ptr<ZQPlayerControlViewBox> weak =
      std::dynamic_pointer_cast<ZQPlayerControlViewBox>(shared_from_this());
  pauseDebouncer_.call([weak] {
    auto self = weak.lock();
    if (!self) return;
    const bool pause =
        !self->controlView_ || self->controlView_->playButton->state() != ZQControlBarButton::kStateOff;
    self->playButtonClicked(pause);
  });
}
