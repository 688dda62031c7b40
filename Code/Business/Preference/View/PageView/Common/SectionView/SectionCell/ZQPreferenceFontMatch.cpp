// Family names matched through fontconfig, as the subtitle renderer matches them.
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "Platform/Resources/LocalizedStrings.h"

namespace ZQPreferenceFontMatch {

std::string interfaceLanguage() {
  return zq::platform::prefersSimplifiedChinese(zq::platform::preferredLanguages()) ? "zh-cn" : "en";
}

std::vector<std::string> drawnFamilyNames(const std::string& family, const std::string& language) {
  std::vector<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return names;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!language.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      names.emplace_back(reinterpret_cast<const char*>(name));
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return names;
}

QString shownFamily(const QString& family, const std::vector<QString>& listed, const std::string& language) {
  if (std::find(listed.begin(), listed.end(), family) != listed.end()) return family;
  const auto names = drawnFamilyNames(family.toStdString(), language);
  for (const auto& name : names) {
    const QString candidate = QString::fromStdString(name);
    if (std::find(listed.begin(), listed.end(), candidate) != listed.end()) return candidate;
  }
  return names.empty() ? family : QString::fromStdString(names.front());
}

std::string installedOrLanguageFamily(const std::string& family, const std::string& language) {
  const auto names = drawnFamilyNames(family, language);
  if (std::find(names.begin(), names.end(), family) != names.end()) return family;
  const auto own = drawnFamilyNames("sans-serif", language);
  return own.empty() ? family : own.front();
}

}  // namespace ZQPreferenceFontMatch
