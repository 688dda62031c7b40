#include "zqtest/NetNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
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

bool writeFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Without root: a user namespace of our own in which this user is root, owning the new network
// namespace (as `unshare --map-root-user --net` does).
bool enterAsMappedRoot(std::string* why) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    if (why) *why = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET): ") + std::strerror(errno);
    return false;
  }
  if (!writeFile("/proc/self/setgroups", "deny") ||
      !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    if (why) *why = std::string("mapping this user in the user namespace: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool enterPrivateNetNamespace(std::string* why) {
  if (::unshare(CLONE_NEWNET) != 0) {
    const int error = errno;
    if (error != EPERM || !enterAsMappedRoot(why)) {
      if (why && error != EPERM) *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(error);
      return false;
    }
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
