#pragma once
// Loads the page description resource and adapts it to the user's language and the review
// state: "$DOC$" becomes the documents folder, rows for other languages or for review go, and
// sections and tabs left empty go with them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Business/Preference/Model/ZQPreferenceData.h"

struct ZQPreferenceFilterContext {
  std::vector<std::string> preferredLanguages;
  bool reviewEnabled = false;
  std::string documentsDirectory;

  // The process's own: the system's UI languages, the review flag, the documents folder.
  static ZQPreferenceFilterContext current();
};

class ZQPreferenceParser {
 public:
  ZQPreferenceParser() = delete;

  // The shipped "PreferenceData.json", decoded and filtered; none when it does not decode.
  static std::shared_ptr<ZQPreferenceData> parse();
  static std::shared_ptr<ZQPreferenceData> parse(const std::string& path, const ZQPreferenceFilterContext& context);
  // In place; does nothing without a description or without items.
  static void filter(const std::shared_ptr<ZQPreferenceData>& data, const ZQPreferenceFilterContext& context);

  // Where the resource lies: "Resources/PreferenceData.json" beside the executable.
  static std::string resourcePath();
};
