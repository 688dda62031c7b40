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

}  // namespace zq::platform
