// Strict decoding of the page description: a member of the wrong JSON type anywhere rejects
// the whole document; missing members and nulls leave the field absent; unknown ones are ignored.
#include "Business/Preference/Model/ZQPreferenceData.h"

#include <stdexcept>

namespace {

using nlohmann::json;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json* member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

void requireObject(const json& value, const char* what) {
  if (!value.is_object()) throw DecodeError(std::string(what) + " is not an object");
}

std::optional<std::string> text(const json& object, const char* name) {
  const json* value = member(object, name);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw DecodeError(std::string(name) + " is not a text");
  return value->get<std::string>();
}

template <class T, class Decode>
std::optional<std::vector<std::shared_ptr<T>>> list(const json& object, const char* name, Decode decode) {
  const json* value = member(object, name);
  if (!value) return std::nullopt;
  if (!value->is_array()) throw DecodeError(std::string(name) + " is not a list");
  std::vector<std::shared_ptr<T>> result;
  for (const json& element : *value) result.push_back(decode(element));
  return result;
}

std::shared_ptr<ZQPreferenceSelectChildData> selectChild(const json& value) {
  requireObject(value, "selectChild");
  auto data = std::make_shared<ZQPreferenceSelectChildData>();
  data->name = text(value, "name");
  data->value = text(value, "value");
  return data;
}

std::shared_ptr<ZQPreferenceInfoChildData> infoChild(const json& object) {
  const json* value = member(object, "infoChild");
  if (!value) return nullptr;
  requireObject(*value, "infoChild");
  auto data = std::make_shared<ZQPreferenceInfoChildData>();
  data->desc = text(*value, "desc");
  data->textColor = text(*value, "textColor");
  return data;
}

std::shared_ptr<ZQPreferenceSliderChildData> sliderChild(const json& object) {
  const json* value = member(object, "sliderChild");
  if (!value) return nullptr;
  requireObject(*value, "sliderChild");
  auto data = std::make_shared<ZQPreferenceSliderChildData>();
  data->minValue = text(*value, "minValue");
  data->maxValue = text(*value, "maxValue");
  data->numberOfTickMarks = text(*value, "numberOfTickMarks");
  data->allowsTickMarkValuesOnly = text(*value, "allowsTickMarkValuesOnly");
  data->multipleSize = text(*value, "multipleSize");
  return data;
}

std::shared_ptr<ZQPreferenceViewData> row(const json& value) {
  requireObject(value, "row");
  auto data = std::make_shared<ZQPreferenceViewData>();
  data->type = text(value, "type");
  data->name = text(value, "name");
  data->key = text(value, "key");
  data->textColor = text(value, "textColor");
  data->defaultValue = text(value, "defaultValue");
  data->child = list<ZQPreferenceViewData>(value, "child", row);
  data->selectChild = list<ZQPreferenceSelectChildData>(value, "selectChild", selectChild);
  data->infoChild = infoChild(value);
  data->sliderChild = sliderChild(value);
  data->autoCreate = text(value, "autoCreate");
  data->zhOnly = text(value, "zhOnly");
  data->reviewEnable = text(value, "reviewEnable");
  data->comboBoxDataSourceClassName = text(value, "comboBoxDataSourceClassName");
  data->customContentViewClass = text(value, "customContentViewClass");
  return data;
}

std::shared_ptr<ZQPreferenceInfo> section(const json& value) {
  requireObject(value, "section");
  auto data = std::make_shared<ZQPreferenceInfo>();
  data->title = text(value, "title");
  data->views = list<ZQPreferenceViewData>(value, "views", row);
  return data;
}

std::shared_ptr<ZQPreferenceTabItem> tab(const json& value) {
  requireObject(value, "tab");
  auto data = std::make_shared<ZQPreferenceTabItem>();
  data->name = text(value, "name");
  data->icon = text(value, "icon");
  data->iconSelected = text(value, "iconSelected");
  data->customContentViewClass = text(value, "customContentViewClass");
  data->infos = list<ZQPreferenceInfo>(value, "infos", section);
  return data;
}

}  // namespace

std::optional<ZQPreferenceRowType> zqPreferenceRowType(const std::string& text) {
  static const std::pair<const char*, ZQPreferenceRowType> kTypes[] = {
      {"check", ZQPreferenceRowType::check},       {"select", ZQPreferenceRowType::select},
      {"file", ZQPreferenceRowType::file},         {"info", ZQPreferenceRowType::info},
      {"button", ZQPreferenceRowType::button},     {"custom", ZQPreferenceRowType::custom},
      {"slider", ZQPreferenceRowType::slider},     {"combobox", ZQPreferenceRowType::combobox},
      {"colorwell", ZQPreferenceRowType::colorwell}};
  for (const auto& [name, type] : kTypes) {
    if (text == name) return type;
  }
  return std::nullopt;
}

std::shared_ptr<ZQPreferenceData> ZQPreferenceData::decodeJson(const json& value) {
  try {
    requireObject(value, "description");
    auto data = std::make_shared<ZQPreferenceData>();
    data->items = list<ZQPreferenceTabItem>(value, "items", tab);
    return data;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<ZQPreferenceData> ZQPreferenceData::decode(const std::string& jsonText) {
  const json value = json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return nullptr;
  return decodeJson(value);
}
