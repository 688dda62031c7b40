// Play modes and the shared selection.
#include "Business/Player/PlayList/Model/ZQPlayMode.h"

#include "Platform/Resources/LocalizedStrings.h"

std::optional<ZQPlayMode> ZQPlayModeFromValue(long long value) {
  if (value < 0 || value > 4) return std::nullopt;
  return static_cast<ZQPlayMode>(value);
}

std::string ZQPlayModeLocalizationKey(ZQPlayMode mode) {
  switch (mode) {
    case ZQPlayMode::singleOnce: return "boxes.playmode.single";
    case ZQPlayMode::singleRepeat: return "boxes.playmode.cycle";
    case ZQPlayMode::listOrder: return "boxes.playmode.order";
    case ZQPlayMode::listRepeat: return "boxes.playmode.list";
    case ZQPlayMode::listRandom: return "boxes.playmode.random";
  }
  return {};
}

std::string ZQPlayModeImageName(ZQPlayMode mode) {
  switch (mode) {
    case ZQPlayMode::singleOnce: return "single_once";
    case ZQPlayMode::singleRepeat: return "single_repeat";
    case ZQPlayMode::listOrder: return "list_order";
    case ZQPlayMode::listRepeat: return "list_repeat";
    case ZQPlayMode::listRandom: return "list_random";
  }
  return {};
}

ZQJson ZQPlayerPlayModeInfo::toJson() const {
  ZQJson json = ZQJson::object();
  json["mode"] = ZQPlayModeValue(mode);
  json["name"] = name;
  json["icon"] = icon;
  return json;
}

std::shared_ptr<ZQPlayerPlayModeInfo> ZQPlayerPlayModeInfo::fromJson(const ZQJson& json) {
  if (!json.is_object()) return nullptr;
  const auto mode = json.find("mode");
  const auto name = json.find("name");
  const auto icon = json.find("icon");
  if (mode == json.end() || name == json.end() || icon == json.end()) return nullptr;
  if (!name->is_string() || !icon->is_string()) return nullptr;
  std::optional<ZQPlayMode> value;
  try {
    value = ZQPlayModeFromValue(zq_json_detail::checkedInteger<long long>(*mode));
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!value) return nullptr;
  return std::make_shared<ZQPlayerPlayModeInfo>(*value, name->get<std::string>(), icon->get<std::string>());
}

std::optional<zq::platform::DefaultsBytes> ZQPlayerPlayModeInfo::encoded() const {
  try {
    return zq_json_detail::dump(toJson());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::shared_ptr<ZQPlayerPlayModeInfo> ZQPlayerPlayModeInfo::decode(const zq::platform::DefaultsBytes& bytes) {
  const std::optional<ZQJson> json = zq_json_detail::parse(bytes);
  if (!json) return nullptr;
  return fromJson(*json);
}

namespace {
std::unique_ptr<ZQPlayerPlayModeManager>& sharedSlot() {
  static std::unique_ptr<ZQPlayerPlayModeManager> slot;
  return slot;
}
}  // namespace

ZQPlayerPlayModeManager& ZQPlayerPlayModeManager::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<ZQPlayerPlayModeManager>(zq::platform::UserDefaults::standard());
  return *slot;
}

void ZQPlayerPlayModeManager::resetShared() { sharedSlot().reset(); }

ZQPlayerPlayModeManager::ZQPlayerPlayModeManager(zq::platform::UserDefaults& store) : store_(store) {
  for (ZQPlayMode mode : {ZQPlayMode::singleOnce, ZQPlayMode::listOrder, ZQPlayMode::listRepeat,
                          ZQPlayMode::singleRepeat, ZQPlayMode::listRandom}) {
    // An empty text stands for a key without translation.
    modes_.push_back(std::make_shared<ZQPlayerPlayModeInfo>(
        mode, zq::platform::localizedString(ZQPlayModeLocalizationKey(mode), ""), ZQPlayModeImageName(mode)));
  }
  if (const std::optional<zq::platform::DefaultsBytes> data = store_.dataForKey(kCacheKey)) {
    // The stored record is kept as written, name included.
    if (auto stored = ZQPlayerPlayModeInfo::decode(*data)) {
      selectMode_ = std::move(stored);
      return;
    }
  }
  select(modes_.front()->mode);
}

void ZQPlayerPlayModeManager::select(ZQPlayMode mode) {
  for (const auto& info : modes_) {
    if (info->mode != mode) continue;
    selectMode_ = info;
    if (auto data = info->encoded()) store_.set(kCacheKey, std::move(*data));
    return;
  }
}
