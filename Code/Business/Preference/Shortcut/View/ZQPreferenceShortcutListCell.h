#pragma once
// The rows of the shortcut table: the header (operation, key) and one row per action with its
// name and its combination on a button; a click on the button starts recording.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class ZQButton;
class ZQLabel;
class ZQPreferenceBorderedButton;
class ZQPreferenceShortcutListCellDelegate;

class ZQPreferenceShortcutListHeaderCell : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferenceShortcutListHeaderCell(QWidget* parent = nullptr);
  ZQPreferenceBorderedButton* nameLabel() const { return nameLabel_; }
  ZQPreferenceBorderedButton* keyLabel() const { return keyLabel_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ZQPreferenceBorderedButton* nameLabel_;
  ZQPreferenceBorderedButton* keyLabel_;
};

class ZQPreferenceShortcutListCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kNameWidth = 330;

  explicit ZQPreferenceShortcutListCell(QWidget* parent = nullptr);

  void configure(int index, const std::string& name, const std::optional<std::vector<std::uint16_t>>& flagKeyCode);
  void showEditing(bool editing, std::optional<bool> isConflict);
  void keyButtonDidClicked();

  // Held weakly in spirit: the page's manager outlives every row it is set on.
  ZQPreferenceShortcutListCellDelegate* delegate = nullptr;

  ZQLabel* nameLabel() const { return nameLabel_; }
  ZQPreferenceBorderedButton* keyButton() const { return keyButton_; }
  int index() const { return index_; }
  QColor backgroundColor() const;

  // Three spaces, then the combination as the desktop names it ("Ctrl+Up"); empty without a combination.
  static QString keyTitle(const std::optional<std::vector<std::uint16_t>>& flagKeyCode);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ZQLabel* nameLabel_;
  ZQPreferenceBorderedButton* keyButton_;
  std::string name_;
  std::optional<std::vector<std::uint16_t>> flagKeyCode_;
  int index_ = 0;
};
