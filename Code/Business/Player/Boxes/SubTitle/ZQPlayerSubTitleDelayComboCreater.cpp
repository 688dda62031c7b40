#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleDelayComboCreater.h"

#include <QComboBox>

ZQPlayerSubTitleDelayComboCreater::ZQPlayerSubTitleDelayComboCreater(QObject* parent)
    : QObject(parent), comboBox_(new QComboBox) {
  comboBox_->setEditable(false);
  for (const auto& title : titles_) comboBox_->addItem(title);
  connect(comboBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { updateInterval(index); });
  comboBox_->setCurrentIndex(0);
  // Selecting the first entry gives the step from the start, also where the signal came early.
  updateInterval(0);
}

ZQPlayerSubTitleDelayComboCreater::~ZQPlayerSubTitleDelayComboCreater() {
  if (comboBox_ && !comboBox_->parent()) delete comboBox_;
}

QString ZQPlayerSubTitleDelayComboCreater::objectValueForItemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) return QString();
  return titles_[static_cast<size_t>(index)];
}

int ZQPlayerSubTitleDelayComboCreater::indexOfItemWithStringValue(const QString& text) const {
  for (int i = 0; i < numberOfItems(); ++i)
    if (titles_[static_cast<size_t>(i)] == text) return i;
  return 0;
}

void ZQPlayerSubTitleDelayComboCreater::updateInterval(int index) {
  if (index < 0 || index >= numberOfItems()) return;
  QString piece = titles_[static_cast<size_t>(index)].split("ms").value(0);
  if (piece.isEmpty()) piece = "250";
  bool ok = false;
  const int value = piece.toInt(&ok, 10);
  intervalValue = ok ? std::optional<int32_t>(value) : std::nullopt;
}
