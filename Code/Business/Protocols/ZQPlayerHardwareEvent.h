#pragma once
// Input of one player window relayed by its input hub under "ZQPlayerHardwareEvent/<window id>";
// a listener overrides only what it wants to hear. A key message that is not overridden answers
// false (not handled), so the hub treats a silent listener like one that declined.
#include <cstdint>
#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The direction a trackpad gesture took with its first movement; its raw value travels in
// fingerMoveWith.
enum class BeginDirection : long { none = -1, horizontal = 0, vertical = 1 };

// The direction a raw value names; none for a value outside -1...1.
inline std::optional<BeginDirection> beginDirection(long rawValue) {
  if (rawValue < -1 || rawValue > 1) return std::nullopt;
  return static_cast<BeginDirection>(rawValue);
}

class ZQPlayerHardwareEvent {
 public:
  static constexpr const char* key = "ZQPlayerHardwareEvent";
  virtual ~ZQPlayerHardwareEvent() = default;

  // Held modifiers (control 59, option 58, shift 56, command 55, only those held), then the key.
  using KeyCodes = std::vector<std::uint16_t>;

  virtual void leftMouseDownWith(QMouseEvent& event) {}
  virtual void leftMouseUpWith(QMouseEvent& event) {}
  virtual void rightMouseDownWith(QMouseEvent& event) {}
  virtual void rightMouseUpWith(QMouseEvent& event) {}
  // Enter and Leave of the window (a Qt enter event carries the position, a leave none).
  virtual void mouseEnteredWith(QEvent& event) {}
  virtual void mouseExitedWith(QEvent& event) {}
  virtual void mouseMovedWith(QMouseEvent& event) {}
  // The pointer moved with the left button held.
  virtual void mouseDraggedWith(QMouseEvent& event) {}
  // A plain wheel event, without a gesture phase.
  virtual void scrollWheelWith(QWheelEvent& event) {}
  // First pass of a key down, with the codes as pressed; true consumes the key.
  virtual bool virtualKeyDownSyncWithFlagKeyCode(const KeyCodes& keyCodes) { return false; }
  // Second pass, with the codes translated through the user's key-code map.
  virtual bool virtualKeyDownWithFlagKeyCode(const KeyCodes& keyCodes) { return false; }
  // Second pass, with the event itself.
  virtual bool keyDownWith(QKeyEvent& event) { return false; }
  virtual void keyUpWith(QKeyEvent& event) {}
  // A trackpad gesture with the direction fixed at its start: 0 horizontal, 1 vertical.
  virtual void fingerMoveWith(QWheelEvent& event, long direction) {}
};
