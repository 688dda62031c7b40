#include "zqtest/DesktopUser.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace zqtest {

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

ScreenRect rectAt(const std::vector<std::string>& f, size_t at) {
  return {std::atoi(f[at].c_str()), std::atoi(f[at + 1].c_str()), std::atoi(f[at + 2].c_str()),
          std::atoi(f[at + 3].c_str())};
}

unsigned long number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

bool xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return runProgram(args).has_value();
}

}  // namespace

WidgetReport parseWidgetReport(const std::string& text) {
  WidgetReport report;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto f = splitTabs(line);
    if (f[0] == "report" && f.size() >= 2) {
      report.sequence = number(f[1]);
    } else if (f[0] == "focus" && f.size() >= 3) {
      report.focusClass = f[1];
      report.focusName = f[2];
    } else if (f[0] == "window" && f.size() >= 10) {
      report.windows.push_back({number(f[1]), rectAt(f, 2), f[6], number(f[7]), f[8], f[9], f.size() > 10 ? f[10] : "",
                                f.size() > 11 ? std::atoi(f[11].c_str()) : 0});
    } else if (f[0] == "widget" && f.size() >= 10) {
      report.widgets.push_back({number(f[1]), rectAt(f, 2), f[6], f[7], f[8], f[9], f.size() > 10 ? f[10] : ""});
    } else if (f[0] == "item" && f.size() >= 10) {
      report.items.push_back({number(f[1]), rectAt(f, 2), std::atoi(f[6].c_str()), std::atoi(f[7].c_str()), f[8], f[9]});
    }
  }
  return report;
}

const ShownWidget* WidgetReport::widget(const std::string& name) const {
  for (const auto& w : widgets)
    if (w.objectName == name || w.accessibleName == name) return &w;
  return nullptr;
}

const ShownWidget* WidgetReport::widgetWithText(const std::string& text, bool partial) const {
  for (const auto& w : widgets)
    if (partial ? w.text.find(text) != std::string::npos : w.text == text) return &w;
  return nullptr;
}

std::vector<const ShownWidget*> WidgetReport::widgetsOf(unsigned long window) const {
  std::vector<const ShownWidget*> found;
  for (const auto& w : widgets)
    if (w.window == window) found.push_back(&w);
  return found;
}

const ShownWindow* WidgetReport::window(unsigned long id) const {
  for (const auto& w : windows)
    if (w.id == id) return &w;
  return nullptr;
}

const ShownWindow* WidgetReport::window(const std::string& name) const {
  for (const auto& w : windows)
    if (w.objectName == name || w.className == name || w.title == name) return &w;
  return nullptr;
}

std::vector<const ShownItem*> WidgetReport::itemsOf(const std::string& view) const {
  std::vector<const ShownItem*> found;
  for (const auto& i : items)
    if (i.view == view) found.push_back(&i);
  return found;
}

DesktopUser::DesktopUser(const PlayerSandbox& box) : box_(box), reportPath_(box.root() / "widget-report.txt") {}

std::map<std::string, std::string> DesktopUser::environment(std::map<std::string, std::string> extra) const {
  extra["QUORVEL_WIDGET_REPORT"] = reportPath_.string();
  return extra;
}

pid_t DesktopUser::start(const std::vector<std::string>& args, std::map<std::string, std::string> extra) {
  std::error_code ec;
  fs::remove(reportPath_, ec);
  pid_ = startPlayer(box_, args, environment(std::move(extra)));
  return pid_;
}

std::optional<WidgetReport> DesktopUser::report() {
  if (pid_ <= 0) return std::nullopt;
  // The first report, written as the program starts, says that its signal handler is in place.
  unsigned long before = 0;
  if (!waitFor([&] {
        if (::kill(pid_, 0) != 0) return true;
        const auto text = readFile(reportPath_);
        if (text.empty()) return false;
        before = parseWidgetReport(text).sequence;
        return before > 0;
      }) ||
      before == 0)
    return std::nullopt;
  if (::kill(pid_, SIGUSR1) != 0) return std::nullopt;
  // A busy main loop may take a while; a dead one never answers.
  for (int i = 0; i < 400; ++i) {
    pause(25);
    auto report = parseWidgetReport(readFile(reportPath_));
    if (report.sequence > before) return report;
    if (::kill(pid_, 0) != 0) return std::nullopt;
  }
  return std::nullopt;
}

bool DesktopUser::waitTimeHolds(const std::function<void()>& wake) {
  std::optional<std::string> held;
  auto since = std::chrono::steady_clock::now();
  return waitFor([&] {
    wake();
    const auto r = report();
    const ShownWidget* w = r ? r->widget("playbackTimeText") : nullptr;
    if (!w || w->text.empty()) return false;
    if (!held || *held != w->text) {
      held = w->text;
      since = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1500);
  });
}

