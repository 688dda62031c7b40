#pragma once
// The shortcut page: a reset button at the top right and the table of shortcuts under it. The
// page's manager records, checks and saves; a recording ends unsaved when the window stops
// being the key window.
#include <memory>

#include <QWidget>

class ZQButton;
class ZQPreferenceBorderedButton;
class ZQPreferenceShortcutListView;
class ZQPreferenceShortcutManager;

class ZQPreferenceShortcutView : public QWidget {
  Q_OBJECT
 public:
  explicit ZQPreferenceShortcutView(QWidget* parent = nullptr);
  ~ZQPreferenceShortcutView() override;

  // Asks first; a confirmed reset removes the stored list and map and shows the shipped list.
  void confirmReset();
  void resetShortcuts();
  void windowDidResignKey();

  ZQPreferenceBorderedButton* resetButton() const { return resetButton_; }
  const std::shared_ptr<ZQPreferenceShortcutManager>& manager() const { return manager_; }
  ZQPreferenceShortcutListView* listView() const { return listView_; }

 protected:
  bool event(QEvent* event) override;

 private:
  class WindowListener;
  void setup();
  void registerForWindow();

  ZQPreferenceBorderedButton* resetButton_;
  std::shared_ptr<ZQPreferenceShortcutManager> manager_;
  ZQPreferenceShortcutListView* listView_;
  std::shared_ptr<WindowListener> windowListener_;
};
