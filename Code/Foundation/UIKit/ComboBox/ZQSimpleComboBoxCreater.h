#pragma once
// The owner of a non-editable combo box over a list of texts: it fills the box, keeps the item
// shown as selected, and reports a user's choice of another item.
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QComboBox>
#include <QString>

class QComboBox;

class ZQSimpleComboBoxCreater : public QObject {
  Q_OBJECT
 public:
  explicit ZQSimpleComboBoxCreater(QObject* parent = nullptr);
  ~ZQSimpleComboBoxCreater() override;

  // Made with the creater; its parent is whoever adds it to a view.
  QComboBox* comboBox() const { return comboBox_; }
  const std::vector<QString>& itemList() const { return itemList_; }
  const std::optional<QString>& currentItem() const { return currentItem_; }
  std::function<void(const QString&)> didSelectedItemBlock;

  // The item at the index; the empty text past the end.
  QString objectValueForItemAtIndex(int index) const;
  // The index of the first item equal to the current one; 0 without one.
  int indexOfCurrentItem() const;

  // Fills the box and selects the last item equal to the current one (none when none is).
  void reload(const std::vector<QString>& itemList, const std::optional<QString>& currentItem);

  // The user chose the item at the index.
  void selectionDidChange(int index);

 private:
  QPointer<QComboBox> comboBox_;
  std::vector<QString> itemList_;
  std::optional<QString> currentItem_;
  bool reloading_ = false;
};
