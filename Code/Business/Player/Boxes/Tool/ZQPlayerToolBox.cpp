// The tool list, its button and its popover.
#include "Business/Player/Boxes/Tool/ZQPlayerToolBox.h"

#include <algorithm>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Player/Boxes/ControlBar/ZQControlBarButton.h"
#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewController.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Protocols/ZQPlayerControlViewBoxInterface.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"
#include "Foundation/UIKit/Fade/ZQViewFade.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Dispatch/DispatchQueue.h"

ZQPlayerToolBox::ZQPlayerToolBox() = default;

ZQPlayerToolBox::~ZQPlayerToolBox() {
  controller_.reset();
  delete popover_.data();
  delete toolButton_.data();
}

void ZQPlayerToolBox::init(const ZQPlayerBoxParameters& parameters) {
  ZQPlayerBaseBox::init(parameters);
  if (!boxManager()) return;
  registerRole<ZQPlayerToolBoxInterface>();
  registerRole<ZQPlayerControlViewBoxEvent>();
  registerRole<ZQPlayerEngineBoxEvent>();
  registerRole<ZQPlayerWindowEvent>();
}

std::optional<std::string> ZQPlayerToolBox::toolWindowId() const {
  auto manager = boxManager();
  if (!manager) return std::nullopt;
  return manager->id();
}

// --- The list ---

bool ZQPlayerToolBox::insertToolItem(std::vector<ZQPlayerToolItemRef>& types, const ZQPlayerToolItemRef& item) {
  if (!item) return false;
  for (const auto& listed : types) {
    if (listed->key == item->key) return false;  // both absent, or equal texts
  }
  types.push_back(item);
  std::stable_sort(types.begin(), types.end(),
                   [](const ZQPlayerToolItemRef& a, const ZQPlayerToolItemRef& b) { return a->priority < b->priority; });
  return true;
}

QSize ZQPlayerToolBox::popoverContentSize(const std::vector<ZQPlayerToolItemRef>& displayed) {
  return {ZQPlayerToolViewController::contentWidth(displayed),
          ZQPlayerToolViewController::rowsHeight(displayed) + ZQPlayerToolViewController::kVerticalPadding};
}

void ZQPlayerToolBox::addToolItem(const ZQPlayerToolItemRef& item) {
  if (!insertToolItem(types_, item)) return;
  reloadController();
}

void ZQPlayerToolBox::removeToolItem(const std::string& key) {
  auto found = std::find_if(types_.begin(), types_.end(),
                            [&](const ZQPlayerToolItemRef& item) { return item->key && *item->key == key; });
  if (found == types_.end()) return;
  types_.erase(found);
  reloadController();
}

void ZQPlayerToolBox::reloadController() {
  if (!controller_) return;
  // The open popover always shows the box's own list and playing state.
  controller_->types = types_;
  controller_->isPlaying = isPlaying_;
  controller_->reloadData();
}

// --- Playback and window ---

void ZQPlayerToolBox::onPlayerPrepared() {
  isPlaying_ = true;
  reloadController();
}

void ZQPlayerToolBox::onPlayerDidStopWithFail(bool) {
  isPlaying_ = false;
  reloadController();
}

void ZQPlayerToolBox::playerWindowSwitchMiniMode(bool isMiniMode) {
  isMiniMode_ = isMiniMode;
  if (toolButton_) ZQViewFade::setHiddenAnimated(toolButton_, isMiniMode);
}

void ZQPlayerToolBox::boxWillAppear() {
  if (toolButton_) ZQViewFade::setHidden(toolButton_, isMiniMode_);
}

// --- The button ---

void ZQPlayerToolBox::onControlViewDidLoad() {
  auto* button = new ZQControlBarButton;
  button->setObjectName("toolButton");
  button->setImages(zqPlayerImageNamed("tool"), zqPlayerImageNamed("tool_selected"));
  std::weak_ptr<ZQPlayerToolBox> weak = std::static_pointer_cast<ZQPlayerToolBox>(shared_from_this());
  QObject::connect(button, &ZQControlBarButton::action, button, [weak](ZQControlBarButton* sender) {
    if (auto self = weak.lock()) self->toolButtonActionWithSender(sender);
  });
  // The bar emptied its list before asking; the old button goes.
  delete toolButton_.data();
  toolButton_ = button;
  for (const auto& bar : allOf<ZQPlayerControlViewBoxInterface>()) bar->addToolView(button, kButtonPriority);
  eachOf<ZQPlayerToolBoxEvent>([](ZQPlayerToolBoxEvent& listener) { listener.onToolAddView(); });
  ZQViewFade::setHidden(button, isMiniMode_);
}

void ZQPlayerToolBox::toolButtonActionWithSender(QWidget* sender) {
  if (popover_ && popover_->isShown()) {
    popover_->hide();
    popover_->deleteLater();
    popover_.clear();
    return;
  }
  if (!controller_) controller_ = std::make_shared<ZQPlayerToolViewController>();
  controller_->delegate = std::static_pointer_cast<ZQPlayerToolBox>(shared_from_this());
  controller_->types = types_;
  controller_->isPlaying = isPlaying_;
  controller_->preferredContentSize =
      popoverContentSize(ZQPlayerToolViewController::displayedItems(types_, isPlaying_));
  // The closed popover of the last click goes now.
  if (popover_) {
    popover_->deleteLater();
    popover_.clear();
  }
  QWidget* content = controller_->view();
  content->setParent(nullptr);
  popover_ = ZQPopover::createWithController(content);
  // A click on the button while the popover is open only closes it.
  popover_->setAttribute(Qt::WA_NoMouseReplay);
  content->setVisible(true);
  controller_->watchPopover(popover_);
  popover_->show(sender, ZQRectEdge::maxY);
  ZQLog::log(2, TAG(), "popover shown with " + std::to_string(controller_->numberOfRows()) + " rows");
}

void ZQPlayerToolBox::onToolItemSelected(const ZQPlayerToolItemRef& item) {
  if (popover_) popover_->hide();
  eachOf<ZQPlayerToolBoxEvent>([&](ZQPlayerToolBoxEvent& listener) { listener.onToolItemClickWithItem(item); });
}

void ZQPlayerToolBox::toolPopoverDidClose() {
  // The next click builds a new controller; this one lives on until the popover's close,
  // which runs inside it, has finished.
  auto closing = std::move(controller_);
  controller_.reset();
  if (closing) zq::platform::DispatchQueue::main()->async([closing] {});
}
