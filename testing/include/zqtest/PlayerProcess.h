#pragma once
// Starting the real player program as a user would, with private XDG folders, and watching it
// through its day's log file.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zqtest {

// A private home for one run: cache, config, data and runtime folders under /tmp.
class PlayerSandbox {
 public:
  PlayerSandbox();
  ~PlayerSandbox();
  PlayerSandbox(const PlayerSandbox&) = delete;
  PlayerSandbox& operator=(const PlayerSandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes the defaults file the player reads at start; "dmrKey" is false unless the JSON sets it.
  void writeDefaults(const std::string& json) const;
  // Today's log file of the player inside the sandbox.
  std::filesystem::path logFile() const;
  std::string log() const;
  bool logHas(const std::string& text) const;

 private:
  std::filesystem::path root_;
};

// Forks and execs build/bin/QuorvelPlayerForMac (ZQ_BIN_DIR from the environment) inside the
// sandbox, with the X display the test runs under. Extra variables are set in the child.
pid_t startPlayer(const PlayerSandbox& box, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv = {});

// Polls the condition every 50 ms for up to a minute (a loaded machine may be slow to start Qt).
bool waitFor(const std::function<bool()>& condition);
// Waits for the child to exit; false if it is still running after the wait.
bool waitExit(pid_t pid, int* status);
// Saves the X screen as a PNG through ffmpeg's x11grab (the whole screen unless a size is given);
// false when it could not.
bool saveScreen(const std::string& path, const std::string& size = "");

std::string readFile(const std::filesystem::path& path);
// How many times part stands in text, none overlapping (a log line in the log).
std::size_t occurrences(const std::string& text, const std::string& part);
// The seconds an "H:MM:SS" clock text shows; -1 when the text is no such clock.
int clockSeconds(const std::string& text);

// A window's place on the X screen, in screen pixels.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The visible top-level windows of the process (xdotool), and the largest of them; false when none.
std::vector<WindowRect> windowsOf(pid_t pid);
bool findWindow(pid_t pid, WindowRect* rect);
// The player's window once its frame holds still (it fits itself to each new picture): true when it was found
// and did not move or change size across a short look.
bool settledWindow(pid_t pid, WindowRect* rect);
// A program's standard output, run with this argument vector and no shell; none when it cannot run or fails.
std::optional<std::string> runProgram(const std::vector<std::string>& argv);
// A shell command's standard output without its last line ending; none when it cannot run or fails.
std::optional<std::string> runShell(const std::string& command);
// The window once it took the size the player fitted it to for its picture (the last "fit to" line of the
// log) and then settled; a machine too busy to animate can otherwise look settled before the fit moved it.
bool fittedWindow(const PlayerSandbox& box, pid_t pid, WindowRect* rect);
// Moves the pointer there and, when asked, clicks the left button, as a user would (xdotool).
bool pointerTo(int x, int y, bool click);
// Presses and releases one key by its X name ("Right", "space") in the focused window.
bool pressKey(const std::string& name);

}  // namespace zqtest
