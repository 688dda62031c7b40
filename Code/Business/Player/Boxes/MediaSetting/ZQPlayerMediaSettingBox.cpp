// The settings button, the tab list and the panel of one player window.
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingBox.h"

#include <algorithm>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerEngineBoxInterface.h"
#include "Business/Protocols/ZQPlayerRightSideContainerBoxInterface.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerMediaSettingBox::ZQPlayerMediaSettingBox() = default;

ZQPlayerMediaSettingBox::~ZQPlayerMediaSettingBox() {
  // Views that never joined a window are the box's to free; the others go with their window.
  for (auto& item : itemList_) {
    if (item.contentView && !item.contentView->parentWidget()) delete item.contentView.data();
  }
  if (view_ && !view_->parentWidget()) delete view_.data();
  if (settingsButton_ && !settingsButton_->parentWidget()) delete settingsButton_.data();
}

void ZQPlayerMediaSettingBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerMediaSettingBoxInterface>();
  registerRole<ZQPlayerControlViewBoxEvent>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerWindowEvent>();
}

void ZQPlayerMediaSettingBox::boxLoadView() {
  ZQLog::log(2, TAG(), "function check: boxLoadView");
  auto* panel = new ZQPlayerMediaSettingContainerView(QRect());
  view_ = panel;
  panel->boxManager = boxManager();
  for (auto& item : itemList_) {
    if (item.contentView) {
      item.contentView->setParent(panel);
      item.contentView->hide();
    }
  }
  reloadPanel();
  panel->delegate = std::dynamic_pointer_cast<ZQPlayerMediaSettingContainerViewDelegate>(shared_from_this());
  eachOf<ZQPlayerRightSideContainerBoxInterface>(
      [&](ZQPlayerRightSideContainerBoxInterface& container) { container.registerContentView(panel); });
}

void ZQPlayerMediaSettingBox::addItem(const std::optional<std::string>& name, QWidget* view, int priority) {
  if (view && view_) {
    if (view->parentWidget() != view_) view->setParent(view_);
    view->hide();
  }
  auto same = std::find_if(itemList_.begin(), itemList_.end(),
                           [&](const ZQPlayerMediaSettingItem& item) { return item.priority == priority; });
  if (same != itemList_.end()) {
    // The replaced view goes; deferred, since its own owner may be the one calling.
    QWidget* old = same->contentView;
    if (old && old != view) {
      if (view_ && view_->shownContentView() == old) view_->scrollView()->takeWidget();
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    same->name = name;
    same->contentView = view;
    same->priority = priority;
  } else {
    itemList_.push_back({name, view, priority});
  }
  reloadPanel();
}

void ZQPlayerMediaSettingBox::reloadPanel() {
  if (!view_) return;
  auto sorted = itemList_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ZQPlayerMediaSettingItem& a, const ZQPlayerMediaSettingItem& b) { return a.priority < b.priority; });
  view_->itemList = std::move(sorted);
  view_->reloadSegments();
  view_->showItem(0);
}

double ZQPlayerMediaSettingBox::panelWidthForTitleWidth(double widest) { return std::max(widest + 260, 300.0); }

double ZQPlayerMediaSettingBox::panelWidth() const {
  using ZQUIKitStyle::localized;
  const std::vector<std::string> titles = {
      localized("boxes.engine.brightness", "").toStdString(),
      localized("boxes.engine.hue", "").toStdString(),
      localized("boxes.engine.saturation", "").toStdString(),
  };
  return panelWidthForTitleWidth(NSWindowUtil::maxTextWidth(titles, ZQUIKitStyle::systemFont(12)));
}

void ZQPlayerMediaSettingBox::onControlViewDidLoad() {
  auto* button = new ZQControlBarButton;
  button->setObjectName("mediaSettingButton");
  button->setImages(zqPlayerImageNamed("settings"), zqPlayerImageNamed("settings_selected"));
  std::weak_ptr<ZQPlayerMediaSettingBox> weak = std::static_pointer_cast<ZQPlayerMediaSettingBox>(shared_from_this());
  QObject::connect(button, &ZQControlBarButton::action, button, [weak](ZQControlBarButton* sender) {
    if (auto self = weak.lock()) self->settingsButtonActionWithSender(sender);
  });
  // The bar emptied its list before asking; the old button goes.
  if (settingsButton_) settingsButton_->deleteLater();
  settingsButton_ = button;
  for (const auto& bar : allOf<ZQPlayerControlViewBoxInterface>()) bar->addToolView(button, kButtonPriority);
  updateSettingsButton(false);
}

void ZQPlayerMediaSettingBox::onVideoHeaderDidOccured(const Corvex::CXVideoHeader&) {
  isEnable_ = true;
  updateSettingsButton(false);
}

void ZQPlayerMediaSettingBox::onPlayerDidStopWithFail(bool) {
  if (view_) {
    eachOf<ZQPlayerRightSideContainerBoxInterface>(
        [&](ZQPlayerRightSideContainerBoxInterface& container) { container.hideContentView(view_); });
  }
  isEnable_ = false;
  updateSettingsButton(false);
}

void ZQPlayerMediaSettingBox::playerWindowSwitchMiniMode(bool isMiniMode) {
  isMiniMode_ = isMiniMode;
  updateSettingsButton(true);
}

void ZQPlayerMediaSettingBox::settingsButtonActionWithSender(QWidget*) {
  if (!view_) return;
  eachOf<ZQPlayerRightSideContainerBoxInterface>(
      [&](ZQPlayerRightSideContainerBoxInterface& container) { container.showContentView(view_); });
}

void ZQPlayerMediaSettingBox::updateSettingsButton(bool animated) {
  if (!settingsButton_) return;
  auto engine = firstOf<ZQPlayerEngineBoxInterface>();
  const bool isRunning = engine && engine->isRunning();
  bool isDMRActive = false;
  for (const auto& control : allOf<ZQPlayerControlBoxInterface>()) isDMRActive = control->isDMRActive();
  const bool hidden = !(isRunning && isEnable_ && !isMiniMode_ && !isDMRActive);
  if (animated) {
    ZQViewFade::setHiddenAnimated(settingsButton_, hidden);
  } else {
    ZQViewFade::setHidden(settingsButton_, hidden);
  }
}
