// The file cell: the path shown, the folder chooser and the full-path popover.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFileSectionCell.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QUrl>
#include <QtMath>

#include "Business/Player/PlayList/Model/ZQBookMark.h"
#include "Business/Preference/Model/ZQUserHomePath.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/OpenPanel/ZQOpenPanel.h"
#include "Foundation/UIKit/Popover/ZQPopover.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Foundation/UIKit/Text/ZQTextLayout.h"

ZQPreferenceFileViewController::ZQPreferenceFileViewController(QWidget* parent) : QWidget(parent), text_(new ZQLabel(this)) {
  text_->setFont(ZQUIKitStyle::systemFont(13));
  text_->setTextColor(Qt::white);
}

void ZQPreferenceFileViewController::setValue(const QString& value, qreal textWidth, qreal textHeight) {
  text_->setStringValue(value);
  const QSize size(qCeil(textWidth), qCeil(textHeight));
  text_->setGeometry(QRect(QPoint(0, 0), size));
  setFixedSize(size);
}

ZQPreferenceFileSectionCell::ZQPreferenceFileSectionCell(QWidget* parent)
    : ZQPreferenceBaseSectionCell(parent),
      title_(ZQPreferenceViewSupport::makeLabel()),
      filePath_(ZQPreferenceViewSupport::makeLabel()),
      icon_(new ZQButton(this)) {
  title_->setParent(this);
  filePath_->setParent(this);
  // The title keeps its whole text in every language; a long path is the part that gets squeezed,
  // and shows whole in the popover.
  title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  filePath_->setMaximumWidth(kPathMaximumWidth);
  // A cut path shows whole in the popover that the pointer resting on it opens.
  filePath_->setProperty("zqWholeTextOnHover", true);
  filePath_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  icon_->setImage(ZQPreferenceViewSupport::image("preference_reveal", QSize(28, 28)), ZQButton::kStateOn);
  icon_->setImage(ZQPreferenceViewSupport::image("preference_reveal", QSize(28, 28)), ZQButton::kStateOff);
  icon_->setFixedSize(14, 14);
  icon_->setCursor(Qt::PointingHandCursor);
  icon_->addTarget(this, [this](ZQButton*) { onIconClick(); });
  controls()->addWidget(title_, 0, Qt::AlignVCenter);
  controls()->addSpacing(5);
  controls()->addWidget(filePath_, 0, Qt::AlignVCenter);
  controls()->addSpacing(5);
  controls()->addWidget(icon_, 0, Qt::AlignVCenter);
  controls()->addStretch(1);
  setMouseTracking(true);
}

ZQPreferenceFileSectionCell::~ZQPreferenceFileSectionCell() {
  listener_.reset();
  closePopover();
}

void ZQPreferenceFileSectionCell::setup(const std::shared_ptr<ZQPreferenceViewData>& row) {
  if (!row) return;
  title_->setStringValue(ZQPreferenceViewSupport::localized(row->name));
  prefKey_ = row->key.value_or(std::string());
  showStoredValue();
  QPointer<ZQPreferenceFileSectionCell> self(this);
  listener_ = ZQPreferenceKeyListener::observe(prefKey_, [self](const auto&, const auto&) {
    if (self) self->showStoredValue();
  });
}

void ZQPreferenceFileSectionCell::showStoredValue() {
  const std::string stored = ZQPreference::defaults().stringForKey(prefKey_).value_or(std::string());
  filePath_->setStringValue(QString::fromStdString(ZQUserHomePathValueTransformer::transformedValue(stored)));
}

void ZQPreferenceFileSectionCell::onIconClick() {
  ZQOpenPanel panel(window());
  if (auto stored = ZQPreference::defaults().stringForKey(prefKey_)) panel.setDirectory(QString::fromStdString(*stored));
  panel.setCanCreateDirectories(false);
  panel.setCanChooseFiles(false);
  panel.setCanChooseDirectories(true);
  panel.setAllowsMultipleSelection(false);
  panel.setFileMode(QFileDialog::Directory);
  panel.setOption(QFileDialog::ShowDirsOnly, true);
  const QStringList chosen = panel.runModal();
  if (chosen.isEmpty()) return;
  chooseFolder(chosen.first());
}

void ZQPreferenceFileSectionCell::chooseFolder(const QString& path) {
  ZQPreference::setValue(path.toStdString(), prefKey_);
  // The folder's bookmark is kept whether or not the write was refused.
  ZQBookMark::save(QUrl::fromLocalFile(path));
  showStoredValue();
}

QSizeF ZQPreferenceFileSectionCell::measuredPathSize(const QString& path) {
  return ZQTextLayout::oneLineSize(path, ZQUIKitStyle::systemFont(13));
}

bool ZQPreferenceFileSectionCell::showPopover() {
  if (popover_ && popover_->isShown()) return true;
  const QString path = filePath_->stringValue();
  const QSizeF measured = measuredPathSize(path);
  if (measured.width() < kPathMaximumWidth) return false;
  auto* content = new ZQPreferenceFileViewController;
  content->setValue(path, measured.width() + 10, measured.height() + 10);
  // An old popover closed by a click elsewhere is replaced.
  if (popover_) popover_->deleteLater();
  popover_ = ZQPopover::createHoverWithController(content);
  popover_->show(filePath_, ZQRectEdge::minY);
  return true;
}

void ZQPreferenceFileSectionCell::closePopover() {
  if (!popover_ || !popover_->isShown()) return;
  popover_->close();
  popover_->deleteLater();
  popover_ = nullptr;
}

void ZQPreferenceFileSectionCell::mouseMoveEvent(QMouseEvent* event) {
  if (filePath_->geometry().contains(event->position().toPoint())) {
    showPopover();
  } else {
    closePopover();
  }
  ZQPreferenceBaseSectionCell::mouseMoveEvent(event);
}

void ZQPreferenceFileSectionCell::leaveEvent(QEvent* event) {
  closePopover();
  ZQPreferenceBaseSectionCell::leaveEvent(event);
}