std::optional<WidgetReport> DesktopUser::waitReport(const std::function<bool(const WidgetReport&)>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    auto now = report();
    if (!now) return std::nullopt;
    if (condition(*now)) return now;
    pause(100);
  }
  return std::nullopt;
}

std::optional<ShownWidget> DesktopUser::waitWidget(const std::string& name,
                                                   const std::function<bool(const ShownWidget&)>& check) {
  std::optional<ShownWidget> found;
  waitReport([&](const WidgetReport& r) {
    for (const auto& w : r.widgets) {
      if ((w.objectName == name || w.accessibleName == name) && (!check || check(w))) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool DesktopUser::moveTo(int x, int y) { return pointerTo(x, y, false); }

bool DesktopUser::click(int x, int y, int button) {
  return moveTo(x, y) && xdotool({"click", std::to_string(button)});
}

bool DesktopUser::doubleClick(int x, int y) {
  return moveTo(x, y) && xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
}

bool DesktopUser::drag(int fromX, int fromY, int toX, int toY) {
  if (!moveTo(fromX, fromY) || !xdotool({"mousedown", "1"})) return false;
  pause(60);
  constexpr int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    xdotool({"mousemove", std::to_string(fromX + (toX - fromX) * i / steps),
             std::to_string(fromY + (toY - fromY) * i / steps)});
    pause(30);
  }
  pause(60);
  return xdotool({"mouseup", "1"});
}

bool DesktopUser::wheel(int x, int y, int notches) {
  if (!moveTo(x, y)) return false;
  const std::string button = notches > 0 ? "5" : "4";
  for (int i = 0; i < std::abs(notches); ++i) {
    if (!xdotool({"click", button})) return false;
    pause(40);
  }
  return true;
}

bool DesktopUser::key(const std::string& keys) { return xdotool({"key", "--clearmodifiers", keys}); }

bool DesktopUser::type(const std::string& text) { return xdotool({"type", "--delay", "30", text}); }

std::vector<unsigned long> DesktopUser::stacking() {
  // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600003"
  std::vector<unsigned long> ids;
  const auto text = runProgram({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
  if (!text) return ids;
  const size_t hash = text->find('#');
  if (hash == std::string::npos) return ids;
  std::istringstream list(text->substr(hash + 1));
  for (std::string id; std::getline(list, id, ',');) ids.push_back(number(id));
  return ids;
}

unsigned long DesktopUser::activeWindow() {
  const auto text = runProgram({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
  const size_t hash = text ? text->find('#') : std::string::npos;
  return hash == std::string::npos ? 0 : number(text->substr(hash + 1));
}

std::optional<ScreenRect> DesktopUser::mappedGeometry(unsigned long window) {
  const auto text = runProgram({"xwininfo", "-id", std::to_string(window)});
  if (!text || text->find("IsViewable") == std::string::npos) return std::nullopt;
  ScreenRect r;
  const auto value = [&](const std::string& key) {
    const size_t at = text->find(key);
    return at == std::string::npos ? 0 : std::atoi(text->c_str() + at + key.size());
  };
  r.x = value("Absolute upper-left X:");
  r.y = value("Absolute upper-left Y:");
  r.width = value("Width:");
  r.height = value("Height:");
  return r;
}

unsigned long DesktopUser::topWindowAt(int x, int y) {
  const auto order = stacking();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto place = mappedGeometry(*it);
    if (place && place->contains(x, y)) return *it;
  }
  return 0;
}

bool DesktopUser::fullyShown(unsigned long window) {
  const auto order = stacking();
  const auto self = mappedGeometry(window);
  if (!self) return false;
  bool above = false;
  for (const unsigned long id : order) {
    if (id == window) {
      above = true;
      continue;
    }
    if (!above) continue;
    const auto other = mappedGeometry(id);
    if (!other) continue;
    const bool overlaps = other->x < self->x + self->width && self->x < other->x + other->width &&
                          other->y < self->y + self->height && self->y < other->y + other->height;
    if (overlaps) return false;
  }
  return above;
}

bool DesktopUser::activate(unsigned long window) {
  return xdotool({"windowactivate", std::to_string(window)});
}

fs::path DesktopUser::shot(const std::string& name) const {
  const char* dir = std::getenv("ZQ_SCREENSHOT_DIR");
  const fs::path folder = dir && *dir ? fs::path(dir) : box_.root();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / (name + ".png");
  return saveScreen(file.string()) ? file : fs::path();
}

}  // namespace zqtest
