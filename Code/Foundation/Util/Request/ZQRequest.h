#pragma once
// The thin wrapper over the HTTP client for calls to the maker's services: sends the request on
// the shared client, validates the status, parses the body and calls exactly one of the caller's
// two closures on the main queue. Failures are also written to the system log (level 0).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <nlohmann/json.hpp>

class ZQRequest {
 public:
  ZQRequest() = delete;

  using Parameters = nlohmann::json;  // an object of text keys
  using Headers = std::vector<std::pair<std::string, std::string>>;
  using JSONSuccess = std::function<void(const nlohmann::json& dictionary)>;
  using DataSuccess = std::function<void(const QByteArray& bytes)>;
  using Failure = std::function<void(std::optional<int> code, const std::string& text)>;

  // base + path, appended directly: bases end with "/" and paths do not begin with one.
  static void getURLEncoded(const std::string& base, const std::string& path,
                            const std::optional<Parameters>& parameters, const std::optional<Headers>& headers,
                            JSONSuccess success, Failure failure);
  static void getJSON(const std::string& base, const std::string& path, const std::optional<Parameters>& parameters,
                      const std::optional<Headers>& headers, JSONSuccess success, Failure failure);
  static void postURLEncoded(const std::string& base, const std::string& path,
                             const std::optional<Parameters>& parameters, const std::optional<Headers>& headers,
                             JSONSuccess success, Failure failure);
  static void getData(const std::string& url, const std::optional<Headers>& headers, DataSuccess success,
                      Failure failure);

  // One part of a multipart/form-data body: a text part has neither file name nor content type.
  struct FormPart {
    std::string name;
    QByteArray data;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    // Where the data also lies on disk: a form above the encoding threshold streams from here.
    std::optional<std::string> filePath;
  };
  // POSTs the form; the form is held in memory while at most encodingThreshold bytes.
  static void upload(const std::string& url, std::vector<FormPart> parts, std::int64_t encodingThreshold,
                     DataSuccess success, Failure failure);

  // Time-out of every request of the shared client (the wrapper adds none per call).
  static void setTransferTimeout(std::chrono::milliseconds timeout);

  // The outcome of one request as the client saw it, handed to the two handlers.
  struct Response {
    std::optional<int> status;                 // HTTP status when one arrived
    std::optional<std::string> transportError;  // the client's description of a transport failure
    bool transportErrorHasText = true;
    QByteArray body;
    std::string contentType;
    std::vector<std::string> acceptedTypes;  // the request's Accept types, when it stated any
  };
  static void handleJSONResponse(const Response& response, const JSONSuccess& success, const Failure& failure);
  static void handleDataResponse(const Response& response, const DataSuccess& success, const Failure& failure);
};
