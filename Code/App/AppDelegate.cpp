// The module list and the application menu's actions, each reaching its module over the bus.
#include "App/AppDelegate.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include "Business/Protocols/ZQFeedbackInterface.h"
#include "Business/Protocols/ZQPlayerInterface.h"
#include "Business/Protocols/ZQPlayerOpenFileBoxInterface.h"
#include "Business/Preference/Module/ZQPreferenceInterface.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/LogUpload/ZQLogUpload.h"
#include "Platform/Defaults/UserDefaults.h"

AppDelegate::~AppDelegate() = default;

std::vector<std::string> AppDelegate::moduleClassNames() const {
  // The order is the creation order and the forwarding order.
  return {
      "ZQPlayerAppDelegate",      "ZQPreferenceAppDelegate", "ZQFileInfoAppDelegate", "ZQFeedbackAppDelegate",
      "ZQSystemNotificationAppDelegate", "ZQUpdateAppDelegate", "ZQPluginAppDelegate",
  };
}

void AppDelegate::applicationDidFinishLaunching() {
  mainMenu();
  ZQAppDelegate::applicationDidFinishLaunching();
}

void AppDelegate::openPreference(void*) {
  auto listeners = ZQDelegateManager::delegates<ZQPreferenceInterface>();
  if (!listeners) return;
  for (const auto& module : *listeners) module->showPreferenceWindow();
}

void AppDelegate::contactUs(void*) {
  // The upload returns at once; the page opens whatever becomes of it.
  ZQLogUpload::uploadLogs();
  QDesktopServices::openUrl(QUrl(QString::fromStdString(contactPageURL())));
}

void AppDelegate::feedback(void*) {
  auto listeners = ZQDelegateManager::delegates<ZQFeedbackInterface>();
  if (!listeners) return;
  for (const auto& module : *listeners) module->showFeedback();
}

void AppDelegate::openWindow(void*) {
  auto listeners = ZQDelegateManager::delegates<ZQPlayerInterface>();
  if (!listeners) return;
  for (const auto& module : *listeners) module->showPlayerWindow();
}

void AppDelegate::openFile(void*) {
  auto listeners = ZQDelegateManager::delegates<ZQPlayerInterface>();
  if (!listeners) return;
  for (const auto& module : *listeners) {
    auto controller = module->currentPlayerWindowController();
    if (!controller) continue;  // no window: nothing is created
    // The window id, which the window's box manager keeps as its own id.
    auto windowId = controller->customId();
    if (!windowId) continue;
    auto boxes = ZQDelegateManager::delegates<ZQPlayerOpenFileBoxInterface>(*windowId);
    if (!boxes) continue;
    for (const auto& box : *boxes) box->showOpenPanel();
  }
}

std::string AppDelegate::contactPageURL() {
  std::string base = zq::platform::UserDefaults::standard().stringForKey(kMakerWebSiteURLKey).value_or("");
  if (base.empty()) base = kDefaultMakerWebSiteURL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/contact.html";
}

QMenuBar* AppDelegate::mainMenu() {
  if (mainMenu_) return mainMenu_.get();
  mainMenu_ = std::make_unique<QMenuBar>();
  auto add = [](QMenu* menu, const QString& title, const QKeySequence& shortcut, auto&& action) {
    QAction* item = menu->addAction(title);
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    item->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(item, &QAction::triggered, item, action);
  };
  QMenu* app = mainMenu_->addMenu(QObject::tr("QuorvelPlayer"));
  add(app, QObject::tr("Preferences…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openPreference(); });
  QMenu* file = mainMenu_->addMenu(QObject::tr("File"));
  add(file, QObject::tr("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { openWindow(); });
  add(file, QObject::tr("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openFile(); });
  QMenu* help = mainMenu_->addMenu(QObject::tr("Help"));
  add(help, QObject::tr("Feedback…"), QKeySequence(), [this] { feedback(); });
  add(help, QObject::tr("Contact Us"), QKeySequence(), [this] { contactUs(); });
  return mainMenu_.get();
}
