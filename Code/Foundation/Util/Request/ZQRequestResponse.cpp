// Turning a finished request into exactly one call of success or failure.
#include <algorithm>

#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/Request/ZQRequest.h"

namespace {

constexpr const char* TAG = "ZQRequest";

struct Rejection {
  std::optional<int> code;
  std::string text;
};

bool contentTypeAccepted(const ZQRequest::Response& response) {
  if (response.acceptedTypes.empty()) return true;
  std::string type = response.contentType.substr(0, response.contentType.find(';'));
  type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& accepted : response.acceptedTypes) {
    if (accepted == "*/*" || accepted == type) return true;
    if (accepted.size() > 2 && accepted.ends_with("/*") && type.starts_with(accepted.substr(0, accepted.size() - 1))) {
      return true;
    }
  }
  return false;
}

// The client's default validation: a transport failure, a status outside 200-299, or a content
// type the request did not accept.
std::optional<Rejection> validate(const ZQRequest::Response& response) {
  if (response.transportError) {
    return Rejection{std::nullopt, response.transportErrorHasText ? *response.transportError : std::string()};
  }
  int status = response.status.value_or(0);
  if (status < 200 || status > 299) {
    return Rejection{response.status, "Response status code was unacceptable: " + std::to_string(status) + "."};
  }
  if (!contentTypeAccepted(response)) {
    return Rejection{std::nullopt, "Response Content-Type \"" + response.contentType + "\" was unacceptable."};
  }
  return std::nullopt;
}

void fail(const Rejection& rejection, const ZQRequest::Failure& failure) {
  std::string text = rejection.text.empty() ? "unknown error" : rejection.text;
  ZQLog::log(0, TAG, text);
  if (failure) failure(rejection.code, text);
}

}  // namespace

void ZQRequest::handleJSONResponse(const Response& response, const JSONSuccess& success, const Failure& failure) {
  if (auto rejection = validate(response)) return fail(*rejection, failure);
  if (response.body.isEmpty()) {
    if (failure) failure(-1, "");
    return;
  }
  // Top-level values other than objects and arrays are allowed here; they just are no dictionary.
  nlohmann::json parsed = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
  if (parsed.is_discarded()) {
    return fail({std::nullopt, "JSON could not be serialized because of error: the data is not valid JSON."},
                failure);
  }
  if (parsed.is_object()) {
    if (success) success(parsed);
    return;
  }
  if (failure) failure(-1, "");
}

void ZQRequest::handleDataResponse(const Response& response, const DataSuccess& success, const Failure& failure) {
  if (auto rejection = validate(response)) return fail(*rejection, failure);
  if (response.body.isEmpty()) {
    if (failure) failure(-1, "");
    return;
  }
  if (success) success(response.body);
}
