// Installs the desktop entry and registers it as the default handler through xdg-mime.
#include "Business/Preference/Actions/ZQPreferenceDefaultHandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QCoreApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdlib>
#include <sstream>

#include "Business/Preference/Model/ZQUserHomePath.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

const char* const kTag = "ZQPreferenceDefaultHandler";

// A written entry replaces the old one whole, so the desktop never reads half a file.
bool installEntry(const QByteArray& contents, const QString& target) {
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(contents);
  return file.commit();
}

}  // namespace

std::string ZQPreferenceDefaultHandler::dataHome() {
  const char* value = std::getenv("XDG_DATA_HOME");
  if (value != nullptr && value[0] == '/') return value;
  return ZQUserHomePath::homePath() + "/.local/share";
}

std::string ZQPreferenceDefaultHandler::desktopSourcePath() {
  return (zq::platform::resourceDirectory() / kDesktopFileName).string();
}

std::vector<std::string> ZQPreferenceDefaultHandler::mimeTypes(const std::string& desktopEntryText) {
  std::vector<std::string> types;
  std::istringstream lines(desktopEntryText);
  std::string line;
  bool mainGroup = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      mainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!mainGroup || line.rfind("MimeType=", 0) != 0) continue;
    std::istringstream list(line.substr(9));
    std::string type;
    while (std::getline(list, type, ';')) {
      if (!type.empty()) types.push_back(type);
    }
  }
  return types;
}

std::vector<std::string> ZQPreferenceDefaultHandler::defaultTypes(const std::vector<std::string>& mimeTypes) {
  std::vector<std::string> video;
  for (const auto& type : mimeTypes) {
    if (type.rfind("video/", 0) == 0) video.push_back(type);
  }
  return video;
}

QByteArray ZQPreferenceDefaultHandler::withExecutable(const QByteArray& entry, const QString& executable) {
  if (executable.isEmpty()) return entry;
  // Quoted as desktop entries want it, so a path with spaces or quotes still starts this program.
  QString quoted;
  for (QChar c : executable) {
    // Reserved characters take a backslash that itself is escaped once more in the file.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  QList<QByteArray> lines = entry.split('\n');
  for (QByteArray& line : lines) {
    if (line.startsWith("Exec=")) line = "Exec=\"" + quoted.toUtf8() + "\" %F";
  }
  return lines.join('\n');
}

ZQPreferenceDefaultHandler::Result ZQPreferenceDefaultHandler::setAsDefaultApplication() {
  return setAsDefaultApplication(desktopSourcePath(), dataHome());
}

ZQPreferenceDefaultHandler::Result ZQPreferenceDefaultHandler::setAsDefaultApplication(const std::string& desktopSource,
                                                                                       const std::string& dataHome) {
  Result result;
  QFile source(QString::fromStdString(desktopSource));
  if (!source.open(QIODevice::ReadOnly)) {
    ZQLog::log(3, kTag, "setAsDefaultApplication: cannot read " + desktopSource);
    return result;
  }
  const QByteArray contents = withExecutable(source.readAll(), QCoreApplication::applicationFilePath());
  const QString target = QString::fromStdString(dataHome) + "/applications/" + kDesktopFileName;
  result.installed = installEntry(contents, target);
  if (!result.installed) {
    ZQLog::log(3, kTag, "setAsDefaultApplication: cannot install " + target.toStdString());
    return result;
  }

  const std::vector<std::string> types = defaultTypes(mimeTypes(contents.toStdString()));
  if (types.empty()) return result;
  const QString program = QStandardPaths::findExecutable("xdg-mime");
  if (program.isEmpty()) {
    ZQLog::log(3, kTag, "setAsDefaultApplication: xdg-mime not found");
    return result;
  }
  QStringList arguments{"default", kDesktopFileName};
  for (const auto& type : types) arguments << QString::fromStdString(type);

  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start();
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
    ZQLog::log(3, kTag, "setAsDefaultApplication: xdg-mime did not finish");
    process.kill();
    process.waitForFinished(1000);
    return result;
  }
  result.exitCode = process.exitCode();
  ZQLog::log(2, kTag, "setAsDefaultApplication: xdg-mime exit " + std::to_string(process.exitCode()));
  return result;
}
