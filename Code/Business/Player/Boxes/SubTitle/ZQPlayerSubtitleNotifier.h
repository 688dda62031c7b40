#pragma once
// How the subtitle loader tells the user that a search has finished: a desktop notification through
// the application's notification hub, or, without a hub, a notice in the player window.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZQPlayerBoxManager;

struct ZQPlayerSubtitleNotification {
  std::string identifier;
  std::string title;
  std::string informativeText;
  // Shown as a button of the notification when present.
  std::optional<std::string> actionButtonTitle;
};

class ZQPlayerSubtitleNotifier {
 public:
  virtual ~ZQPlayerSubtitleNotifier() = default;
  virtual void show(const ZQPlayerSubtitleNotification& notification) = 0;
};

// Posts through the hub, whose clicks come back through onClick (identifier, whether the action
// button was used); without a hub, shows the title and the text as one notice of the window, which
// takes no click.
class ZQPlayerSubtitleNoticeNotifier : public ZQPlayerSubtitleNotifier,
                                       public std::enable_shared_from_this<ZQPlayerSubtitleNoticeNotifier> {
 public:
  explicit ZQPlayerSubtitleNoticeNotifier(std::weak_ptr<ZQPlayerBoxManager> boxManager)
      : boxManager_(std::move(boxManager)) {}
  void show(const ZQPlayerSubtitleNotification& notification) override;

  std::function<void(const std::string& identifier, bool actionButton)> onClick;

 private:
  bool showThroughHub(const ZQPlayerSubtitleNotification& notification);

  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
  std::shared_ptr<void> hubObserver_;  // the hub only looks its observers up
};
