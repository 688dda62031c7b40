#pragma once
// How the subtitle loader tells the user that a search has finished. Until the application's
// notification hub takes this over, the text shows as a notice in the player window.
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

// Shows the title and the text as one notice of the window; the notice takes no click.
class ZQPlayerSubtitleNoticeNotifier : public ZQPlayerSubtitleNotifier {
 public:
  explicit ZQPlayerSubtitleNoticeNotifier(std::weak_ptr<ZQPlayerBoxManager> boxManager)
      : boxManager_(std::move(boxManager)) {}
  void show(const ZQPlayerSubtitleNotification& notification) override;

 private:
  std::weak_ptr<ZQPlayerBoxManager> boxManager_;
};
