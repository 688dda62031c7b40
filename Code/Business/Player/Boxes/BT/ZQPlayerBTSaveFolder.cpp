#include "Business/Player/Boxes/BT/ZQPlayerBTSaveFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "Business/Player/Boxes/BT/ZQPlayerBTBox.h"
#include "Business/Preference/Model/ZQUserHomePath.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/Util/Log/ZQLog.h"

std::string ZQPlayerBTSaveFolder::defaultFolder(const std::string& home, const std::string& xdgAnswer) {
  const QString answer = QDir::cleanPath(QString::fromStdString(xdgAnswer).trimmed());
  const QString homeDir = QDir::cleanPath(QString::fromStdString(home));
  // xdg-user-dir answers the home folder itself when no download folder is configured.
  if (!answer.isEmpty() && QDir::isAbsolutePath(answer) && answer != homeDir && answer != "/")
    return answer.toStdString();
  if (homeDir.isEmpty()) return std::string();
  return QDir(homeDir).filePath("Downloads").toStdString();
}

std::string ZQPlayerBTSaveFolder::defaultFolder() {
  // Qt reads the desktop's user-dirs.dirs as xdg-user-dir does, without starting a process as the window opens.
  const QString answer = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return defaultFolder(ZQUserHomePath::homePath(), answer.toStdString());
}

void ZQPlayerBTSaveFolder::registerDefault() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  const std::string folder = defaultFolder();
  if (folder.empty()) return;
  ZQPreference::defaults().registerDefaults({{ZQPlayerBTBox::kSavePathKey, zq::platform::DefaultsValue(folder)}});
  ZQLog::log(2, ZQPlayerBTBox::kLogTag, "default save folder: " + folder);
}

bool ZQPlayerBTSaveFolder::ensureExists(const std::string& folder) {
  if (folder.empty()) return false;
  const std::filesystem::path path(folder);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  if (ec) ZQLog::log(2, ZQPlayerBTBox::kLogTag, "cannot make the save folder " + folder + ": " + ec.message());
  return std::filesystem::is_directory(path, ec);
}
