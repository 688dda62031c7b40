#pragma once
// How a capture box tells the user that a file was saved. The box hands over the notification
// and itself as observer; the poster shows it and later reports it shown or clicked. Until the
// desktop notification hub takes the poster's place, a notice in the player window stands in:
// it reports the notification shown at once and never clicked.
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ZQCaptureNotification {
  std::string identifier;  // the box's prefix followed by the file path
  std::string title;
  std::string subtitle;
};

class ZQCaptureNotificationObserver {
 public:
  virtual ~ZQCaptureNotificationObserver() = default;
  virtual void onNotificationShow(const ZQCaptureNotification& notification) {}
  virtual void onNotificationClick(const ZQCaptureNotification& notification) {}
};

namespace ZQCaptureNotifier {

using Poster = std::function<void(const ZQCaptureNotification& notification,
                                  const std::weak_ptr<ZQCaptureNotificationObserver>& observer,
                                  const std::optional<std::string>& windowId)>;

// Replaces the poster (none: back to the notice in the window).
void setPoster(Poster poster);

// Posts through the current poster; windowId names the window whose notice stands in.
void post(const ZQCaptureNotification& notification, const std::weak_ptr<ZQCaptureNotificationObserver>& observer,
          const std::optional<std::string>& windowId);

// A capture that left no file: only a notice in the window.
void postFailure(const std::string& text, const std::optional<std::string>& windowId);

}  // namespace ZQCaptureNotifier
