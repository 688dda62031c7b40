#pragma once
// The open panel: one dialog in which files and folders can be chosen together, several at once.
// Qt's own file dialog takes only files (or only folders) per mode; this one lets its Open button
// accept a selection that holds folders instead of stepping into the first of them.
#include <QFileDialog>
#include <QStringList>

class ZQOpenPanel : public QFileDialog {
  Q_OBJECT
 public:
  explicit ZQOpenPanel(QWidget* parent = nullptr);

  void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
  void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
  void setAllowsMultipleSelection(bool allows);
  void setCanCreateDirectories(bool can) { setOption(QFileDialog::ReadOnly, !can); }

  // Runs the panel modally; the chosen absolute paths, empty when it was cancelled.
  QStringList runModal();
  // The paths of the last accepted run.
  const QStringList& chosenPaths() const { return chosen_; }

 public slots:
  void accept() override;

 private:
  // The absolute paths selected in the panel's file list, in the list's order.
  QStringList selectedInView() const;

  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = true;
  QStringList chosen_;
};
