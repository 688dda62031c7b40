#pragma once
// Sending the log files to the maker's log service: the log folder is zipped into the caches
// "zip" folder and posted as a multipart form with a short description of device and build.
// Runs in the background; the service's answer is ignored and nothing is shown to the user.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "Foundation/Util/Request/ZQRequest.h"

class ZQLogUpload {
 public:
  ZQLogUpload() = delete;

  // Settings: the base of the log service (the fixed path is appended) and its default.
  static constexpr const char* kLogServiceBaseURLKey = "kLogServiceBaseURLKey";
  static constexpr const char* kDefaultLogServiceBaseURL = "https://api.quorvel.org";
  static constexpr const char* kLogUploadPath = "/v1/zqmtower/api/log";
  static constexpr std::int64_t kEncodingThreshold = 10000000;

  struct Config {
    std::string logDirectory;
    std::string zipDirectory;
    std::string endpoint;  // complete address of the log service
    std::string appVersion;
    std::function<std::optional<std::string>()> deviceId;
    std::function<double()> secondsSince1970;
    // Where the service's answer goes (the application drops it); runs on the main queue.
    std::function<void()> completion;
  };
  // The application's folders, the service base from the defaults store, the platform device id.
  static Config defaultConfig();

  // Starts uploadLogsNow() on a global background queue and returns at once.
  static void uploadLogs();
  // Zips the log folder and posts the form; false when no request went out.
  static bool uploadLogsNow(const Config& config);

  // The nine parts in order: deviceId, uuid, platform, timestamp, fileSize, fileMd5, appName,
  // appVersion, file.
  static std::vector<ZQRequest::FormPart> logUploadForm(const std::string& uuid, std::int64_t timestamp,
                                                        std::int64_t zipSize, const QByteArray& zipBytes,
                                                        const std::string& version, const std::string& zipPath,
                                                        const std::optional<std::string>& deviceId);

  // Milliseconds since 1970, rounded to the nearest whole number, halves away from zero.
  static std::int64_t timestamp(double secondsSince1970);
};
