// The three presets and how a preset meets a settings object.
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleStyle.h"

#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleLanguage.h"
#include "Business/Player/Boxes/SubTitle/ZQPlayerSubTitleSettings.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFontMatch.h"
#include "Platform/Resources/LocalizedStrings.h"

namespace {

std::string localized(const char* key) { return zq::platform::localizedString(key, key); }

// The family by the first preferred language: its Chinese name for Simplified Chinese readers;
// where it is not installed, the family fontconfig gives that language, so the default exists.
std::string familyName(const char* chinese, const char* english) {
  const std::string named = zqSubtitleFirstLanguageIsSimplifiedChinese() ? chinese : english;
  return ZQPreferenceFontMatch::installedOrLanguageFamily(named, ZQPreferenceFontMatch::interfaceLanguage());
}

void registerOne(const char* key, zq::platform::DefaultsValue value) {
  ZQPreference::defaults().registerDefaults({{key, std::move(value)}});
}

}  // namespace

void ZQPlayerSubTitleBaseStyle::apply(ZQPlayerSubTitleSettings& settings) const {
  settings.setFontAlign(fontAlign.value_or(0));
  settings.setFontName(fontName.value_or(""));
  settings.setFontSize(fontSize.value_or(0));
  settings.setFontBold(fontBold.value_or(false));
  settings.setFontItalic(fontItalic.value_or(false));
  settings.setFontColor(fontColor.value_or("FFFFFFFF"));
  settings.setFontOutLine(fontOutLine.value_or(false));
  settings.setOutlineColor(outlineColor.value_or("00FFFFFF"));
  settings.setFontShadow(fontShadow.value_or(0));
}

bool ZQPlayerSubTitleBaseStyle::matches(ZQPlayerSubTitleSettings& settings) const {
  if (!fontAlign || settings.fontAlign() != *fontAlign) return false;
  if (!fontName || settings.fontName() != *fontName) return false;
  if (!fontSize || settings.fontSize() != *fontSize) return false;
  if (!fontBold || settings.fontBold() != *fontBold) return false;
  if (!fontItalic || settings.fontItalic() != *fontItalic) return false;
  if (!fontColor || settings.fontColor() != *fontColor) return false;
  if (!fontOutLine || settings.fontOutLine() != *fontOutLine) return false;
  if (!outlineColor || settings.outlineColor() != *outlineColor) return false;
  return fontShadow && settings.fontShadow() == *fontShadow;
}

void ZQPlayerSubTitleBaseStyle::registerAsDefaults() const {
  registerOne(ZQPlayerSubTitleKeys::fontAlign, fontAlign.value_or(0));
  registerOne(ZQPlayerSubTitleKeys::fontName, fontName.value_or(""));
  registerOne(ZQPlayerSubTitleKeys::fontSize, fontSize.value_or(0));
  registerOne(ZQPlayerSubTitleKeys::fontBold, fontBold.value_or(false));
  registerOne(ZQPlayerSubTitleKeys::fontItalic, fontItalic.value_or(false));
  registerOne(ZQPlayerSubTitleKeys::fontColor, fontColor.value_or(""));
  registerOne(ZQPlayerSubTitleKeys::fontOutLine, fontOutLine.value_or(false));
  registerOne(ZQPlayerSubTitleKeys::outlineColor, outlineColor.value_or(""));
  registerOne(ZQPlayerSubTitleKeys::fontShadow, fontShadow.value_or(0.0));
}

ZQPlayerSubTitleSimpleStyle::ZQPlayerSubTitleSimpleStyle() {
  identifier = "simple";
  name = localized("boxes.subtitle.simplestyle");
  fontAlign = 8;
  fontName = familyName("兰亭黑-简", "Lantinghei SC");
  fontSize = 16;
  fontBold = true;
  fontItalic = false;
  fontColor = "E6FFFFFF";
  fontOutLine = false;
  outlineColor = "00FFFFFF";
  fontShadow = 0.5;
}

ZQPlayerSubTitleFreshnessStyle::ZQPlayerSubTitleFreshnessStyle() {
  identifier = "freshness";
  name = localized("boxes.subtitle.freshnessstyle");
  fontAlign = 8;
  fontName = familyName("手札体-简", "Hannotate SC");
  fontSize = 19;
  fontBold = false;
  fontItalic = false;
  fontColor = "FFF9F9F9";
  fontOutLine = true;
  outlineColor = "FF3AA2DB";
  fontShadow = 0.1;
}

ZQPlayerSubTitleElegantStyle::ZQPlayerSubTitleElegantStyle() {
  identifier = "elegant";
  name = localized("boxes.subtitle.elegantstyle");
  fontAlign = 9;
  fontName = familyName("苹方-简", "PingFang SC");
  fontSize = 20;
  fontBold = true;
  fontItalic = false;
  fontColor = "E5FFFFFF";
  fontOutLine = true;
  outlineColor = "E4000000";
  fontShadow = 0.5;
}
