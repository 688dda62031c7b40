// Reading and filtering the page description.
#include "Business/Preference/Model/ZQPreferenceParser.h"

#include "Platform/Resources/LocalizedStrings.h"

#include <QLocale>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Foundation/Util/FileManager/ZQFileManager.h"
#include "Platform/Resources/ResourceLookup.h"

namespace {

const char* const kDocumentsMarker = "$DOC$";

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}


bool keepsRow(const ZQPreferenceViewData& row, const ZQPreferenceFilterContext& context) {
  if (row.zhOnly == "1") {
    if (!zq::platform::prefersSimplifiedChinese(context.preferredLanguages)) return false;
  }
  if (row.reviewEnable == "0" && !context.reviewEnabled) return false;
  return true;
}

// Removes every element that fails the test and tells whether anything is left.
template <class T, class Keep>
bool prune(std::vector<std::shared_ptr<T>>& list, Keep keep) {
  std::erase_if(list, [&](const std::shared_ptr<T>& element) { return !keep(element); });
  return !list.empty();
}

}  // namespace

ZQPreferenceFilterContext ZQPreferenceFilterContext::current() {
  ZQPreferenceFilterContext context;
  for (const QString& language : QLocale::system().uiLanguages()) context.preferredLanguages.push_back(language.toStdString());
  context.reviewEnabled = ZQPreferenceReview::reviewEnabled();
  context.documentsDirectory = ZQFileManager::documentsDirectory();
  return context;
}

std::string ZQPreferenceParser::resourcePath() {
  // A missing resource reads as a description that does not decode.
  return zq::platform::resourcePath("PreferenceData", "json").value_or(std::string());
}

std::shared_ptr<ZQPreferenceData> ZQPreferenceParser::parse() {
  return parse(resourcePath(), ZQPreferenceFilterContext::current());
}

std::shared_ptr<ZQPreferenceData> ZQPreferenceParser::parse(const std::string& path,
                                                            const ZQPreferenceFilterContext& context) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto data = ZQPreferenceData::decode(text);
  filter(data, context);
  return data;
}

void ZQPreferenceParser::filter(const std::shared_ptr<ZQPreferenceData>& data, const ZQPreferenceFilterContext& context) {
  if (!data || !data->items) return;
  // Only the rows directly in a section are looked at; sub-rows pass untouched.
  auto keepSection = [&](const std::shared_ptr<ZQPreferenceInfo>& section) {
    if (!section->views) return true;
    for (const auto& row : *section->views) {
      if (row->defaultValue && row->defaultValue->find(kDocumentsMarker) != std::string::npos) {
        replaceAll(*row->defaultValue, kDocumentsMarker, context.documentsDirectory);
      }
    }
    return prune(*section->views, [&](const std::shared_ptr<ZQPreferenceViewData>& row) { return keepsRow(*row, context); });
  };
  auto keepTab = [&](const std::shared_ptr<ZQPreferenceTabItem>& tab) {
    if (!tab->infos) return true;
    return prune(*tab->infos, keepSection);
  };
  prune(*data->items, keepTab);
}
