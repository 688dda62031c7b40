// Header and rows of the shortcut table.
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutListCell.h"

#include <QHBoxLayout>
#include <QPainter>

#include "Business/Preference/Shortcut/ZQPreferenceShortcutKeyText.h"
#include "Business/Preference/Shortcut/ZQPreferenceShortcutListCellDelegate.h"
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {

const QColor kGrid(0xE6, 0xE6, 0xE6);

QString spaced(const QString& text) { return QStringLiteral("   ") + text; }

ZQPreferenceBorderedButton* headerButton(QWidget* parent, const char* key) {
  auto* button = new ZQPreferenceBorderedButton(parent);
  button->setTitle(ZQPreferenceViewSupport::localized(std::string(key)));
  QFont font = ZQUIKitStyle::systemFont(13);
  font.setWeight(QFont::Medium);
  button->setFont(font);
  button->setColor(Qt::black, ZQButton::kCellNormalText);
  button->setColor(Qt::black, ZQButton::kCellHighlightedText);
  button->setCellNormalBackgroundColor(Qt::transparent);
  button->setCellHighlightedBackgroundColor(Qt::transparent);
  button->setTitleAlignment(Qt::AlignHCenter);
  button->setBorder(kGrid, 1, 0);
  button->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  return button;
}

}  // namespace

ZQPreferenceShortcutListHeaderCell::ZQPreferenceShortcutListHeaderCell(QWidget* parent)
    : QWidget(parent),
      nameLabel_(headerButton(this, "perference.shortcut.operation")),
      keyLabel_(headerButton(this, "perference.shortcut.key")) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  nameLabel_->setFixedWidth(ZQPreferenceShortcutListCell::kNameWidth);
  nameLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  keyLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  row->addWidget(nameLabel_);
  row->addWidget(keyLabel_);
}

void ZQPreferenceShortcutListHeaderCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xB3, 0xB3, 0xB3));
}

ZQPreferenceShortcutListCell::ZQPreferenceShortcutListCell(QWidget* parent)
    : QWidget(parent), nameLabel_(ZQPreferenceViewSupport::makeLabel(12)), keyButton_(new ZQPreferenceBorderedButton(this)) {
  nameLabel_->setParent(this);
  nameLabel_->setFixedWidth(kNameWidth);
  keyButton_->setFont(ZQUIKitStyle::systemFont(12));
  keyButton_->setColor(Qt::black, ZQButton::kCellNormalText);
  keyButton_->setColor(Qt::black, ZQButton::kCellHighlightedText);
  keyButton_->setCellNormalBackgroundColor(Qt::transparent);
  keyButton_->setCellHighlightedBackgroundColor(QColor(0, 0, 0, 20));
  keyButton_->setTitleAlignment(Qt::AlignLeft);
  keyButton_->setBorder(kGrid, 1, 0);
  keyButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  keyButton_->addTarget(this, [this](ZQButton*) { keyButtonDidClicked(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(nameLabel_, 0, Qt::AlignVCenter);
  row->addWidget(keyButton_);
}

QString ZQPreferenceShortcutListCell::keyTitle(const std::optional<std::vector<std::uint16_t>>& flagKeyCode) {
  if (!flagKeyCode) return QString();
  return spaced(QString::fromStdString(ZQPreferenceShortcutKeyText::text(*flagKeyCode)));
}

void ZQPreferenceShortcutListCell::configure(int index, const std::string& name,
                                             const std::optional<std::vector<std::uint16_t>>& flagKeyCode) {
  name_ = name;
  flagKeyCode_ = flagKeyCode;
  index_ = index;
  nameLabel_->setStringValue(spaced(ZQPreferenceViewSupport::localized(name)));
  keyButton_->setTitle(keyTitle(flagKeyCode));
  update();
}

void ZQPreferenceShortcutListCell::showEditing(bool editing, std::optional<bool> isConflict) {
  if (editing) {
    const char* tip = isConflict.value_or(false) ? "perference.shortcut.bindconflicttips" : "perference.shortcut.bindtips";
    keyButton_->setTitle(spaced(ZQPreferenceViewSupport::localized(std::string(tip))));
    return;
  }
  if (flagKeyCode_) keyButton_->setTitle(keyTitle(flagKeyCode_));
}

void ZQPreferenceShortcutListCell::keyButtonDidClicked() {
  if (delegate) delegate->shortcutCellDidClickKey(index_);
}

QColor ZQPreferenceShortcutListCell::backgroundColor() const {
  return index_ % 2 == 1 ? QColor(Qt::white) : QColor(0xF7, 0xF7, 0xF7);
}

void ZQPreferenceShortcutListCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColor());
  painter.setPen(QPen(kGrid, 1));
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
