#pragma once
// A whole-program test acting as the user does: it finds the player's real widgets through the
// program's widget report (QUORVEL_WIDGET_REPORT, written on SIGUSR1), sends them real input through
// the X server (xdotool), and looks at what the screen and the window manager show.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zqtest/PlayerProcess.h"

namespace zqtest {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  int centerX() const { return x + width / 2; }
  int centerY() const { return y + height / 2; }
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
};

// One shown widget. Flags: f focus, a its window is active, e enabled, c its text is shown cut,
// t a tool tip (or a popover on hover) can show the whole text, h nothing of it is visible (clipped away or covered by its parent),
// p only part of it is visible (cut by a parent or the window's edge, or partly covered by a sibling).
struct ShownWidget {
  unsigned long window = 0;
  ScreenRect rect;
  std::string flags, className, objectName, accessibleName, text;
  bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

// One shown top-level window. Flags: t stays on top, m modal, r frameless, p popup, o tool window,
// a active. transientFor is the X window it is a transient child of (0: none).
struct ShownWindow {
  unsigned long id = 0;
  ScreenRect rect;
  std::string flags;
  unsigned long transientFor = 0;
  std::string className, objectName, title;
  int titleWidth = 0;  // about how wide the title is drawn in a bold desktop font
  bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

// One shown row (and column) of a list or table, or one entry of a menu or menu bar (row counts the shown entries).
struct ShownItem {
  unsigned long window = 0;
  ScreenRect rect;
  int row = 0, column = 0;
  std::string view, text;
};

struct WidgetReport {
  unsigned long sequence = 0;
  std::string focusClass, focusName;  // the widget holding the keyboard focus ("-" for none)
  std::vector<ShownWindow> windows;
  std::vector<ShownWidget> widgets;
  std::vector<ShownItem> items;

  // The first shown widget whose object name or accessible name is the name.
  const ShownWidget* widget(const std::string& name) const;
  // The first shown widget whose text is the text (or, with partial, contains it).
  const ShownWidget* widgetWithText(const std::string& text, bool partial = false) const;
  std::vector<const ShownWidget*> widgetsOf(unsigned long window) const;
  const ShownWindow* window(unsigned long id) const;
  // The first shown window whose object name, class name or title is the name.
  const ShownWindow* window(const std::string& name) const;
  std::vector<const ShownItem*> itemsOf(const std::string& view) const;
};

class DesktopUser {
 public:
  explicit DesktopUser(const PlayerSandbox& box);
  // The variables that make the player write its report; pass them to startPlayer.
  std::map<std::string, std::string> environment(std::map<std::string, std::string> extra = {}) const;
  pid_t start(const std::vector<std::string>& args, std::map<std::string, std::string> extra = {});
  pid_t pid() const { return pid_; }

  // A fresh report from the running player; none when it does not answer.
  std::optional<WidgetReport> report();
  // Asks for reports until the condition holds on one (up to a minute); that report, or none.
  std::optional<WidgetReport> waitReport(const std::function<bool(const WidgetReport&)>& condition);
  // True once the bar's time text has stood still for a second and a half (the player is paused),
  // with wake called before each look: the bar hides while the pointer rests. False after a minute.
  bool waitTimeHolds(const std::function<void()>& wake);
  // Waits for a shown widget of that object or accessible name (and, when given, that also passes the check).
  std::optional<ShownWidget> waitWidget(const std::string& name,
                                        const std::function<bool(const ShownWidget&)>& check = {});

  // Real input through the X server.
  static bool moveTo(int x, int y);
  static bool click(int x, int y, int button = 1);
  static bool click(const ScreenRect& r, int button = 1) { return click(r.centerX(), r.centerY(), button); }
  static bool doubleClick(int x, int y);
  // Presses at the start, moves in steps and lets go at the end.
  static bool drag(int fromX, int fromY, int toX, int toY);
  // Wheel notches at the place: positive turns it down (towards the user), negative up.
  static bool wheel(int x, int y, int notches);
  // One key or chord by X names ("Escape", "ctrl+Right", "space").
  static bool key(const std::string& keys);
  static bool type(const std::string& text);

  // The window manager's view: client windows bottom to top, the active one, and which is on top at a point.
  static std::vector<unsigned long> stacking();
  static unsigned long activeWindow();
  // The X geometry of a client window, none when it is not mapped.
  static std::optional<ScreenRect> mappedGeometry(unsigned long window);
  // The topmost mapped client window whose place holds the point; 0 when none.
  static unsigned long topWindowAt(int x, int y);
  // The window and every part of its place: true when no other client lies above it anywhere on it.
  static bool fullyShown(unsigned long window);
  // Gives the window the focus through the window manager, as a click on its frame would.
  static bool activate(unsigned long window);

  // Saves the screen as a PNG in ZQ_SCREENSHOT_DIR (or the sandbox) and returns its path; empty on failure.
  std::filesystem::path shot(const std::string& name) const;

 private:
  const PlayerSandbox& box_;
  std::filesystem::path reportPath_;
  pid_t pid_ = -1;
};

// Parses one report file's text.
WidgetReport parseWidgetReport(const std::string& text);

}  // namespace zqtest
