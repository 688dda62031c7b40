#include "Business/Player/Boxes/Capture/ZQCaptureFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <filesystem>

#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"

namespace ZQCaptureFiles {

std::string expandTilde(const std::string& path, const std::string& home) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  if (home.empty()) return path;
  return home + path.substr(1);
}

std::string expandTilde(const std::string& path) { return expandTilde(path, QDir::homePath().toStdString()); }

std::string dateText(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")).toStdString();
}

std::string folder(const std::string& defaultsKey, const std::string& cachesSubfolder) {
  auto stored = ZQPreference::defaults().stringForKey(defaultsKey);
  std::string dir = stored && !stored->empty() ? expandTilde(*stored) : ZQFileManager::cachesSubdirectory(cachesSubfolder);
  std::error_code error;
  if (!std::filesystem::exists(dir, error)) std::filesystem::create_directories(dir, error);
  return dir;
}

std::string freePath(const std::string& folder, const std::string& prefix, const std::string& date,
                     const std::string& extension) {
  const std::string stem = folder + "/" + prefix + date;
  std::error_code error;
  std::string candidate = stem + extension;
  for (int n = 1; std::filesystem::exists(candidate, error) && n < 10000; ++n) {
    candidate = stem + "_" + std::to_string(n) + extension;
  }
  return candidate;
}

bool isWritten(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0 && !error;
}

std::optional<std::string> chosenFolder(const std::string& defaultsKey) {
  auto stored = ZQPreference::defaults().stringForKey(defaultsKey);
  if (!stored || stored->empty()) return std::nullopt;
  return expandTilde(*stored);
}

void openChosenFolder(const std::string& defaultsKey) {
  auto dir = chosenFolder(defaultsKey);
  if (!dir) return;
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(*dir) + "/");
  if (!QDesktopServices::openUrl(url)) ZQLog::log(2, "Capture", "no file manager opened " + *dir);
}

}  // namespace ZQCaptureFiles
