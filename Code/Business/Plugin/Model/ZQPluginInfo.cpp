// The plug-in records and their place in the defaults store.
#include "Business/Plugin/Model/ZQPluginInfo.h"

#include <chrono>

#include "Foundation/Util/Log/ZQLog.h"

namespace {
constexpr const char* kLogTag = "Plugin";

std::optional<std::string> textField(const ZQJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::vector<std::string>> textList(const ZQJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const ZQJson& element : *it) {
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

const char* statusText(ZQPluginStatus status) { return status == ZQPluginStatus::disable ? "disable" : "normal"; }

std::optional<ZQJson> storedJson(zq::platform::UserDefaults& store, const char* key,
                                 std::optional<zq::platform::DefaultsValue>& value) {
  value = store.object(key);
  if (!value) return std::nullopt;
  const zq::platform::DefaultsBytes* bytes = value->get<zq::platform::DefaultsBytes>();
  return bytes ? zq_json_detail::parse(*bytes) : std::nullopt;
}

void keepAside(const char* key, const zq::platform::DefaultsValue& value, zq::platform::UserDefaults& store) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string prefix = std::string(key) + ZQPluginStore::kUnreadableInfix + std::to_string(seconds);
  std::string aside = prefix;
  for (int n = 1; store.object(aside); ++n) aside = prefix + "-" + std::to_string(n);
  store.set(aside, value);
  ZQLog::log(3, kLogTag, std::string("the stored ") + key + " did not read as a whole; kept it as " + aside);
}

bool storeJson(const char* key, const ZQJson& json, zq::platform::UserDefaults& store) {
  std::optional<zq::platform::DefaultsBytes> data = zq_json_detail::dump(json);
  if (!data) return false;
  store.set(key, std::move(*data));
  return true;
}
}  // namespace

ZQJson ZQPluginInfo::toJson() const {
  ZQJson json = ZQJson::object();
  json["name"] = name;
  json["desc"] = desc;
  json["version"] = version;
  json["sourceUrl"] = sourceUrl;
  json["type"] = type;
  json["downloadUrl"] = downloadUrl;
  json["saveUrl"] = saveUrl;
  json["status"] = statusText(status);
  return json;
}

std::optional<ZQPluginInfo> ZQPluginInfo::fromJson(const ZQJson& json) {
  if (!json.is_object()) return std::nullopt;
  ZQPluginInfo info;
  const std::pair<const char*, std::string*> texts[] = {
      {"name", &info.name},           {"desc", &info.desc},       {"version", &info.version},
      {"sourceUrl", &info.sourceUrl}, {"type", &info.type},       {"downloadUrl", &info.downloadUrl},
      {"saveUrl", &info.saveUrl}};
  for (const auto& [key, field] : texts) {
    auto text = textField(json, key);
    if (!text) return std::nullopt;
    *field = std::move(*text);
  }
  const auto status = textField(json, "status");
  if (status == "normal") {
    info.status = ZQPluginStatus::normal;
  } else if (status == "disable") {
    info.status = ZQPluginStatus::disable;
  } else {
    return std::nullopt;
  }
  return info;
}

ZQJson ZQPluginDownloadAccelerateConfiguration::toJson() const {
  ZQJson json = ZQJson::object();
  json["raw"] = raw;
  json["zip"] = zip;
  return json;
}

std::optional<ZQPluginDownloadAccelerateConfiguration> ZQPluginDownloadAccelerateConfiguration::fromJson(
    const ZQJson& json) {
  if (!json.is_object()) return std::nullopt;
  auto raw = textList(json, "raw");
  auto zip = textList(json, "zip");
  if (!raw || !zip) return std::nullopt;
  return ZQPluginDownloadAccelerateConfiguration{std::move(*raw), std::move(*zip)};
}

std::vector<ZQPluginInfo> ZQPluginStore::loadInfoList(zq::platform::UserDefaults& store) {
  std::optional<zq::platform::DefaultsValue> value;
  const std::optional<ZQJson> json = storedJson(store, kInfoListKey, value);
  std::vector<ZQPluginInfo> list;
  if (!value) return list;
  bool unreadable = !json || !json->is_array();
  if (!unreadable) {
    for (const ZQJson& element : *json) {
      if (auto info = ZQPluginInfo::fromJson(element)) {
        list.push_back(std::move(*info));
      } else {
        unreadable = true;
      }
    }
  }
  if (unreadable) keepAside(kInfoListKey, *value, store);
  return list;
}

bool ZQPluginStore::saveInfoList(const std::vector<ZQPluginInfo>& list, zq::platform::UserDefaults& store) {
  ZQJson array = ZQJson::array();
  for (const auto& info : list) array.push_back(info.toJson());
  return storeJson(kInfoListKey, array, store);
}

std::optional<ZQPluginDownloadAccelerateConfiguration> ZQPluginStore::loadAccelerate(
    zq::platform::UserDefaults& store) {
  std::optional<zq::platform::DefaultsValue> value;
  const std::optional<ZQJson> json = storedJson(store, kAccelerateKey, value);
  if (!value) return std::nullopt;
  auto configuration = json ? ZQPluginDownloadAccelerateConfiguration::fromJson(*json) : std::nullopt;
  if (!configuration) keepAside(kAccelerateKey, *value, store);
  return configuration;
}

bool ZQPluginStore::saveAccelerate(const ZQPluginDownloadAccelerateConfiguration& configuration,
                                   zq::platform::UserDefaults& store) {
  return storeJson(kAccelerateKey, configuration.toJson(), store);
}
