// Application directories and the file listing, on std::filesystem with XDG base folders.
#include "Foundation/Util/FileManager/ZQFileManager.h"

#include <pwd.h>
#include <unistd.h>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Platform/Application/FileNames.h"
#include "Platform/BundleInfo.h"

namespace fs = std::filesystem;

bool isSandboxed() { return false; }

namespace {

bool existsAt(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

void createIfMissing(const std::string& path) {
  if (existsAt(path)) return;
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);  // a failure shows in the caller's later file use
}

std::string passwdHome() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0') {
    return pw->pw_dir;
  }
  return {};
}

std::string userHome() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  return passwdHome();
}

// An XDG base variable counts only when it holds an absolute path.
std::string xdgBase(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return userHome() + "/" + fallbackBelowHome;
}

// The bundle-identifier rule: a path that already names the application is used as it is.
std::string applicationFolder(const std::string& base) {
  const std::string identifier = zq::platform::kBundleIdentifier;
  if (base.find(identifier) != std::string::npos) return base;
  std::string path = base + "/" + identifier;
  createIfMissing(path);
  return path;
}

std::string createLevels(const std::string& base, const std::string& relativePath) {
  std::string path = base;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relativePath.find('/', start);
    path += "/";
    path += relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    createIfMissing(path);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return path;
}

// A path is hidden when it begins with "." or has a component that does. The XDG base folders
// themselves (~/.cache, ~/.local/share) do not count, or nothing of the application's own could
// ever be listed.
bool isHiddenPath(const std::string& path) {
  for (const std::string& base : {xdgBase("XDG_CACHE_HOME", ".cache"), xdgBase("XDG_DATA_HOME", ".local/share")}) {
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
      return path.find("/.", base.size()) != std::string::npos;
    }
  }
  return (!path.empty() && path.front() == '.') || path.find("/.") != std::string::npos;
}

bool matchesExtension(const std::string& path, const std::vector<std::string>& suffixes) {
  const QString lowered = QString::fromStdString(path).toLower();
  return std::any_of(suffixes.begin(), suffixes.end(),
                     [&](const std::string& suffix) { return lowered.endsWith(QString::fromStdString(suffix)); });
}

}  // namespace

std::string ZQFileManager::applicationSupportDirectory() {
  return applicationFolder(xdgBase("XDG_DATA_HOME", ".local/share"));
}

std::string ZQFileManager::directory(DirectoryKind kind) {
  if (kind == DirectoryKind::caches) return applicationFolder(xdgBase("XDG_CACHE_HOME", ".cache"));
  // Without a sandbox there is no separate documents container: it shares the support base.
  return applicationSupportDirectory();
}

std::string ZQFileManager::cachesDirectory() { return directory(DirectoryKind::caches); }

std::string ZQFileManager::documentsDirectory() { return directory(DirectoryKind::documents); }

std::string ZQFileManager::subdirectory(const std::string& name, DirectoryKind kind) {
  std::string path = directory(kind) + "/" + name;
  createIfMissing(path);
  return path;
}

std::string ZQFileManager::cachesSubdirectory(const std::string& name) {
  return subdirectory(name, DirectoryKind::caches);
}

std::string ZQFileManager::documentsSubdirectory(const std::string& name) {
  return subdirectory(name, DirectoryKind::documents);
}

std::string ZQFileManager::createDirectoriesAtRelativePath(const std::string& relativePath) {
  return createLevels(applicationSupportDirectory(), relativePath);
}

std::string ZQFileManager::createDirectoriesInUserHome(const std::string& relativePath) {
  // The account's own home, not $HOME, so a changed environment cannot redirect it.
  const std::string home = passwdHome();
  if (home.empty()) return {};
  return createLevels(home, relativePath);
}

std::int64_t ZQFileManager::fileSize(const std::optional<std::string>& path) {
  if (!path || path->empty()) return 0;
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(*path), ec);
  if (ec || !fs::is_regular_file(status)) return 0;
  const std::uintmax_t size = fs::file_size(fs::path(*path), ec);
  if (ec) return 0;
  return static_cast<std::int64_t>(size);
}

std::vector<std::string> ZQFileManager::allFiles(const std::optional<std::vector<std::string>>& paths,
                                                 const std::optional<std::vector<std::string>>& extensions,
                                                 bool includeHidden, bool topLevelOnly,
                                                 std::optional<int> limit, bool stopTreeAtLimit) {
  std::vector<std::string> result;
  if (!paths || paths->empty()) return result;

  std::optional<std::vector<std::string>> suffixes;
  if (extensions) {
    suffixes.emplace();
    for (const std::string& extension : *extensions) {
      std::string suffix = QString::fromStdString(extension).toLower().toStdString();
      if (suffix.empty() || suffix.front() != '.') suffix.insert(suffix.begin(), '.');
      suffixes->push_back(std::move(suffix));
    }
  }
  const bool limited = limit.has_value() && *limit > 0;

  // Steps common to every candidate; directories are refused only for listed entries.
  auto qualifies = [&](const std::string& candidate, bool refuseDirectory) {
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(zq::platform::nativePath(candidate)), ec);
    if (ec || !fs::exists(status)) return false;
    if (!includeHidden && isHiddenPath(candidate)) return false;
    if (suffixes && !matchesExtension(candidate, *suffixes)) return false;
    if (refuseDirectory && fs::is_directory(status)) return false;
    return true;
  };

  for (const std::string& given : *paths) {
    std::error_code ec;
    // Paths are asked for by their bytes; the names found are handed on with theirs kept.
    const fs::file_status status = fs::status(fs::path(zq::platform::nativePath(given)), ec);
    if (ec || !fs::exists(status)) continue;

    if (!fs::is_directory(status)) {
      if (qualifies(given, false)) result.push_back(given);
      continue;
    }

    if (topLevelOnly) {
      std::vector<QString> names;
      fs::directory_iterator it(fs::path(zq::platform::nativePath(given)), ec);
      if (ec) continue;
      for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(zq::platform::fileNameFromBytes(it->path().filename().string()));
      }
      if (ec) continue;  // an unreadable folder contributes nothing
      // The file browser's order: case-insensitive, digit runs compared by value.
      // Qt's C locale collates byte-wise and ignores the numeric mode: English stands in for it.
      const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
      QCollator collator{locale};
      collator.setNumericMode(true);
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      std::stable_sort(names.begin(), names.end(),
                       [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
      for (const QString& name : names) {
        const std::string candidate = given + "/" + name.toStdString();
        if (!qualifies(candidate, true)) continue;
        if (limited && result.size() >= static_cast<std::size_t>(*limit)) break;
        result.push_back(candidate);
      }
      continue;
    }

    const fs::path root(zq::platform::nativePath(given));
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      if (stopTreeAtLimit && limited && result.size() >= static_cast<std::size_t>(*limit)) break;
      const std::string candidate =
          given + "/" + zq::platform::portablePath(it->path().lexically_relative(root).string());
      if (qualifies(candidate, true)) result.push_back(candidate);
    }
  }

  std::sort(result.begin(), result.end());
  return result;
}
