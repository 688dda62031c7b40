#pragma once
// The application's delegate: the fixed list of app-delegate modules and the actions of the
// application menu that belong to no player window.
#include <memory>

#include "Foundation/Util/AppDelegate/ZQAppDelegate.h"

#include <QAction>
#include <QMenuBar>
#include <QObject>

class AppDelegate : public ZQAppDelegate {
 public:
  // Setting: the maker's web site, whose "/contact.html" the contact action opens.
  static constexpr const char* kMakerWebSiteURLKey = "kMakerWebSiteURLKey";
  static constexpr const char* kDefaultMakerWebSiteURL = "https://www.quorvel.org";

  ~AppDelegate() override;
  std::vector<std::string> moduleClassNames() const override;
  std::string className() const override { return "AppDelegate"; }

  // Sets the menu bars' builder before the modules (and so any window) exist.
  void init() override;
  // Sets the builder of the windows' menu bars; windows made from now on carry the menu.
  void installMenu();

  // Menu actions; the sender is not used.
  void openPreference(void* sender = nullptr);
  void contactUs(void* sender = nullptr);
  void feedback(void* sender = nullptr);
  void about(void* sender = nullptr);
  void openWindow(void* sender = nullptr);
  void openFile(void* sender = nullptr);

  // Quit: the one terminate request of the application.
  void terminate(void* sender = nullptr);

  // The application menu's actions (Ctrl stands for command in their shortcuts), made once;
  // every window that shows the menu bar carries these same actions.
  struct MenuActions {
    QAction* about = nullptr;
    QAction* preferences = nullptr;
    QAction* newWindow = nullptr;
    QAction* open = nullptr;
    QAction* quit = nullptr;
    QAction* feedback = nullptr;
    QAction* contactUs = nullptr;
  };
  const MenuActions& menuActions();
  // Fills a window's menu bar with the application, file and help menus.
  void buildMenuBar(QMenuBar* bar);

  // The contact page's address from the setting.
  static std::string contactPageURL();

 private:
  std::unique_ptr<QObject> actionOwner_;
  MenuActions actions_;
};
