// The A-B loop: the loop key's steps, the jump back to A, the marks and the shared mode.
#include "Business/Player/Boxes/LoopPlay/ZQPlayerLoopPlayBox.h"

#include <algorithm>
#include <cmath>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQPlayerControlView.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Player/UIManager/ZQPlayerUIManager.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerProgressBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxInterface.h"
#include "Foundation/UIKit/Layout/ZQHostFollower.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {

std::string loopTitle() { return ZQUIKitStyle::localized("boxes.loop.play", "循环播放").toStdString(); }

std::string loopToolTip() {
  return ZQUIKitStyle::localized("boxes.loop.play.toopTip", "片段循环播放模式, 使用`键调整循环的起始结束时间")
      .toStdString();
}

}  // namespace

ZQPlayerLoopPlayBox::ZQPlayerLoopPlayBox()
    : loopBeginMark_(new ZQImageView), loopEndMark_(new ZQImageView) {
  loopBeginMark_->setObjectName(QStringLiteral("loopBeginMark"));
  loopEndMark_->setObjectName(QStringLiteral("loopEndMark"));
  loopBeginMark_->setGeometry(0, 0, kMarkWidth, kMarkHeight);
  loopEndMark_->setGeometry(0, 0, kMarkWidth, kMarkHeight);
}

ZQPlayerLoopPlayBox::~ZQPlayerLoopPlayBox() {
  // A mark inside the controls layer goes with the layer; one never placed is the box's own.
  for (auto* mark : {loopBeginMark_.data(), loopEndMark_.data()}) {
    if (mark && !mark->parent()) delete mark;
  }
}

void ZQPlayerLoopPlayBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (boxManager()) {
    registerRole<ZQPlayerEngineBoxEvent>();
    registerRole<ZQPlayerHardwareEvent>();
    registerRole<ZQPlayerControlViewBoxEvent>();
    registerRole<ZQPlayerProgressBoxEvent>();
    registerRole<ZQPlayerWindowEvent>();
    registerRole<ZQPlayerToolBoxEvent>();
  }
  // Every new window starts with the mode off, and so switches it off in the other windows.
  ZQPreference::defaults().registerDefaults({{kLoopBtnKey, false}});
  switchLoopModeOff();
  ZQPreference::addObserver(std::dynamic_pointer_cast<ZQPreferenceObserverProtocol>(shared_from_this()), kLoopBtnKey);
  addToolItems();
  loopBeginRatio = -1;
  loopEndRatio = -1;
}

void ZQPlayerLoopPlayBox::addToolItems() {
  divideItem_ = std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::Divide, "", std::nullopt, kToolItemPriority, true,
                                                   kDevideKey, nullptr, std::nullopt);
  loopItem_ = std::make_shared<ZQPlayerToolItem>(ZQPlayerToolType::Check, loopTitle(), std::nullopt, kToolItemPriority,
                                                 true, kLoopBtnKey, nullptr, loopToolTip());
  auto manager = boxManager();
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerToolBoxInterface>(manager->id(), [&](ZQPlayerToolBoxInterface& tools) {
    tools.addToolItem(divideItem_);
    tools.addToolItem(loopItem_);
  });
}

// --- Marks ---

QRect ZQPlayerLoopPlayBox::markRect(double margin, double ratio, const QSize& host) {
  const double usable = host.width() - 2 * margin;
  const double x = margin * 0.5 + usable * std::max(0.0, ratio);
  const double y = host.height() - kMarkBottomOffset - kMarkHeight;
  return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), kMarkWidth, kMarkHeight);
}

void ZQPlayerLoopPlayBox::addMarks() {
  auto ui = UIManager();
  QWidget* host = ui ? ui->attachLayout.data() : nullptr;
  if (!host) return;
  attachMark(loopBeginMark_, beginHost_, "loop_start_icon", true, host);
  attachMark(loopEndMark_, endHost_, "loop_end_icon", false, host);
}

