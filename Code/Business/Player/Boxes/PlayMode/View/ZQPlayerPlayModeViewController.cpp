// The play-mode list: its size, its rows from the shared manager and the choice.
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewController.h"

#include <cmath>

#include <QEvent>

#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModePopBgView.h"
#include "Business/Player/Boxes/PlayMode/View/ZQPlayerPlayModeViewCell.h"
#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/Util/Extensions/NSWindowUtil.h"

namespace {

const std::vector<ZQPlayerPlayModeInfoRef>& modes() { return ZQPlayerPlayModeManager::shared().modes(); }

std::vector<std::string> modeNames() {
  std::vector<std::string> names;
  for (const auto& info : modes()) names.push_back(info->name);
  return names;
}

}  // namespace

ZQPlayerPlayModeViewController::ZQPlayerPlayModeViewController(QWidget* parent) : QWidget(parent) {
  setObjectName("ZQPlayerPlayModeViewController");
  setAttribute(Qt::WA_TranslucentBackground);
  viewDidLoad();
}

int ZQPlayerPlayModeViewController::popoverWidth(const std::vector<std::string>& names) {
  const double widest = NSWindowUtil::maxTextWidth(names, ZQUIKitStyle::systemFont(12));
  const double width = widest + ZQPlayerPlayModeViewCell::kTitleGap + ZQPlayerPlayModeViewCell::kIconSize +
                       ZQPlayerPlayModeViewCell::kIconLeft + 20;
  return std::max(kMinWidth, static_cast<int>(std::ceil(width)));
}

void ZQPlayerPlayModeViewController::viewDidLoad() {
  const int width = popoverWidth(modeNames());
  preferredContentSize_ = QSize(width, kHeight);
  setFixedSize(preferredContentSize_);

  tableView = new ZQPlayerPlayModeTableView;
  tableView->setObjectName(kColumnIdentifier);
  tableView->dataSource = this;

  tableContainerView = new QScrollArea(this);
  tableContainerView->setFrameShape(QFrame::NoFrame);
  tableContainerView->setAttribute(Qt::WA_TranslucentBackground);
  tableContainerView->viewport()->setAutoFillBackground(false);
  tableContainerView->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  tableContainerView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContainerView->setFocusPolicy(Qt::NoFocus);
  tableContainerView->setWidgetResizable(false);
  tableContainerView->setWidget(tableView);
  tableContainerView->setGeometry(0, (kHeight - kTableHeight) / 2, width, kTableHeight);

  tableView->reloadData();
  tableView->resize(width, numberOfRows() * kRowHeight);
}

bool ZQPlayerPlayModeViewController::event(QEvent* event) {
  if (event->type() == QEvent::Show) viewWillAppear();
  return QWidget::event(event);
}

void ZQPlayerPlayModeViewController::viewWillAppear() {
  QWidget* container = parentWidget();
  if (!container) return;
  // One dimming per container: a popover shown again must not darken twice.
  if (!background_ || background_->parentWidget() != container) background_ = new ZQPlayerPlayModePopBgView(container);
  background_->setGeometry(container->rect());
  background_->show();
  background_->stackUnder(this);
}

int ZQPlayerPlayModeViewController::numberOfRows() { return static_cast<int>(modes().size()); }

int ZQPlayerPlayModeViewController::heightOfRow(int) { return kRowHeight; }

QWidget* ZQPlayerPlayModeViewController::cellForRow(int row, QWidget* reusable) {
  auto* cell = qobject_cast<ZQPlayerPlayModeViewCell*>(reusable);
  if (!cell || cell->objectName() != ZQPlayerPlayModeViewCell::kIdentifier) cell = new ZQPlayerPlayModeViewCell;
  if (row < 0 || row >= numberOfRows()) return cell;
  const auto& info = modes()[row];
  cell->titleLabel->setText(QString::fromStdString(info->name));
  cell->modeIcon->setImage(zqPlayerImageNamed(info->icon.c_str()));
  // A selection stored in another language matches no row by name; names without a translation
  // are all empty, so the mode must match as well.
  auto selected = ZQPlayerPlayModeManager::shared().selectMode();
  if (selected && selected->name == info->name && selected->mode == info->mode && tableView) tableView->selectRow(row);
  return cell;
}

void ZQPlayerPlayModeViewController::selectionDidChange(int row) {
  if (row < 0 || row >= numberOfRows()) return;
  if (auto target = delegate.lock()) target->didSelectPlayMode(modes()[row]);
}
