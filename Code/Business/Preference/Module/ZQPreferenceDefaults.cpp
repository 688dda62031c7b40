// Registration of the page description's defaults and creation of the action objects.
#include "Business/Preference/Module/ZQPreferenceDefaults.h"

#include <filesystem>
#include <system_error>

#include "Business/Preference/Actions/ZQPreferenceCheckUpdateLogic.h"
#include "Business/Preference/Actions/ZQPreferenceDefaultAppLogic.h"
#include "Business/Preference/Model/ZQUserHomePath.h"
#include "Business/Preference/Store/ZQPreference.h"

std::shared_ptr<ZQPreferenceDefaultAppLogic> preferenceDefaultAppLogic;
std::shared_ptr<ZQPreferenceCheckUpdateLogic> preferenceCheckUpdateLogic;

namespace {

void registerDefault(const std::string& key, zq::platform::DefaultsValue value) {
  ZQPreference::defaults().registerDefaults({{key, std::move(value)}});
}

// A folder row's default folder is made at launch unless the row says otherwise.
void createFolderIfNeeded(const ZQPreferenceViewData& row, const std::string& path) {
  if (row.type != "file") return;
  if (row.autoCreate && *row.autoCreate != "true") return;
  const std::filesystem::path folder(path);
  if (!folder.is_absolute()) return;
  std::error_code ec;
  if (std::filesystem::exists(folder, ec)) return;
  std::filesystem::create_directories(folder, ec);  // a folder that cannot be made is skipped
}

void registerRow(const ZQPreferenceViewData& row, const std::string& home) {
  if (row.defaultValue && row.key) {
    const std::string value = ZQUserHomePath::expandingTilde(*row.defaultValue, home);
    createFolderIfNeeded(row, value);
    // Top-level rows register text whatever their type; readers convert ("1" reads as true).
    registerDefault(*row.key, value);
  }
  if (!row.child) return;
  for (const auto& child : *row.child) {
    if (!child->key || !child->defaultValue) continue;
    if (child->type == "check") {
      registerDefault(*child->key, *child->defaultValue == "1");
    } else {
      registerDefault(*child->key, *child->defaultValue);
    }
  }
}

}  // namespace

void zqSetupPreferenceDefaults(const std::shared_ptr<ZQPreferenceData>& data) {
  if (!data || !data->items) return;
  const std::string home = ZQUserHomePath::homePath();
  for (const auto& tab : *data->items) {
    if (!tab->infos) continue;
    for (const auto& section : *tab->infos) {
      if (!section->views) continue;
      for (const auto& row : *section->views) registerRow(*row, home);
    }
  }

  preferenceDefaultAppLogic = std::make_shared<ZQPreferenceDefaultAppLogic>();
  ZQPreference::addObserver(preferenceDefaultAppLogic, "kPrefSetDefaultApp");
  preferenceCheckUpdateLogic = std::make_shared<ZQPreferenceCheckUpdateLogic>();
  ZQPreference::addObserver(preferenceCheckUpdateLogic, "kPrefCheckUpdate");
}