void ZQPlayerLoopPlayBox::attachMark(QPointer<ZQImageView>& mark, QPointer<QWidget>& followed, const char* imageName,
                                     bool begin, QWidget* host) {
  // The layer that held the mark may have gone, and the mark with it.
  if (!mark) mark = new ZQImageView;
  mark->setImage(zqPlayerImageNamed(imageName));
  mark->hide();
  if (mark->parentWidget() != host) mark->setParent(host);
  // Above the control bar, which shares the layer.
  mark->raise();
  if (followed != host) {
    followed = host;
    std::weak_ptr<ZQPlayerLoopPlayBox> weak = std::static_pointer_cast<ZQPlayerLoopPlayBox>(shared_from_this());
    // The mark keeps its share of the width at every resize of the layer.
    ZQHostFollower::follow(mark, host, [weak, begin](const QRect& hostRect) {
      auto self = weak.lock();
      if (!self) return QRect(0, 0, kMarkWidth, kMarkHeight);
      const auto& ratio = begin ? self->loopBeginRatio : self->loopEndRatio;
      return markRect(self->margin, ratio.value_or(-1), hostRect.size());
    });
  }
}

void ZQPlayerLoopPlayBox::placeBeginMark() { placeMark(loopBeginTime, loopBeginRatio, loopBeginMark_); }

void ZQPlayerLoopPlayBox::placeEndMark() { placeMark(loopEndTime, loopEndRatio, loopEndMark_); }

void ZQPlayerLoopPlayBox::placeMark(const std::optional<int64_t>& time, std::optional<double>& ratio,
                                    ZQImageView* mark) {
  if (!mark) return;
  if (!time) {
    mark->hide();
    return;
  }
  auto ui = UIManager();
  QWidget* host = ui ? ui->attachLayout.data() : nullptr;
  auto manager = boxManager();
  auto bar = manager ? ZQDelegateManager::first<ZQPlayerControlViewBoxInterface>(manager->id()) : nullptr;
  if (!host || !bar) {
    mark->hide();
    return;
  }
  ZQPlayerControlView* view = bar->controlView();
  const double usable = host->width() - 2 * margin;
  const double knob = view ? knobXForTime(*view, *time, usable) : 0;
  if (ratio.value_or(-1) < 0) ratio = usable > 0 ? knob / usable : 0;
  mark->setGeometry(markRect(margin, *ratio, host->size()));
  mark->show();
}

double ZQPlayerLoopPlayBox::knobXForTime(ZQPlayerControlView& view, int64_t ms, double usable) {
  ZQSlider* slider = view.progressBar;
  if (!slider) return 0;
  // Without a length the knob's last drawn place is all there is.
  if (view.duration <= 0) return view.progressBarCell().knobX;
  // Where the knob stands at that time, worked out from the time rather than read from the last
  // draw, which is stale while the bar is hidden.
  const QSizeF size = slider->width() > 0 ? QSizeF(slider->size()) : QSizeF(usable, slider->height());
  const ZQSliderCell& cell = view.progressBarCell();
  const double fraction = std::clamp(static_cast<double>(ms) / static_cast<double>(view.duration), 0.0, 1.0);
  const double value = slider->minimum() + fraction * (slider->maximum() - slider->minimum());
  const QRectF active = cell.coloredRect(cell.barRect(size), size.width(), value, slider->minimum(), slider->maximum());
  return cell.knobRect(active).x();
}

void ZQPlayerLoopPlayBox::replaceMarks() {
  if (loopBeginMark_) loopBeginMark_->hide();
  if (loopEndMark_) loopEndMark_->hide();
  placeBeginMark();
  placeEndMark();
}

// --- Loop ---

void ZQPlayerLoopPlayBox::loopKeyPressed() {
  const int64_t t = playbackTime;
  if (!loopBeginTime) {
    loopBeginTime = t;
    loopBeginRatio = -1;
    placeBeginMark();
    loopEndTime.reset();
    loopEndRatio = -1;
    placeEndMark();
    return;
  }
  if (!loopEndTime) {
    if (*loopBeginTime < t) {
      loopEndTime = t;
      loopEndRatio = -1;
      placeEndMark();
      checkLoopRange();
      return;
    }
    // At or before A: the start moves back instead, so that A < B always holds.
    loopBeginTime = t;
    loopBeginRatio = -1;
    placeBeginMark();
    return;
  }
  clearLoop();
  switchLoopModeOff();
}

