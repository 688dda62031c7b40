#pragma once
// Classes the page description names by text: the views a tab or a custom row hosts, and the
// item sources of combo-box rows. One explicit list, so nothing depends on static registration.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

class QWidget;

// What an item source of a combo-box row offers: its texts, built when it is made.
class ZQPreferenceComboBoxDataSourceProtocol {
 public:
  virtual ~ZQPreferenceComboBoxDataSourceProtocol() = default;
  virtual const std::vector<QString>& itemList() const = 0;
};

class ZQPreferenceClassLookup {
 public:
  ZQPreferenceClassLookup() = delete;

  using ViewFactory = std::function<QWidget*()>;
  using DataSourceFactory = std::function<std::shared_ptr<ZQPreferenceComboBoxDataSourceProtocol>()>;

  // A new view of the named class, or null when no view class has that name.
  static QWidget* makeView(const std::string& className);
  // A new item source of the named class, or null.
  static std::shared_ptr<ZQPreferenceComboBoxDataSourceProtocol> makeDataSource(const std::string& className);

  // Adds a class to the lists (the application's own are there from the start).
  static void registerView(const std::string& className, ViewFactory factory);
  static void registerDataSource(const std::string& className, DataSourceFactory factory);
};
