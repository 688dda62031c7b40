#include "Business/Player/Boxes/BT/ZQPlayerBTFileRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "Corvex/AppleQuillet.h"

namespace {

std::vector<std::string> components(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The folder of the first `depth` components below root, opened without following any link;
// -1 when a component is missing, not a folder, or a link.
int openBelow(int rootFd, const std::vector<std::string>& parts, size_t depth) {
  int fd = ::dup(rootFd);
  for (size_t i = 0; i < depth && fd >= 0; ++i) {
    const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace

int ZQPlayerBTFileRemoval::removeFiles(const std::string& saveFolder, const std::vector<std::string>& relativeNames) {
  if (saveFolder.empty() || saveFolder.front() != '/') return 0;
  const int rootFd = ::open(saveFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return 0;
  int removed = 0;
  std::set<std::vector<std::string>> folders;  // relative folders that may be left empty
  for (const std::string& name : relativeNames) {
    if (!Corvex::AppleQuillet::isSafeRelativePath(name)) continue;
    const std::vector<std::string> parts = components(name);
    const int dirFd = openBelow(rootFd, parts, parts.size() - 1);
    if (dirFd < 0) continue;
    struct stat st {};
    if (::fstatat(dirFd, parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        ::unlinkat(dirFd, parts.back().c_str(), 0) == 0) {
      ++removed;
    }
    ::close(dirFd);
    for (size_t depth = 1; depth < parts.size(); ++depth) folders.emplace(parts.begin(), parts.begin() + depth);
  }
  // Deepest first, so a folder emptied by removing its sub-folder goes too; rmdir refuses any
  // folder that still holds something.
  std::vector<std::vector<std::string>> order(folders.begin(), folders.end());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const auto& folder : order) {
    const int parentFd = openBelow(rootFd, folder, folder.size() - 1);
    if (parentFd < 0) continue;
    ::unlinkat(parentFd, folder.back().c_str(), AT_REMOVEDIR);
    ::close(parentFd);
  }
  ::close(rootFd);
  return removed;
}
