#pragma once
// The combo box of subtitle tracks: "no subtitle" and the engine's titles, each shown by its last
// path component; a pick of another entry is reported with the entry's full text.
#include <optional>
#include <vector>

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>


class ZQPlayerSubTitleComboBoxCreaterDelegate {
 public:
  virtual ~ZQPlayerSubTitleComboBoxCreaterDelegate() = default;
  virtual void didSelectSubtitle(const QString& title) = 0;
};

class ZQPlayerSubTitleComboBoxCreater : public QObject {
  Q_OBJECT
 public:
  explicit ZQPlayerSubTitleComboBoxCreater(QObject* parent = nullptr);
  ~ZQPlayerSubTitleComboBoxCreater() override;

  // The owner of this creater (the subtitle tab), which outlives it.
  ZQPlayerSubTitleComboBoxCreaterDelegate* delegate = nullptr;
  QComboBox* comboBox() const { return comboBox_; }
  const std::vector<QString>& subtitles() const { return subtitles_; }
  const std::optional<QString>& selectedSubtitle() const { return selectedSubtitle_; }

  // The localised "no subtitle" entry, then the titles; the given title (when listed and not
  // empty) or else the "no subtitle" entry counts as selected.
  void reload(const std::vector<std::string>& titles, const std::optional<std::string>& selected);

  int numberOfItems() const { return static_cast<int>(subtitles_.size()); }
  // The entry's last path component; the empty text past the end.
  QString objectValueForItemAtIndex(int index) const;
  // The selected entry's index whatever text is asked for (0 when none is).
  int indexOfItemWithStringValue(const QString& ignored) const;
  // The user picked the entry at the index.
  void selectionDidChange(int index);

  static QString lastPathComponent(const QString& text);

 private:
  QPointer<QComboBox> comboBox_;
  std::vector<QString> subtitles_;
  std::optional<QString> selectedSubtitle_;
  bool reloading_ = false;
};
