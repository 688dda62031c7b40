// The tool popover's list, its rows and its hold on the controls.
#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewController.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QMouseEvent>

#include "Business/Player/Boxes/Tool/View/ZQPlayerToolViewCell.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerToolBoxEvent.h"
#include "Business/Protocols/ZQPlayerWakeUpBoxInterface.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/TableRow/ZQTablRowView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"

// Hears the popover's showing and closing for its controller.
class ZQPlayerToolPopoverWatcher : public QObject {
 public:
  explicit ZQPlayerToolPopoverWatcher(ZQPlayerToolViewController& controller) : controller_(controller) {}
  QPointer<QWidget> popover;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == popover) {
      if (event->type() == QEvent::Show) {
        controller_.viewWillAppear();
        controller_.popoverDidShow();
      } else if (event->type() == QEvent::Hide) {
        controller_.popoverDidClose();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  ZQPlayerToolViewController& controller_;
};

namespace {

bool isCell(QWidget* view) {
  return qobject_cast<ZQPlayerToolViewCell*>(view) || qobject_cast<ZQPlayerToolViewCheckView*>(view);
}

}  // namespace

// --- The list ---

ZQPlayerToolTableView::ZQPlayerToolTableView(ZQPlayerToolViewController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setAttribute(Qt::WA_TranslucentBackground);
}

ZQTablRowView* ZQPlayerToolTableView::rowView(int row) const {
  return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)].data() : nullptr;
}

QWidget* ZQPlayerToolTableView::viewAtRow(int row) const {
  return row >= 0 && row < numberOfRows() ? contents_[static_cast<size_t>(row)].data() : nullptr;
}

void ZQPlayerToolTableView::reloadData() {
  for (auto& content : contents_) {
    if (content) controller_.recycle(content);
  }
  for (auto& row : rows_) delete row.data();
  rows_.clear();
  contents_.clear();
  selectedRow_ = -1;
  int y = 0;
  const int count = controller_.numberOfRows();
  for (int row = 0; row < count; ++row) {
    const int height = controller_.heightOfRow(row);
    auto* rowView = new ZQTablRowView(this);
    rowView->setGeometry(0, y, width(), height);
    QWidget* content = controller_.viewForRow(row);
    if (content) {
      content->setParent(rowView);
      const bool divider = qobject_cast<ZQPlayerToolDivideView*>(content) != nullptr;
      if (divider) {
        content->move((width() - content->width()) / 2, 0);
      } else {
        content->setGeometry(0, 0, width(), height);
      }
      content->show();
    }
    rowView->show();
    rows_.emplace_back(rowView);
    contents_.emplace_back(content);
    y += height;
  }
  setMinimumHeight(y);
  resize(width(), y);
}

int ZQPlayerToolTableView::rowAt(int y) const {
  for (int row = 0; row < numberOfRows(); ++row) {
    if (rows_[static_cast<size_t>(row)] && rows_[static_cast<size_t>(row)]->geometry().contains(0, y)) return row;
  }
  return -1;
}

void ZQPlayerToolTableView::selectRow(int row) {
  if (row < 0 || row >= numberOfRows() || !controller_.shouldSelectRow(row)) return;
  if (auto* previous = rowView(selectedRow_)) previous->setSelected(false);
  selectedRow_ = row;
  if (auto* current = rowView(row)) current->setSelected(true);
  controller_.tableViewSelectionDidChange();
}

void ZQPlayerToolTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selectRow(rowAt(static_cast<int>(event->position().y())));
}

// --- Sizes ---

std::vector<ZQPlayerToolItemRef> ZQPlayerToolViewController::displayedItems(const std::vector<ZQPlayerToolItemRef>& types,
                                                                            bool isPlaying) {
  std::vector<ZQPlayerToolItemRef> shown;
  for (const auto& item : types) {
    if (item && (isPlaying || !item->onlyShowPlaying)) shown.push_back(item);
  }
  return shown;
}

std::vector<ZQPlayerToolItemRef> ZQPlayerToolViewController::displayedItems() const {
  return displayedItems(types, isPlaying);
}

int ZQPlayerToolViewController::rowsHeight(const std::vector<ZQPlayerToolItemRef>& displayed) {
  int height = 0;
  for (const auto& item : displayed) height += item->type == ZQPlayerToolType::Divide ? kDivideHeight : kRowHeight;
  return height;
}

