#pragma once
// Localised texts by dotted key from the string tables "Resources/Strings/<language>.json";
// the caller's built-in text answers when the table or the key is missing.
#include <string>
#include <vector>

namespace zq::platform {

std::string localizedString(const std::string& key, const std::string& fallback);

// The languages tried in order, e.g. {"zh-Hans-CN", "en"}; by default the system's UI
// languages. Setting them (tests, tools) also forgets the tables read so far.
void setPreferredLanguages(std::vector<std::string> languages);
// The languages in use now: the ones set, else the system's UI languages.
std::vector<std::string> preferredLanguages();

// Whether a language tag names Simplified Chinese: "zh-Hans..." and the regions written in it
// ("zh-CN", "zh_SG"), as the system reports them ("zh-CN" for LANG=zh_CN.UTF-8), and the bare
// "zh"; never Traditional ("zh-Hant...", "zh-TW", "zh-HK", "zh-MO").
bool isSimplifiedChinese(const std::string& languageTag);
// Whether the first of the preferred languages is Simplified Chinese.
bool prefersSimplifiedChinese(const std::vector<std::string>& preferredLanguages);

}  // namespace zq::platform
