#include "zqtest/NetNamespace.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zqtest {
namespace {

// Runs a program with an argument vector (no shell) and returns its exit status.
int runArgv(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool enterPrivateNetNamespace(std::string* why) {
  if (::unshare(CLONE_NEWNET) != 0) {
    if (why) *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    return false;
  }
  if (runArgv({"ip", "link", "set", "lo", "up"}) != 0) {
    if (why) *why = "ip link set lo up failed";
    return false;
  }
  if (runArgv({"ip", "route", "add", "239.255.255.250/32", "dev", "lo"}) != 0) {
    if (why) *why = "ip route add 239.255.255.250 dev lo failed";
    return false;
  }
  return true;
}

}  // namespace zqtest
