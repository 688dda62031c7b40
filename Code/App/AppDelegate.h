#pragma once
// The application's delegate: the fixed list of app-delegate modules and the actions of the
// application menu that belong to no player window.
#include <memory>

#include "Foundation/Util/AppDelegate/ZQAppDelegate.h"

#include <QMenuBar>

class AppDelegate : public ZQAppDelegate {
 public:
  // Setting: the maker's web site, whose "/contact.html" the contact action opens.
  static constexpr const char* kMakerWebSiteURLKey = "kMakerWebSiteURLKey";
  static constexpr const char* kDefaultMakerWebSiteURL = "https://www.quorvel.org";

  ~AppDelegate() override;
  std::vector<std::string> moduleClassNames() const override;
  std::string className() const override { return "AppDelegate"; }

  // The menu is built before the modules hear that launching finished.
  void applicationDidFinishLaunching() override;

  // Menu actions; the sender is not used.
  void openPreference(void* sender = nullptr);
  void contactUs(void* sender = nullptr);
  void feedback(void* sender = nullptr);
  void openWindow(void* sender = nullptr);
  void openFile(void* sender = nullptr);

  // The application menu (Ctrl stands for command in its shortcuts); player windows add its
  // actions to themselves so the shortcuts work wherever the focus is.
  QMenuBar* mainMenu();

  // The contact page's address from the setting.
  static std::string contactPageURL();

 private:
  std::unique_ptr<QMenuBar> mainMenu_;
};
