#pragma once
// The list of the media-information window: one cell per row, of the row's kind (file name with
// its icon, section title under a rule, label and value), at the kind's height; rows cannot be
// selected. A value with a click action is drawn as a link-coloured button.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "Business/Services/FileInfo/ZQFileInfoModel.h"

class QVBoxLayout;

class ZQFileInfoFileNameTableViewCell : public QWidget {
 public:
  explicit ZQFileInfoFileNameTableViewCell(QWidget* parent = nullptr);
  QLabel* iconImageView = nullptr;
  QLabel* nameLabel = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;
};

class ZQFileInfoTitleTableViewCell : public QWidget {
 public:
  explicit ZQFileInfoTitleTableViewCell(QWidget* parent = nullptr);
  QWidget* seprateLine = nullptr;
  QLabel* titleLabel = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override;
};

class ZQFileInfoNormalTableViewCell : public QWidget {
 public:
  static constexpr const char* kLinkColor = "#208EFF";
  static constexpr const char* kPlainColor = "#656565";
  explicit ZQFileInfoNormalTableViewCell(QWidget* parent = nullptr);
  void configure(const std::optional<std::string>& key, const std::optional<std::string>& value,
                 std::function<void()> valueClicked);
  void valueButtonDidClicked();
  QLabel* keyLabel = nullptr;
  QPushButton* valueButton = nullptr;
  std::function<void()> valueClicked;
  QString valueColor() const { return valueColor_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void showValue();
  QString fullValue_;
  QString valueColor_;
};

class ZQFileInfoTableView : public QWidget {
 public:
  explicit ZQFileInfoTableView(QWidget* parent = nullptr);

  std::optional<ZQFileInfoRowList> infoArray;
  // Rebuilds the cells from infoArray.
  void reloadData();

  int numberOfRows() const;
  // 52.5, 50 or 26 by kind; 0 for a row without type or out of range.
  double heightOfRow(int row) const;
  // The cell of a row; null for a row without type.
  QWidget* viewForRow(int row) const;

 private:
  QVBoxLayout* layout_ = nullptr;
  std::vector<QWidget*> cells_;
};
