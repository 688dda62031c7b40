// The silent default-player registration of every new player window.
#include "Business/Player/Boxes/OpenFile/ZQPlayerOpenFileByDefaultUtil.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "Business/Preference/Actions/ZQPreferenceDefaultHandler.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {
const char* const kTag = "ZQPlayerOpenFileByDefaultUtil";
}

std::optional<QStringList> ZQPlayerOpenFileByDefaultUtil::arguments(const std::string& desktopEntryText) {
  // Movies only: the entry's video types.
  const auto types = ZQPreferenceDefaultHandler::defaultTypes(ZQPreferenceDefaultHandler::mimeTypes(desktopEntryText));
  if (types.empty()) return std::nullopt;
  QStringList list{"default", kDesktopFileName};
  for (const auto& type : types) list << QString::fromStdString(type);
  return list;
}

bool ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication() {
  return setAsDefaultApplication((zq::platform::resourceDirectory() / kDesktopFileName).string());
}

bool ZQPlayerOpenFileByDefaultUtil::setAsDefaultApplication(const std::string& desktopEntryPath) {
  QFile entry(QString::fromStdString(desktopEntryPath));
  if (!entry.open(QIODevice::ReadOnly)) return false;
  const auto list = arguments(entry.readAll().toStdString());
  if (!list) return false;
  const QString program = QStandardPaths::findExecutable("xdg-mime");
  if (program.isEmpty()) {
    ZQLog::log(2, kTag, "xdg-mime not found: the default player is left as it is");
    return false;
  }
  // Detached: a slow or hanging xdg-mime never holds up the window.
  const bool started = QProcess::startDetached(program, *list);
  if (!started) ZQLog::log(2, kTag, "xdg-mime could not be started");
  return started;
}
