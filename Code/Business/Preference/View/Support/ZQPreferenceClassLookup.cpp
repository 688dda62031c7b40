// The lists of view classes and item sources the page description may name.
#include "Business/Preference/View/Support/ZQPreferenceClassLookup.h"

#include <map>
#include <mutex>

#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutView.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxDataSources.h"

namespace {

struct Lists {
  std::mutex mutex;
  std::map<std::string, ZQPreferenceClassLookup::ViewFactory> views;
  std::map<std::string, ZQPreferenceClassLookup::DataSourceFactory> dataSources;
};

Lists& lists() {
  static Lists* shared = [] {
    auto* made = new Lists;
    made->views["ZQPreferenceShortcutView"] = [] { return new ZQPreferenceShortcutView; };
    made->dataSources["ZQPreferenceComboBoxFontNameDataSource"] = [] {
      return std::make_shared<ZQPreferenceComboBoxFontNameDataSource>();
    };
    made->dataSources["ZQPreferenceComboBoxFontSizeDataSource"] = [] {
      return std::make_shared<ZQPreferenceComboBoxFontSizeDataSource>();
    };
    return made;
  }();
  return *shared;
}

}  // namespace

QWidget* ZQPreferenceClassLookup::makeView(const std::string& className) {
  ViewFactory factory;
  {
    std::lock_guard lock(lists().mutex);
    auto it = lists().views.find(className);
    if (it == lists().views.end()) return nullptr;
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

std::shared_ptr<ZQPreferenceComboBoxDataSourceProtocol> ZQPreferenceClassLookup::makeDataSource(
    const std::string& className) {
  DataSourceFactory factory;
  {
    std::lock_guard lock(lists().mutex);
    auto it = lists().dataSources.find(className);
    if (it == lists().dataSources.end()) return nullptr;
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

void ZQPreferenceClassLookup::registerView(const std::string& className, ViewFactory factory) {
  std::lock_guard lock(lists().mutex);
  lists().views[className] = std::move(factory);
}

void ZQPreferenceClassLookup::registerDataSource(const std::string& className, DataSourceFactory factory) {
  std::lock_guard lock(lists().mutex);
  lists().dataSources[className] = std::move(factory);
}