void ZQPlayerLoopPlayBox::checkLoopRange() {
  if (!isRunning || !loopBeginTime || !loopEndTime) return;
  if (playbackTime < *loopBeginTime || playbackTime >= *loopEndTime) seekToLoopBegin();
}

void ZQPlayerLoopPlayBox::seekToLoopBegin() {
  auto manager = boxManager();
  if (!manager || !loopBeginTime) return;
  const int64_t target = *loopBeginTime;
  ZQDelegateManager::notify<ZQPlayerProgressBoxInterface>(
      manager->id(), [target](ZQPlayerProgressBoxInterface& progress) { progress.seek(target, true, nullptr); });
}

void ZQPlayerLoopPlayBox::clearLoop() {
  isRunning = false;
  loopBeginTime.reset();
  placeBeginMark();
  loopEndTime.reset();
  placeEndMark();
  loopBeginRatio = -1;
  loopEndRatio = -1;
}

void ZQPlayerLoopPlayBox::resetLoop() {
  clearLoop();
  switchLoopModeOff();
}

void ZQPlayerLoopPlayBox::switchLoopModeOff() {
  // Every stop and every new window passes here: a mode already off is not written again, which
  // would only cost a write of the whole defaults file.
  const auto stored = ZQPreference::defaults().object(kLoopBtnKey);
  if (stored && stored->is<bool>() && !*stored->get<bool>()) return;
  ZQPreference::setValue(false, kLoopBtnKey);
}

void ZQPlayerLoopPlayBox::loopModeDidChange(const zq::platform::DefaultsValue& value) {
  clearLoop();
  const bool* on = value.get<bool>();
  isRunning = on ? *on : false;
}

void ZQPlayerLoopPlayBox::toggleLoopMode() {
  ZQPreference::setValue(!ZQPreference::defaults().boolForKey(kLoopBtnKey), kLoopBtnKey);
}

// --- Bus ---

void ZQPlayerLoopPlayBox::onPlayerProgressChangedWithTime(int64_t ms) {
  playbackTime = ms;
  checkLoopRange();
}

void ZQPlayerLoopPlayBox::onPlayerWillStopWithFail(bool) { resetLoop(); }

void ZQPlayerLoopPlayBox::onPlayerWillEnd() { resetLoop(); }

bool ZQPlayerLoopPlayBox::virtualKeyDownSyncWithFlagKeyCode(const KeyCodes& keyCodes) {
  if (keyCodes != KeyCodes{kLoopKeyCode}) return false;
  if (!isRunning) {
    // Only the loop key itself switches the mode on; every other key is left alone.
    ZQPreference::setValue(true, kLoopBtnKey);
    return true;
  }
  loopKeyPressed();
  return true;
}

void ZQPlayerLoopPlayBox::onControlViewDidLoad() { addMarks(); }

void ZQPlayerLoopPlayBox::onPlayerWillSeek(int64_t ms) { playbackTime = ms; }

void ZQPlayerLoopPlayBox::playerWindowWillResize(QWidget*, const QSize&) { replaceMarks(); }

void ZQPlayerLoopPlayBox::playerWindowDidEnterFullScreen() { replaceMarks(); }

void ZQPlayerLoopPlayBox::playerWindowDidExitFullScreen() { replaceMarks(); }

void ZQPlayerLoopPlayBox::onToolItemClickWithItem(const ZQPlayerToolItemRef& item) {
  if (!item || !loopItem_ || item->name != loopItem_->name) return;
  toggleLoopMode();
}

void ZQPlayerLoopPlayBox::valueDidChange(const zq::platform::DefaultsValue& value, const std::string& defaultsKey) {
  if (defaultsKey != kLoopBtnKey) return;
  loopModeDidChange(value);
}
