// The module list and the application menu's actions, each reaching its module over the bus.
#include "App/AppDelegate.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include "Business/Protocols/ZQFeedbackInterface.h"
#include "Business/Services/About/ZQAbountWindowController.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"
#include "Business/Protocols/ZQPlayerInterface.h"
#include "Business/Protocols/ZQPlayerOpenFileBoxInterface.h"
#include "Business/Preference/Module/ZQPreferenceInterface.h"
#include "Foundation/UIKit/WindowController/ZQWindowController.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Foundation/Util/Log/ZQLog.h"
#include "Foundation/Util/LogUpload/ZQLogUpload.h"
#include "Business/Player/Boxes/PlayerEngine/ZQPlayerEngineBox.h"
#include "Business/Player/Module/ZQPlayerAppDelegate.h"
#include "Foundation/UIKit/Menu/ZQMainMenu.h"
#include "Foundation/Util/RecentDocuments/ZQRecentDocuments.h"
#include "Platform/Application/Application.h"
#include "Platform/Defaults/UserDefaults.h"

AppDelegate::~AppDelegate() = default;

std::vector<std::string> AppDelegate::moduleClassNames() const {
  // The order is the creation order and the forwarding order.
  return {
      "ZQPlayerAppDelegate",      "ZQPreferenceAppDelegate", "ZQFileInfoAppDelegate", "ZQFeedbackAppDelegate",
      "ZQSystemNotificationAppDelegate", "ZQUpdateAppDelegate", "ZQPluginAppDelegate",
  };
}

void AppDelegate::init() {
  // Before any window: files on the command line open a window ahead of the launch's end.
  installMenu();
  ZQAppDelegate::init();
}

void AppDelegate::installMenu() {
  // What a window plays joins the recent documents; the player module clears them when asked.
  ZQPlayerEngineBox::setRecentDocumentNoter([](const QUrl& url) { ZQRecentDocuments::noteNewRecentDocumentURL(url); });
  ZQPlayerAppDelegate::setRecentDocumentsClearer([] { ZQRecentDocuments::clearRecentDocuments(); });
  std::weak_ptr<ZQAppDelegate> weakSelf = weak_from_this();
  ZQMainMenu::setBuilder([weakSelf](QMenuBar* bar) {
    if (auto self = std::dynamic_pointer_cast<AppDelegate>(weakSelf.lock())) self->buildMenuBar(bar);
  });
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

void AppDelegate::about(void*) {
  ZQLog::log(2, "AppDelegate", "function check: about(_:) in AppDelegate");
  ZQAbountWindowController::shared().showWindow();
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

void AppDelegate::terminate(void*) { zq::platform::Application::shared().terminate(); }

const AppDelegate::MenuActions& AppDelegate::menuActions() {
  if (actionOwner_) return actions_;
  actionOwner_ = std::make_unique<QObject>();
  auto make = [this](const QString& title, const QKeySequence& shortcut, auto&& action) {
    auto* item = new QAction(title, actionOwner_.get());
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    // Application-wide: the shortcut fires whatever widget of whichever window has the focus.
    item->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(item, &QAction::triggered, actionOwner_.get(), action);
    return item;
  };
  actions_.about = make(ZQUIKitStyle::localized("menu.app.about", "About QuorvelPlayer"), QKeySequence(), [this] { about(); });
  actions_.about->setMenuRole(QAction::AboutRole);
  actions_.preferences =
      make(ZQUIKitStyle::localized("menu.app.preferences", "Preferences…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openPreference(); });
  actions_.preferences->setMenuRole(QAction::PreferencesRole);
  actions_.newWindow = make(ZQUIKitStyle::localized("menu.file.newWindow", "New Window"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { openWindow(); });
  actions_.open = make(ZQUIKitStyle::localized("menu.file.open", "Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openFile(); });
  actions_.quit = make(ZQUIKitStyle::localized("menu.app.quit", "Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { terminate(); });
  actions_.quit->setMenuRole(QAction::QuitRole);
  actions_.feedback = make(ZQUIKitStyle::localized("menu.app.feedback", "Feedback…"), QKeySequence(), [this] { feedback(); });
  actions_.contactUs = make(ZQUIKitStyle::localized("menu.help.contactUs", "Contact Us"), QKeySequence(), [this] { contactUs(); });
  return actions_;
}

void AppDelegate::buildMenuBar(QMenuBar* bar) {
  const MenuActions& items = menuActions();
  QMenu* app = bar->addMenu(ZQUIKitStyle::localized("menu.app.title", "QuorvelPlayer"));
  app->addAction(items.about);
  app->addSeparator();
  app->addAction(items.preferences);
  app->addSeparator();
  app->addAction(items.quit);
  QMenu* file = bar->addMenu(ZQUIKitStyle::localized("menu.file.title", "File"));
  file->addAction(items.newWindow);
  file->addAction(items.open);
  QMenu* recent = file->addMenu(ZQUIKitStyle::localized("menu.file.openRecent", "Open Recent"));
  // Rebuilt each time it opens, from the list as it is then.
  std::weak_ptr<ZQAppDelegate> weakSelf = weak_from_this();
  QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, weakSelf] {
    recent->clear();
    const QStringList documents = ZQRecentDocuments::recentDocuments();
    const QStringList titles = ZQRecentDocuments::menuTitles(documents);
    for (int i = 0; i < documents.size(); ++i) {
      const QString& document = documents[i];
      QAction* entry = recent->addAction(titles[i]);
      entry->setToolTip(document);
      QObject::connect(entry, &QAction::triggered, recent, [weakSelf, document] {
        if (auto self = weakSelf.lock()) self->applicationOpenFiles({document.toStdString()});
      });
    }
    if (!documents.isEmpty()) recent->addSeparator();
    QAction* clear = recent->addAction(ZQUIKitStyle::localized("menu.file.clearMenu", "Clear Menu"));
    clear->setEnabled(!documents.isEmpty());
    QObject::connect(clear, &QAction::triggered, recent, [] { ZQRecentDocuments::clearRecentDocuments(); });
  });
  QMenu* help = bar->addMenu(ZQUIKitStyle::localized("menu.help.title", "Help"));
  help->addAction(items.feedback);
  help->addAction(items.contactUs);
}
