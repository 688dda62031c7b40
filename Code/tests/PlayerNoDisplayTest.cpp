// The player started where no X display can be opened (a console, an ssh session without
// forwarding) ends at once with a plain message and a failure status, not with Qt's abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "zqtest/PlayerProcess.h"

namespace {

struct Outcome {
  int status = 0;
  std::string errors;
};

Outcome startWithDisplay(const zqtest::PlayerSandbox& box, const char* display) {
  const std::string errors = (box.root() / "stderr.txt").string();
  const std::string exe = std::string(std::getenv("ZQ_BIN_DIR")) + "/QuorvelPlayerForMac";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) ::unsetenv(name);
    if (display) ::setenv("DISPLAY", display, 1);
    ::setenv("XDG_CACHE_HOME", (box.root() / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (box.root() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (box.root() / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (box.root() / "runtime").c_str(), 1);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Outcome run;
  if (!zqtest::waitExit(pid, &run.status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.status, 0);
  }
  run.errors = zqtest::readFile(errors);
  return run;
}

TEST(PlayerNoDisplay, WithoutADisplayThePlayerSaysSoAndFails) {
  struct Case {
    const char* name;
    const char* display;
    const char* says;
  };
  const Case cases[] = {
      {"no DISPLAY", nullptr, "DISPLAY is not set"},
      {"a display nobody serves", ":4242", "the X display \":4242\" cannot be opened"},
  };
  for (const auto& c : cases) {
    zqtest::PlayerSandbox box;
    const Outcome run = startWithDisplay(box, c.display);
    ASSERT_TRUE(WIFEXITED(run.status)) << c.name << ": ended by signal " << WTERMSIG(run.status) << "\n" << run.errors;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << c.name << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.name << "\n" << run.errors;
    EXPECT_NE(run.errors.find("needs a graphical desktop"), std::string::npos) << c.name << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("Reinstalling"), std::string::npos) << c.name << "\n" << run.errors;
  }
}

}  // namespace
