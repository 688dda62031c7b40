// The panel's tab row, its scroll area and its part in the right-side area.
#include "Business/Player/Boxes/MediaSetting/ZQPlayerMediaSettingContainerView.h"

#include <QColorDialog>
#include <QPainter>
#include <QScrollArea>

#include "Business/Player/Boxes/Base/ZQPlayerBoxManager.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/Segmented/ZQSegmentedView.h"
#include "Foundation/Util/Log/ZQLog.h"

ZQPlayerMediaSettingContainerView::ZQPlayerMediaSettingContainerView(const QRect& frame) {
  setGeometry(frame);
  setAttribute(Qt::WA_NoMousePropagation);
  scrollView_ = new QScrollArea(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setWidgetResizable(false);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setAutoFillBackground(false);
  scrollView_->viewport()->setAutoFillBackground(false);
  scrollView_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  layoutShownContent();
}

ZQPlayerMediaSettingContainerView::~ZQPlayerMediaSettingContainerView() = default;

std::optional<std::string> ZQPlayerMediaSettingContainerView::windowId() const {
  auto manager = boxManager.lock();
  return manager ? manager->id() : std::nullopt;
}

QWidget* ZQPlayerMediaSettingContainerView::shownContentView() const { return scrollView_->widget(); }

double ZQPlayerMediaSettingContainerView::viewWidth() {
  if (viewWidth_ == 0) {
    auto manager = boxManager.lock();
    viewWidth_ = manager ? ZQPlayerMediaSettingBoxInterface::panelWidthOf(manager->id(), kDefaultWidth) : kDefaultWidth;
  }
  return viewWidth_;
}

void ZQPlayerMediaSettingContainerView::reloadSegments() {
  QStringList titles;
  for (const auto& item : itemList) titles << QString::fromStdString(item.name.value_or(""));
  if (segmentView_) {
    // Deferred: a rebuild may come from inside a tab's own reaction to the row.
    segmentView_->hide();
    segmentView_->deleteLater();
  }
  auto* segment = new ZQSegmentedView(this);
  const double width = ZQPlayerMediaSettingBoxInterface::panelWidthOf(windowId(), 0) - 60;
  segment->setGeometry(30, 30, static_cast<int>(std::max(0.0, width)), 20);
  QPointer<ZQPlayerMediaSettingContainerView> weak(this);
  segment->actionBlock = [weak, segment] {
    if (weak && segment->selectedIndex) weak->showItem(*segment->selectedIndex);
  };
  segmentView_ = segment;
  segment->reload(titles);
  segment->show();
}

void ZQPlayerMediaSettingContainerView::showItem(long index) {
  if (index < 0 || index >= static_cast<long>(itemList.size())) return;
  QWidget* content = itemList[static_cast<size_t>(index)].contentView;
  if (!content) return;
  if (scrollView_->widget() == content) return;
  // The scroll area deletes a widget it lets go of; the tab views belong to the panel instead.
  if (QWidget* old = scrollView_->takeWidget()) {
    old->setParent(this);
    old->hide();
  }
  const int height = content->height();
  scrollView_->setWidget(content);
  content->resize(scrollView_->viewport()->width(), height);
  content->show();
}

void ZQPlayerMediaSettingContainerView::layoutShownContent() {
  scrollView_->setGeometry(0, kTabRowBottom, width(), std::max(0, height() - kTabRowBottom));
  if (QWidget* content = scrollView_->widget()) content->resize(scrollView_->viewport()->width(), content->height());
}

void ZQPlayerMediaSettingContainerView::resizeEvent(QResizeEvent*) { layoutShownContent(); }

void ZQPlayerMediaSettingContainerView::paintEvent(QPaintEvent*) {
  // The dark sidebar material of the right-side area.
  QPainter painter(this);
  painter.fillRect(rect(), QColor(28, 28, 30, 235));
}

void ZQPlayerMediaSettingContainerView::contentViewDidShow() {
  const QRect frame(mapToGlobal(QPoint(0, 0)), size());
  ZQLog::log(2, "MediaSettingContainerView",
             "function check: contentViewDidShow() frame: " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                 "," + std::to_string(frame.width()) + "," + std::to_string(frame.height()) +
                 " tabs: " + std::to_string(itemList.size()));
  suspendWakeUpBoxes();
}

void ZQPlayerMediaSettingContainerView::suspendWakeUpBoxes() { setWakeUpHold(true); }

void ZQPlayerMediaSettingContainerView::resumeWakeUpBoxes() {
  ZQColorWell::sharedPanel()->close();
  setWakeUpHold(false);
}

void ZQPlayerMediaSettingContainerView::setWakeUpHold(bool hold) {
  auto owner = delegate.lock();
  auto manager = owner ? owner->mediaSettingBoxManager() : nullptr;
  if (!manager) return;
  ZQDelegateManager::notify<ZQPlayerWakeUpBoxInterface>(
      manager->id(), [&](ZQPlayerWakeUpBoxInterface& wakeUp) { wakeUp.setTempDisabled(hold, this); });
}
