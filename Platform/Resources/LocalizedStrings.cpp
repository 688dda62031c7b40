// String tables: the first table found for the preferred languages is read once and kept.
#include "Platform/Resources/LocalizedStrings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

#include "Platform/Resources/ResourceLookup.h"

namespace zq::platform {

namespace {

struct Tables {
  std::mutex mutex;
  std::optional<std::vector<std::string>> languages;
  bool loaded = false;
  std::map<std::string, std::string> texts;
};

Tables& tables() {
  static auto* instance = new Tables;
  return *instance;
}

}  // namespace

bool isSimplifiedChinese(const std::string& languageTag) {
  std::string tag;
  for (char c : languageTag) tag += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tag == "zh") return true;
  if (tag.rfind("zh-", 0) != 0) return false;
  // The part after "zh-": a script, or a region when no script is written.
  const std::string rest = tag.substr(3);
  const std::string first = rest.substr(0, rest.find('-'));
  if (first == "hans") return true;
  if (first == "hant") return false;
  return first == "cn" || first == "sg" || first == "my";
}

bool prefersSimplifiedChinese(const std::vector<std::string>& preferredLanguages) {
  return !preferredLanguages.empty() && isSimplifiedChinese(preferredLanguages.front());
}

namespace {

// "zh-Hans-CN" -> "zh-Hans-CN", "zh_Hans_CN", "zh-Hans", "zh_Hans", "zh".
std::vector<std::string> tableNames(const std::vector<std::string>& languages) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (std::string language : languages) {
    for (;;) {
      add(language);
      std::string underscored = language;
      std::replace(underscored.begin(), underscored.end(), '-', '_');
      add(underscored);
      const auto cut = language.find_last_of("-_");
      if (cut == std::string::npos) break;
      language.resize(cut);
    }
  }
  return names;
}

std::vector<std::string> systemLanguages() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
  return languages;
}

void loadLocked(Tables& t) {
  t.loaded = true;
  const auto languages = t.languages ? *t.languages : systemLanguages();
  auto names = tableNames(languages);
  // A language without a table of its own (the "C" locale among them) reads the English one.
  if (std::find(names.begin(), names.end(), "en") == names.end()) names.push_back("en");
  for (const auto& name : names) {
    const auto path = resourcePath("Strings/" + name, "json");
    if (!path) continue;
    QFile file(QString::fromStdString(*path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
      qWarning("strings: %s is not a JSON object", path->c_str());
      continue;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.value().isString()) t.texts[it.key().toStdString()] = it.value().toString().toStdString();
    }
    return;
  }
}

}  // namespace

std::string localizedString(const std::string& key, const std::string& fallback) {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  if (!t.loaded) loadLocked(t);
  const auto it = t.texts.find(key);
  return it == t.texts.end() ? fallback : it->second;
}

void setPreferredLanguages(std::vector<std::string> languages) {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  t.languages = std::move(languages);
  t.loaded = false;
  t.texts.clear();
}

std::vector<std::string> preferredLanguages() {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  return t.languages ? *t.languages : systemLanguages();
}

}  // namespace zq::platform
