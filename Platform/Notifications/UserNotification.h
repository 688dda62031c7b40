#pragma once
// One desktop notification as senders build it and as the notification centre hands it back.
#include <cstdint>
#include <optional>
#include <string>

namespace zq::platform {

struct UserNotification {
  enum ActivationType : int32_t { none = 0, contentsClicked = 1, actionButtonClicked = 2 };

  // The routing key for clicks; senders that want their clicks set one.
  std::optional<std::string> identifier;
  std::string title;
  std::string subtitle;
  std::string informativeText;
  bool hasActionButton = false;
  std::string actionButtonTitle;
  // Set by the centre: how the notification was activated, and its number on the desktop.
  ActivationType activationType = none;
  uint32_t deliveryId = 0;
};

}  // namespace zq::platform
