// Building and sending the log upload.
#include "Foundation/Util/LogUpload/ZQLogUpload.h"

#include <chrono>
#include <cmath>

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QUuid>

#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/LogUpload/MD5Util.h"
#include "Foundation/Util/LogUpload/ZQLogZip.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Device/DeviceId.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* TAG = "ZQLogUpload";

ZQRequest::FormPart text(const char* name, const std::string& value) {
  return {name, QByteArray::fromStdString(value), std::nullopt, std::nullopt, std::nullopt};
}

std::string zipContentType() {
  QString type = QMimeDatabase().mimeTypeForFile("log.zip", QMimeDatabase::MatchExtension).name();
  return type.isEmpty() ? "application/zip" : type.toStdString();
}

}  // namespace

ZQLogUpload::Config ZQLogUpload::defaultConfig() {
  Config config;
  config.logDirectory = ZQFileManager::cachesSubdirectory("log");
  config.zipDirectory = ZQFileManager::cachesSubdirectory("zip");
  std::string base = zq::platform::UserDefaults::standard().stringForKey(kLogServiceBaseURLKey).value_or("");
  if (base.empty()) base = kDefaultLogServiceBaseURL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  config.endpoint = base + kLogUploadPath;
  config.appVersion = QCoreApplication::applicationVersion().toStdString();
  // The application-specific id, never the raw machine id.
  config.deviceId = [] { return std::optional<std::string>(zq::platform::deviceIdentifier()); };
  config.secondsSince1970 = [] {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  };
  return config;
}

void ZQLogUpload::uploadLogs() {
  zq::platform::DispatchQueue::global()->async([] { uploadLogsNow(defaultConfig()); });
}

bool ZQLogUpload::uploadLogsNow(const Config& config) {
  std::vector<std::string> files = ZQLogZip::logFiles(config.logDirectory);
  std::string uuid = QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
  std::string zipPath = config.zipDirectory + "/" + uuid + ".zip";
  if (!ZQLogZip::create(zipPath, files)) return false;

  std::int64_t size = ZQFileManager::fileSize(zipPath);
  QFile zip(QString::fromStdString(zipPath));
  if (!zip.open(QIODevice::ReadOnly)) {
    ZQLog::log(2, TAG, "cannot read back " + zipPath);
    return false;
  }
  QByteArray bytes = zip.readAll();
  std::int64_t stamp = timestamp(config.secondsSince1970());
  auto parts = logUploadForm(uuid, stamp, size, bytes, config.appVersion, zipPath, config.deviceId());
  auto done = config.completion;
  ZQRequest::upload(
      config.endpoint, std::move(parts), kEncodingThreshold,
      [done](const QByteArray&) {
        if (done) done();
      },
      [done](std::optional<int>, const std::string&) {
        if (done) done();
      });
  return true;
}

std::vector<ZQRequest::FormPart> ZQLogUpload::logUploadForm(const std::string& uuid, std::int64_t timestamp,
                                                            std::int64_t zipSize, const QByteArray& zipBytes,
                                                            const std::string& version, const std::string& zipPath,
                                                            const std::optional<std::string>& deviceId) {
  std::vector<ZQRequest::FormPart> parts;
  QString device = deviceId ? QString::fromStdString(*deviceId).trimmed() : QString();
  parts.push_back(text("deviceId", device.isEmpty() ? "uuid" : device.toStdString()));
  parts.push_back(text("uuid", uuid));
  parts.push_back(text("platform", "pc"));
  parts.push_back(text("timestamp", std::to_string(timestamp)));
  parts.push_back(text("fileSize", std::to_string(zipSize)));
  parts.push_back(text("fileMd5", MD5Util::md5(zipBytes)));
  parts.push_back(text("appName", "QuorvelPlayerForMac"));
  parts.push_back(text("appVersion", version));
  parts.push_back({"file", zipBytes, uuid + ".zip", zipContentType(), zipPath});
  return parts;
}

std::int64_t ZQLogUpload::timestamp(double secondsSince1970) { return std::llround(secondsSince1970 * 1000.0); }
