#pragma once
// The page description's records: tabs, sections, rows and their small child records. Every
// field is optional; scalars are texts in the document, whatever they mean.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The values of a row's type, in document order of the schema.
enum class ZQPreferenceRowType { check, select, file, info, button, custom, slider, combobox, colorwell };
// None for a text that names no row type (the page then makes no cell for the row).
std::optional<ZQPreferenceRowType> zqPreferenceRowType(const std::string& text);

struct ZQPreferenceSelectChildData {
  std::optional<std::string> name;
  std::optional<std::string> value;
};

struct ZQPreferenceInfoChildData {
  std::optional<std::string> desc;
  std::optional<std::string> textColor;
};

struct ZQPreferenceSliderChildData {
  std::optional<std::string> minValue;
  std::optional<std::string> maxValue;
  std::optional<std::string> numberOfTickMarks;
  std::optional<std::string> allowsTickMarkValuesOnly;
  std::optional<std::string> multipleSize;
};

struct ZQPreferenceViewData {
  std::optional<std::string> type;
  std::optional<std::string> name;
  std::optional<std::string> key;
  std::optional<std::string> textColor;
  std::optional<std::string> defaultValue;
  std::optional<std::vector<std::shared_ptr<ZQPreferenceViewData>>> child;
  std::optional<std::vector<std::shared_ptr<ZQPreferenceSelectChildData>>> selectChild;
  std::shared_ptr<ZQPreferenceInfoChildData> infoChild;
  std::shared_ptr<ZQPreferenceSliderChildData> sliderChild;
  std::optional<std::string> autoCreate;
  std::optional<std::string> zhOnly;
  std::optional<std::string> reviewEnable;
  std::optional<std::string> comboBoxDataSourceClassName;
  std::optional<std::string> customContentViewClass;
};

struct ZQPreferenceInfo {
  std::optional<std::string> title;
  std::optional<std::vector<std::shared_ptr<ZQPreferenceViewData>>> views;
};

struct ZQPreferenceTabItem {
  std::optional<std::string> name;
  std::optional<std::string> icon;
  std::optional<std::string> iconSelected;
  std::optional<std::string> customContentViewClass;
  std::optional<std::vector<std::shared_ptr<ZQPreferenceInfo>>> infos;
};

struct ZQPreferenceData {
  std::optional<std::vector<std::shared_ptr<ZQPreferenceTabItem>>> items;

  // The whole document, or none when any member anywhere has the wrong JSON type (a number
  // where a text belongs, an object where a list belongs) or the text is not JSON at all.
  static std::shared_ptr<ZQPreferenceData> decode(const std::string& jsonText);
  static std::shared_ptr<ZQPreferenceData> decodeJson(const nlohmann::json& json);
};
