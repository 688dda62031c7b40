#include "Business/Services/FileInfo/ZQFileInfoTableView.h"

#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "Business/Player/UIManager/ZQPlayerImages.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Common/ZQServiceWindow.h"

ZQFileInfoFileNameTableViewCell::ZQFileInfoFileNameTableViewCell(QWidget* parent) : QWidget(parent) {
  iconImageView = new QLabel(this);
  iconImageView->setScaledContents(true);
  iconImageView->setPixmap(QPixmap::fromImage(zqPlayerImageNamed("icon_file")));
  nameLabel = ZQServiceWindow::makeLabel(this, QString(), "#656565", 12);
}

void ZQFileInfoFileNameTableViewCell::resizeEvent(QResizeEvent*) {
  iconImageView->setGeometry(20, 12, 30, 36);
  nameLabel->setGeometry(62, 12 + 18 - 8, std::max(0, width() - 62 - 20), 16);
}

ZQFileInfoTitleTableViewCell::ZQFileInfoTitleTableViewCell(QWidget* parent) : QWidget(parent) {
  seprateLine = new QWidget(this);
  seprateLine->setStyleSheet("background: rgba(0,0,0,18);");
  titleLabel = ZQServiceWindow::makeLabel(this, QString(), "#000000", 12, true);
}

void ZQFileInfoTitleTableViewCell::resizeEvent(QResizeEvent*) {
  seprateLine->setGeometry(0, 10, width(), 1);
  titleLabel->setGeometry(20, 11 + 14, std::max(0, width() - 40), 17);
}

ZQFileInfoNormalTableViewCell::ZQFileInfoNormalTableViewCell(QWidget* parent) : QWidget(parent) {
  keyLabel = ZQServiceWindow::makeLabel(this, QString(), "#656565", 11);
  valueButton = new QPushButton(this);
  valueButton->setFlat(true);
  valueButton->setFocusPolicy(Qt::NoFocus);
  QObject::connect(valueButton, &QPushButton::clicked, this, [this] { valueButtonDidClicked(); });
}

void ZQFileInfoNormalTableViewCell::configure(const std::optional<std::string>& key,
                                              const std::optional<std::string>& value, std::function<void()> clicked) {
  keyLabel->setText(key ? ZQServiceSettings::text(key->c_str()) : QString());
  fullValue_ = value ? QString::fromStdString(*value) : QString();
  valueButton->setToolTip(fullValue_);
  showValue();
  valueClicked = std::move(clicked);
  valueColor_ = valueClicked ? kLinkColor : kPlainColor;
  valueButton->setCursor(valueClicked ? Qt::PointingHandCursor : Qt::ArrowCursor);
  valueButton->setStyleSheet(QString("QPushButton { color: %1; background: transparent; border: none; text-align: left; padding: 0; }")
                                 .arg(valueColor_));
}

void ZQFileInfoNormalTableViewCell::valueButtonDidClicked() {
  if (valueClicked) valueClicked();
}

void ZQFileInfoNormalTableViewCell::resizeEvent(QResizeEvent*) {
  keyLabel->setGeometry(20, 4, 90, 17);
  valueButton->setGeometry(110, 4, std::max(0, width() - 110 - 10), 17);
  showValue();
}

void ZQFileInfoNormalTableViewCell::showValue() {
  // A value wider than its row (a long location) is cut in the middle, keeping the file's name in sight;
  // the tool tip has it whole.
  const int room = valueButton->width();
  valueButton->setText(room > 0 ? valueButton->fontMetrics().elidedText(fullValue_, Qt::ElideMiddle, room) : fullValue_);
}

ZQFileInfoTableView::ZQFileInfoTableView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addStretch(1);
}

int ZQFileInfoTableView::numberOfRows() const { return infoArray ? static_cast<int>(infoArray->size()) : 0; }

double ZQFileInfoTableView::heightOfRow(int row) const {
  if (row < 0 || row >= numberOfRows()) return 0;
  const auto& model = (*infoArray)[row];
  if (!model || !model->type) return 0;
  switch (*model->type) {
    case ZQFileInfoModelType::fileName: return 52.5;
    case ZQFileInfoModelType::title: return 50;
    case ZQFileInfoModelType::normal: return 26;
  }
  return 0;
}

QWidget* ZQFileInfoTableView::viewForRow(int row) const {
  if (row < 0 || row >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[row];
}

void ZQFileInfoTableView::reloadData() {
  for (QWidget* cell : cells_) delete cell;
  cells_.clear();
  for (int row = 0; row < numberOfRows(); ++row) {
    const ZQFileInfoModelPtr model = (*infoArray)[row];
    QWidget* cell = nullptr;
    if (model && model->type) {
      switch (*model->type) {
        case ZQFileInfoModelType::fileName: {
          auto* c = new ZQFileInfoFileNameTableViewCell(this);
          c->nameLabel->setText(QString::fromStdString(model->value.value_or("")));
          cell = c;
          break;
        }
        case ZQFileInfoModelType::title: {
          auto* c = new ZQFileInfoTitleTableViewCell(this);
          c->titleLabel->setText(ZQServiceSettings::text(model->value.value_or("").c_str()));
          cell = c;
          break;
        }
        case ZQFileInfoModelType::normal: {
          auto* c = new ZQFileInfoNormalTableViewCell(this);
          std::function<void()> clicked;
          if (model->valueClicked) {
            std::weak_ptr<ZQFileInfoModel> weak = model;
            clicked = [weak] {
              if (auto row = weak.lock(); row && row->valueClicked) row->valueClicked(row);
            };
          }
          c->configure(model->key, model->value, std::move(clicked));
          cell = c;
          break;
        }
      }
      cell->setFixedHeight(static_cast<int>(std::ceil(heightOfRow(row))));
      layout_->insertWidget(layout_->count() - 1, cell);
    }
    cells_.push_back(cell);
  }
}
