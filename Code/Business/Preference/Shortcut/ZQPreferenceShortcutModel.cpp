// The shortcut list's JSON form, read strictly and written without nulls.
#include "Business/Preference/Shortcut/ZQPreferenceShortcutModel.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

struct ListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ZQKeyCombination combination(const Json& value) {
  if (!value.is_array()) throw ListError("combination is not a list");
  ZQKeyCombination codes;
  for (const Json& code : value) {
    if (!code.is_number_integer()) throw ListError("key code is not an integer");
    const auto number = code.get<std::int64_t>();
    if (number < 0 || number > std::numeric_limits<std::uint16_t>::max()) throw ListError("key code out of range");
    codes.push_back(static_cast<std::uint16_t>(number));
  }
  return codes;
}

// Optional members may be missing or null; present ones must have their type.
const Json* optionalMember(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<bool> flag(const Json& object, const char* name) {
  const Json* value = optionalMember(object, name);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throw ListError(std::string(name) + " is not a Boolean");
  return value->get<bool>();
}

std::shared_ptr<ZQPreferenceShortcutItemModel> item(const Json& value) {
  if (!value.is_object()) throw ListError("item is not an object");
  auto result = std::make_shared<ZQPreferenceShortcutItemModel>();
  auto name = value.find("name");
  if (name == value.end() || !name->is_string()) throw ListError("item without name");
  result->name = name->get<std::string>();
  auto codes = value.find("defaultFlagKeyCode");
  if (codes == value.end()) throw ListError("item without default combination");
  result->defaultFlagKeyCode = combination(*codes);
  if (const Json* localized = optionalMember(value, "localizedName")) {
    if (!localized->is_string()) throw ListError("localizedName is not a text");
    result->localizedName = localized->get<std::string>();
  }
  if (const Json* custom = optionalMember(value, "customFlagKeyCode")) result->customFlagKeyCode = combination(*custom);
  result->zhOnly = flag(value, "zhOnly");
  result->hasEdited = flag(value, "hasEdited");
  result->isEditing = flag(value, "isEditing");
  result->isConflict = flag(value, "isConflict");
  return result;
}

}  // namespace

std::shared_ptr<ZQPreferenceShortcutModel> ZQPreferenceShortcutModel::decode(const std::string& jsonText) {
  const Json json = Json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return nullptr;
  try {
    auto list = json.find("shortcut");
    if (list == json.end() || !list->is_array()) return nullptr;
    auto model = std::make_shared<ZQPreferenceShortcutModel>();
    for (const Json& element : *list) model->shortcut.push_back(item(element));
    return model;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string ZQPreferenceShortcutModel::encode() const {
  Json list = Json::array();
  for (const auto& entry : shortcut) {
    Json object = Json::object();
    object["name"] = entry->name;
    if (entry->localizedName) object["localizedName"] = *entry->localizedName;
    object["defaultFlagKeyCode"] = entry->defaultFlagKeyCode;
    if (entry->customFlagKeyCode) object["customFlagKeyCode"] = *entry->customFlagKeyCode;
    if (entry->zhOnly) object["zhOnly"] = *entry->zhOnly;
    if (entry->hasEdited) object["hasEdited"] = *entry->hasEdited;
    if (entry->isEditing) object["isEditing"] = *entry->isEditing;
    if (entry->isConflict) object["isConflict"] = *entry->isConflict;
    list.push_back(std::move(object));
  }
  Json root = Json::object();
  root["shortcut"] = std::move(list);
  // Text that is not UTF-8 is written with replacement characters rather than failing.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<ZQPreferenceShortcutModel> ZQPreferenceShortcutModel::deepCopy() const { return decode(encode()); }
