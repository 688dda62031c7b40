#pragma once
// Which installed font fontconfig really draws with for a family name in a language: a stored
// family that is not installed ("PingFang SC" on Linux) is drawn with a substitute, and that
// substitute is what the user is shown.
#include <string>
#include <vector>

#include <QString>

namespace ZQPreferenceFontMatch {

// fontconfig's language of the interface: "zh-cn" for Simplified Chinese readers, else "en".
std::string interfaceLanguage();
// Every name (each language's) of the family fontconfig matches for the family and language;
// empty when fontconfig has no font at all.
std::vector<std::string> drawnFamilyNames(const std::string& family, const std::string& language);
// The family as the user should see it among the listed ones: itself when listed, else the listed
// name of the family that draws it, else fontconfig's own name for that family.
QString shownFamily(const QString& family, const std::vector<QString>& listed, const std::string& language);
// The family itself when fontconfig has it, else the language's own sans-serif family.
std::string installedOrLanguageFamily(const std::string& family, const std::string& language);

}  // namespace ZQPreferenceFontMatch