int ZQPlayerToolViewController::contentWidth(double widestName) {
  return std::max(static_cast<int>(std::ceil(widestName)) + 64, 160);
}

int ZQPlayerToolViewController::contentWidth(const std::vector<ZQPlayerToolItemRef>& displayed) {
  std::vector<std::string> names;
  for (const auto& item : displayed) names.push_back(item->name);
  return contentWidth(NSWindowUtil::maxTextWidth(names, ZQUIKitStyle::systemFont(12)));
}

// --- Controller ---

ZQPlayerToolViewController::ZQPlayerToolViewController()
    : watcher_(std::make_unique<ZQPlayerToolPopoverWatcher>(*this)) {}

ZQPlayerToolViewController::~ZQPlayerToolViewController() {
  if (watcher_->popover) watcher_->popover->removeEventFilter(watcher_.get());
  releaseCustomViews();
  for (auto& view : pool_) delete view.data();
  if (holding_) setWakeUpHold(false);
}

void ZQPlayerToolViewController::releaseCustomViews() {
  // The registering boxes own their custom views: none goes down with the popover.
  if (!tableView_) return;
  for (int row = 0; row < tableView_->numberOfRows(); ++row) {
    QWidget* content = tableView_->viewAtRow(row);
    if (content && !isCell(content) && !qobject_cast<ZQPlayerToolDivideView*>(content)) recycle(content);
  }
}

void ZQPlayerToolViewController::loadView() {
  ZQViewController::loadView();
  QWidget* root = view();
  root->setAttribute(Qt::WA_TranslucentBackground);
  const auto displayed = displayedItems();
  const int width = contentWidth(displayed);
  const int height = rowsHeight(displayed) + kVerticalPadding;
  tableContainerView_ = new QScrollArea(root);
  tableContainerView_->setFrameShape(QFrame::NoFrame);
  tableContainerView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tableContainerView_->setAttribute(Qt::WA_TranslucentBackground);
  tableContainerView_->viewport()->setAutoFillBackground(false);
  tableView_ = new ZQPlayerToolTableView(*this);
  tableView_->resize(width, rowsHeight(displayed));
  tableContainerView_->setWidget(tableView_);
  // The scroll area fills its document; here the popover's own backdrop shows through.
  tableView_->setAutoFillBackground(false);
  tableContainerView_->setWidgetResizable(false);
  // Centred in the content at W x S.
  const QSize content = preferredContentSize.isValid() ? preferredContentSize : QSize(width, height);
  root->resize(content);
  root->setFixedSize(content);
  tableContainerView_->setGeometry((content.width() - width) / 2, (content.height() - height) / 2, width, height);
  reloadData();
}

void ZQPlayerToolViewController::viewWillAppear() {
  QWidget* root = view();
  QWidget* superview = root->parentWidget();
  if (!superview) return;
  delete background_.data();
  background_ = new ZQPlayerPlayToolPopBgView(superview);
  background_->setGeometry(superview->rect());
  background_->stackUnder(root);
  background_->show();
}

int ZQPlayerToolViewController::numberOfRows() const { return static_cast<int>(displayedItems().size()); }

int ZQPlayerToolViewController::heightOfRow(int row) const {
  const auto displayed = displayedItems();
  if (row < 0 || row >= static_cast<int>(displayed.size())) return 0;
  return displayed[static_cast<size_t>(row)]->type == ZQPlayerToolType::Divide ? kDivideHeight : kRowHeight;
}

bool ZQPlayerToolViewController::shouldSelectRow(int row) const {
  const auto displayed = displayedItems();
  if (row < 0 || row >= static_cast<int>(displayed.size())) return false;
  return displayed[static_cast<size_t>(row)]->type != ZQPlayerToolType::Divide;
}

void ZQPlayerToolViewController::recycle(QWidget* view) {
  if (!view) return;
  view->hide();
  view->setParent(nullptr);
  if (isCell(view)) pool_.emplace_back(view);
  else if (qobject_cast<ZQPlayerToolDivideView*>(view)) view->deleteLater();
  // A custom view stays parentless: its item owns it again.
}

