#pragma once
// The combo box of delay steps ("250ms", "500ms", "1000ms"); it also holds the window's running
// subtitle delay.
#include <cstdint>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>


class ZQPlayerSubTitleDelayComboCreater : public QObject {
  Q_OBJECT
 public:
  explicit ZQPlayerSubTitleDelayComboCreater(QObject* parent = nullptr);
  ~ZQPlayerSubTitleDelayComboCreater() override;

  QComboBox* comboBox() const { return comboBox_; }
  const std::vector<QString>& titles() const { return titles_; }
  // The chosen step in milliseconds; 250 from the start.
  std::optional<int32_t> intervalValue;
  // The running delay in milliseconds.
  int32_t totalDelayValue = 0;

  int numberOfItems() const { return static_cast<int>(titles_.size()); }
  QString objectValueForItemAtIndex(int index) const;
  int indexOfItemWithStringValue(const QString& text) const;
  // The step of the entry at the index; an index outside the list changes nothing.
  void updateInterval(int index);

 private:
  QPointer<QComboBox> comboBox_;
  std::vector<QString> titles_{"250ms", "500ms", "1000ms"};
};
