#pragma once
// Ctrl+, opens the preference window from any window of the application. The menu item carries
// the same shortcut, but a menu bar nobody sees lets none of its shortcuts fire; this filter
// takes the combination first, so it opens the window exactly once either way. A row of the
// shortcut page that is recording installs its own filter later, which therefore sees the key
// before this one and keeps it.
#include <functional>

#include <QObject>

class QKeyEvent;

class ZQPreferenceKeyBridge : public QObject {
  Q_OBJECT
 public:
  explicit ZQPreferenceKeyBridge(std::function<void()> open, QObject* parent = nullptr);
  static bool isPreferenceCombination(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> open_;
};