QWidget* ZQPlayerToolViewController::viewForRow(int row) {
  const auto displayed = displayedItems();
  if (row < 0 || row >= static_cast<int>(displayed.size())) return nullptr;
  const auto& item = displayed[static_cast<size_t>(row)];
  auto dequeue = [this](const QString& identifier) -> QWidget* {
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
      QWidget* view = it->data();
      if (!view) continue;
      const QString id = view->property("zqIdentifier").toString();
      if (id == identifier) {
        pool_.erase(it);
        return view;
      }
    }
    return nullptr;
  };
  switch (item->type) {
    case ZQPlayerToolType::File: {
      auto* cell = qobject_cast<ZQPlayerToolViewCell*>(dequeue(kCellIdentifier));
      if (!cell) {
        cell = new ZQPlayerToolViewCell;
        cell->setProperty("zqIdentifier", kCellIdentifier);
        cell->identifier = kCellIdentifier;
      }
      cell->index = row;
      cell->delegate = this;
      cell->titleLabel()->setText(QString::fromStdString(item->name));
      if (item->icon) {
        const QImage image = zqPlayerImageNamed(item->icon->c_str());
        cell->modeIcon()->setImage(image, ZQButton::kStateOff);
        cell->modeIcon()->setImage(image, ZQButton::kStateOn);
        cell->modeIcon()->show();
      } else {
        cell->modeIcon()->hide();
      }
      // A reused row must not keep the tip of the item it showed before.
      cell->setToolTip(item->toolTip ? QString::fromStdString(*item->toolTip) : QString());
      return cell;
    }
    case ZQPlayerToolType::Check: {
      auto* check = qobject_cast<ZQPlayerToolViewCheckView*>(dequeue(CellCheck));
      if (!check) {
        check = new ZQPlayerToolViewCheckView;
        check->setProperty("zqIdentifier", CellCheck);
        check->identifier = CellCheck;
      } else {
        check->resetCheck();
      }
      check->text()->setText(QString::fromStdString(item->name));
      if (item->key) ZQPreference::bind(check->check(), *item->key);
      check->setToolTip(item->toolTip ? QString::fromStdString(*item->toolTip) : QString());
      return check;
    }
    case ZQPlayerToolType::Custom:
      return item->customView();
    case ZQPlayerToolType::Divide:
      return new ZQPlayerToolDivideView(std::max(0, contentWidth(displayed) - 20));
  }
  return nullptr;
}

void ZQPlayerToolViewController::reloadData() {
  if (tableView_) tableView_->reloadData();
}

void ZQPlayerToolViewController::tableViewSelectionDidChange() {
  if (!tableView_) return;
  const int row = tableView_->selectedRow();
  const auto displayed = displayedItems();
  if (row < 0 || row >= static_cast<int>(displayed.size())) return;
  if (auto listener = delegate.lock()) listener->onToolItemSelected(displayed[static_cast<size_t>(row)]);
}

void ZQPlayerToolViewController::onToolImageClick(int index) {
  auto toolBox = delegate.lock();
  if (!toolBox) return;
  const auto window = toolBox->toolWindowId();
  if (!window) return;
  const auto displayed = displayedItems();
  if (index < 0 || index >= static_cast<int>(displayed.size())) return;
  const auto item = displayed[static_cast<size_t>(index)];
  ZQDelegateManager::notify<ZQPlayerToolBoxEvent>(window,
                                                  [&](ZQPlayerToolBoxEvent& listener) { listener.onToolImageClickWithItem(item); });
}

// --- Popover ---

void ZQPlayerToolViewController::watchPopover(QWidget* popover) {
  if (!popover) return;
  if (watcher_->popover) watcher_->popover->removeEventFilter(watcher_.get());
  watcher_->popover = popover;
  popover->installEventFilter(watcher_.get());
}

void ZQPlayerToolViewController::setWakeUpHold(bool hold) {
  auto toolBox = delegate.lock();
  const auto window = toolBox ? toolBox->toolWindowId() : std::nullopt;
  if (!window) return;
  holding_ = hold;
  ZQDelegateManager::notify<ZQPlayerWakeUpBoxInterface>(
      window, [&](ZQPlayerWakeUpBoxInterface& wakeUp) { wakeUp.setTempDisabled(hold, this); });
}

void ZQPlayerToolViewController::popoverDidShow() {
  if (!delegate.lock()) return;
  setWakeUpHold(true);
}

void ZQPlayerToolViewController::popoverDidClose() {
  auto toolBox = delegate.lock();
  if (!toolBox) return;
  setWakeUpHold(false);
  releaseCustomViews();
  toolBox->toolPopoverDidClose();
}
