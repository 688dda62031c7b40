// Sending: one shared network client on the main thread; every call is started there, so the
// answer handlers run on the main queue.
#include "Foundation/Util/Request/ZQRequest.h"

#include <atomic>
#include <memory>

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "Platform/Dispatch/DispatchQueue.h"

namespace {

using zq::platform::DispatchQueue;

enum class Encoding { url, json };

std::atomic<long long> gTimeoutMs{60000};

QNetworkAccessManager& client() {
  static QNetworkAccessManager* shared = new QNetworkAccessManager();  // lives as long as the process
  return *shared;
}

QString valueText(const nlohmann::json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";  // Booleans as numbers
  return QString::fromStdString(value.dump());
}

// Nested values follow the usual form rules: arrays as key[]=v, objects as key[sub]=v.
void appendQuery(QUrlQuery& query, const QString& key, const nlohmann::json& value) {
  if (value.is_array()) {
    for (const auto& item : value) appendQuery(query, key + "[]", item);
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      appendQuery(query, key + "[" + QString::fromStdString(it.key()) + "]", it.value());
    }
  } else {
    query.addQueryItem(key, valueText(value));
  }
}

QUrlQuery formQuery(const nlohmann::json& parameters) {
  QUrlQuery query;
  if (!parameters.is_object()) return query;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    appendQuery(query, QString::fromStdString(it.key()), it.value());
  }
  return query;
}

std::vector<std::string> acceptedTypes(const QNetworkRequest& request) {
  std::vector<std::string> types;
  QByteArray accept = request.rawHeader("Accept");
  for (const QByteArray& item : accept.split(',')) {
    QByteArray type = item.split(';').front().trimmed().toLower();
    if (!type.isEmpty()) types.push_back(type.toStdString());
  }
  return types;
}

ZQRequest::Response responseOf(QNetworkReply* reply, const QNetworkRequest& request) {
  ZQRequest::Response response;
  QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) response.status = status.toInt();
  // A status that arrived is judged by validation; only failures without one are transport errors.
  if (reply->error() != QNetworkReply::NoError && !response.status) {
    response.transportError = reply->errorString().toStdString();
    response.transportErrorHasText = !reply->errorString().isEmpty();
  }
  response.body = reply->readAll();
  response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
  response.acceptedTypes = acceptedTypes(request);
  return response;
}

using Completion = std::function<void(const ZQRequest::Response&)>;

// Runs on the main queue: builds the request, sends it and hands the outcome to the completion.
void start(QNetworkRequest request, const QByteArray& method, std::optional<QByteArray> body,
           QHttpMultiPart* multipart, Completion completion) {
  request.setTransferTimeout(static_cast<int>(gTimeoutMs.load()));
  QNetworkReply* reply = nullptr;
  if (multipart) {
    reply = client().post(request, multipart);
    multipart->setParent(reply);
  } else if (body) {
    reply = client().sendCustomRequest(request, method, *body);
  } else {
    reply = client().sendCustomRequest(request, method);
  }
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, request, completion] {
    completion(responseOf(reply, request));
    reply->deleteLater();
  });
}

void applyHeaders(QNetworkRequest& request, const std::optional<ZQRequest::Headers>& headers) {
  if (!headers) return;
  for (const auto& [name, value] : *headers) request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
}

void send(const std::string& address, const QByteArray& method, const std::optional<ZQRequest::Parameters>& parameters,
          Encoding encoding, const std::optional<ZQRequest::Headers>& headers, Completion completion) {
  QUrl url(QString::fromStdString(address));
  std::optional<QByteArray> body;
  QByteArray contentType;
  bool hasParameters = parameters && parameters->is_object() && !parameters->empty();
  if (encoding == Encoding::json) {
    if (hasParameters) {
      body = QByteArray::fromStdString(parameters->dump());
      contentType = "application/json";
    }
  } else if (hasParameters) {
    QUrlQuery query = formQuery(*parameters);
    if (method == "GET") {
      QUrlQuery merged(url);
      for (const auto& item : query.queryItems(QUrl::FullyEncoded)) merged.addQueryItem(item.first, item.second);
      url.setQuery(merged);
    } else {
      body = query.toString(QUrl::FullyEncoded).toUtf8();
      contentType = "application/x-www-form-urlencoded; charset=utf-8";
    }
  }
  DispatchQueue::main()->async([=] {
    QNetworkRequest request(url);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    applyHeaders(request, headers);
    start(request, method, body, nullptr, completion);
  });
}

Completion jsonCompletion(ZQRequest::JSONSuccess success, ZQRequest::Failure failure) {
  return [success = std::move(success), failure = std::move(failure)](const ZQRequest::Response& response) {
    ZQRequest::handleJSONResponse(response, success, failure);
  };
}

}  // namespace

void ZQRequest::getURLEncoded(const std::string& base, const std::string& path,
                              const std::optional<Parameters>& parameters, const std::optional<Headers>& headers,
                              JSONSuccess success, Failure failure) {
  send(base + path, "GET", parameters, Encoding::url, headers, jsonCompletion(std::move(success), std::move(failure)));
}

void ZQRequest::getJSON(const std::string& base, const std::string& path, const std::optional<Parameters>& parameters,
                        const std::optional<Headers>& headers, JSONSuccess success, Failure failure) {
  send(base + path, "GET", parameters, Encoding::json, headers, jsonCompletion(std::move(success), std::move(failure)));
}

void ZQRequest::postURLEncoded(const std::string& base, const std::string& path,
                               const std::optional<Parameters>& parameters, const std::optional<Headers>& headers,
                               JSONSuccess success, Failure failure) {
  send(base + path, "POST", parameters, Encoding::url, headers, jsonCompletion(std::move(success), std::move(failure)));
}

void ZQRequest::getData(const std::string& url, const std::optional<Headers>& headers, DataSuccess success,
                        Failure failure) {
  send(url, "GET", std::nullopt, Encoding::url, headers,
       [success = std::move(success), failure = std::move(failure)](const Response& response) {
         handleDataResponse(response, success, failure);
       });
}

void ZQRequest::upload(const std::string& url, std::vector<FormPart> parts, std::int64_t encodingThreshold,
                       DataSuccess success, Failure failure) {
  std::int64_t total = 0;
  for (const auto& part : parts) total += part.data.size();
  bool stream = total > encodingThreshold;
  DispatchQueue::main()->async([=, parts = std::move(parts)] {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& part : parts) {
      QHttpPart http;
      QString disposition = "form-data; name=\"" + QString::fromStdString(part.name) + "\"";
      if (part.fileName) disposition += "; filename=\"" + QString::fromStdString(*part.fileName) + "\"";
      http.setRawHeader("Content-Disposition", disposition.toUtf8());
      if (part.contentType) http.setRawHeader("Content-Type", QByteArray::fromStdString(*part.contentType));
      auto* file = stream && part.filePath ? new QFile(QString::fromStdString(*part.filePath), form) : nullptr;
      if (file && file->open(QIODevice::ReadOnly)) {
        http.setBodyDevice(file);  // large forms are read from disk while they are sent
      } else {
        http.setBody(part.data);
      }
      form->append(http);
    }
    start(QNetworkRequest(QUrl(QString::fromStdString(url))), "POST", std::nullopt, form,
          [success, failure](const Response& response) { handleDataResponse(response, success, failure); });
  });
}

void ZQRequest::setTransferTimeout(std::chrono::milliseconds timeout) { gTimeoutMs = timeout.count(); }
