#include <array>
#include <cstdio>
#include "zqtest/PlayerProcess.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace zqtest {
namespace {
constexpr const char* kBundle = "org.quorvel.QuorvelPlayerForMac";
}

PlayerSandbox::PlayerSandbox() {
  std::string folder = (fs::temp_directory_path() / "zq-player-XXXXXX").string();
  root_ = ::mkdtemp(folder.data());
  for (const char* d : {"cache", "config", "data", "runtime"}) fs::create_directories(root_ / d);
  fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  writeDefaults("{}");
}

PlayerSandbox::~PlayerSandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void PlayerSandbox::writeDefaults(const std::string& json) const {
  fs::create_directories(root_ / "config" / kBundle);
  // The player's own renderer stays off unless a test asks for it: announced on the host's
  // network it would reach beyond the test.
  std::string text = json;
  const auto open = text.find('{');
  if (open != std::string::npos && text.find("\"dmrKey\"") == std::string::npos) {
    const bool empty = text.find_first_not_of(" \t\r\n", open + 1) == text.find('}', open);
    text.insert(open + 1, empty ? "\"dmrKey\": false" : "\"dmrKey\": false, ");
  }
  std::ofstream(root_ / "config" / kBundle / (std::string(kBundle) + ".json")) << text;
}

fs::path PlayerSandbox::logFile() const {
  std::time_t now = std::time(nullptr);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
  return root_ / "cache" / kBundle / "log" / (std::string(kBundle) + "_" + day + ".log");
}

std::string PlayerSandbox::log() const { return readFile(logFile()); }

bool PlayerSandbox::logHas(const std::string& text) const { return log().find(text) != std::string::npos; }

pid_t startPlayer(const PlayerSandbox& box, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv) {
  const char* binDir = ::getenv("ZQ_BIN_DIR");
  std::string exe = std::string(binDir ? binDir : ".") + "/QuorvelPlayerForMac";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CACHE_HOME", (box.root() / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (box.root() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (box.root() / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (box.root() / "runtime").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    for (const auto& [name, value] : extraEnv) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

bool waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool waitExit(pid_t pid, int* status) {
  return waitFor([&] { return ::waitpid(pid, status, WNOHANG) == pid; });
}

bool saveScreen(const std::string& path, const std::string& wanted) {
  const char* display = ::getenv("DISPLAY");
  if (!display) return false;
  std::string size = wanted;
  if (size.empty()) {
    // "  -geometry 1280x800+0+0" in the root window's description.
    const auto root = runProgram({"xwininfo", "-root"});
    const size_t at = root ? root->find("-geometry ") : std::string::npos;
    if (at == std::string::npos) return false;
    size = root->substr(at + 10, root->find_first_of("+-\n", at + 10) - at - 10);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("ffmpeg", "ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size.c_str(), "-i",
             display, "-frames:v", "1", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

int clockSeconds(const std::string& text) {
  int h = 0, m = 0, s = 0;
  return std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

namespace {

// Runs a program with the given arguments (no shell) and returns what it printed; nullopt on failure.
std::optional<std::string> runCapture(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> runProgram(const std::vector<std::string>& argv) { return runCapture(argv); }

std::vector<WindowRect> windowsOf(pid_t pid) {
  std::vector<WindowRect> found;
  const auto ids = runCapture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  if (!ids) return found;
  std::istringstream lines(*ids);
  for (std::string id; std::getline(lines, id);) {
    if (id.empty()) continue;
    // --shell prints X=, Y=, WIDTH=, HEIGHT= lines.
    const auto shape = runCapture({"xdotool", "getwindowgeometry", "--shell", id});
    if (!shape) continue;
    WindowRect r;
    std::istringstream fields(*shape);
    for (std::string field; std::getline(fields, field);) {
      const auto eq = field.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = field.substr(0, eq);
      const int value = std::atoi(field.c_str() + eq + 1);
      if (key == "X") r.x = value;
      else if (key == "Y") r.y = value;
      else if (key == "WIDTH") r.width = value;
      else if (key == "HEIGHT") r.height = value;
    }
    if (r.width > 0 && r.height > 0) found.push_back(r);
  }
  return found;
}

bool findWindow(pid_t pid, WindowRect* rect) {
  const auto all = windowsOf(pid);
  if (all.empty()) return false;
  *rect = *std::max_element(all.begin(), all.end(), [](const WindowRect& a, const WindowRect& b) {
    return a.width * a.height < b.width * b.height;
  });
  return true;
}

bool settledWindow(pid_t pid, WindowRect* rect) {
  // Three looks 400 ms apart that agree: a fit to a new picture is animated and, on a loaded machine,
  // may start a moment after the picture's header.
  WindowRect last;
  if (!findWindow(pid, &last)) return false;
  for (int look = 0; look < 2; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    WindowRect now;
    if (!findWindow(pid, &now)) return false;
    const bool same = now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height;
    last = now;
    if (!same) {
      *rect = now;
      return false;
    }
  }
  *rect = last;
  return true;
}

std::optional<std::string> runShell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  if (::pclose(pipe) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool fittedWindow(const PlayerSandbox& box, pid_t pid, WindowRect* rect) {
  const std::string log = box.log();
  const std::string mark = "[FullScreenBox]fit to ";
  const size_t at = log.rfind(mark);
  if (at == std::string::npos) return false;
  // "fit to 640x360: 960x558 (menu bar 19)": the window's size follows the colon.
  const size_t colon = log.find(": ", at);
  int width = 0, height = 0;
  if (colon == std::string::npos || std::sscanf(log.c_str() + colon + 2, "%dx%d", &width, &height) != 2) return false;
  WindowRect now;
  if (!findWindow(pid, &now) || now.width != width || now.height != height) return false;
  return settledWindow(pid, rect) && rect->width == width && rect->height == height;
}

bool pointerTo(int x, int y, bool click) {
  // No --sync: it waits for a motion event, which never comes when the pointer is already there.
  if (!runCapture({"xdotool", "mousemove", std::to_string(x), std::to_string(y)})) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !click || runCapture({"xdotool", "click", "1"}).has_value();
}

bool pressKey(const std::string& name) { return runCapture({"xdotool", "key", name}).has_value(); }

}  // namespace zqtest
