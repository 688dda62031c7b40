// Home-folder expansion and shortening of preference paths.
#include "Business/Preference/Model/ZQUserHomePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string ZQUserHomePath::homePath() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

std::string ZQUserHomePath::expandingTilde(const std::string& path, const std::string& home) {
  if (home.empty() || path.empty() || path[0] != '~') return path;
  if (path.size() > 1 && path[1] != '/') return path;  // "~name" is another user's home: not ours to guess
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + path.substr(1);
}

std::string ZQUserHomePathValueTransformer::transformedValue(const std::string& path, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty() || base == "/") return path;
  if (path.compare(0, base.size(), base) != 0) return path;
  if (path.size() == base.size()) return "~";
  if (path[base.size()] != '/') return path;  // "/home/ann2" is not inside "/home/ann"
  return "~" + path.substr(base.size());
}
