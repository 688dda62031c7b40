// The notification hub against a notification service on the private session bus, and without
// one: posting, delivery news, click routing by identifier, observers added and removed.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "Business/Services/Notification/ZQNotificationBanner.h"
#include "Business/Services/Notification/ZQSystemNotificationAppDelegate.h"
#include "FakeNotificationServer.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "ServicesTestSupport.h"

using namespace servicestest;
using zq::platform::UserNotification;
using zq::platform::UserNotificationCenter;

namespace {

std::shared_ptr<ZQSystemNotificationInterface> hub() {
  app();
  static auto module = [] {
    auto m = std::make_shared<ZQSystemNotificationAppDelegate>();
    m->init();
    m->applicationDidFinishLaunching();
    return m;
  }();
  return ZQDelegateManager::first<ZQSystemNotificationInterface>();
}

ZQUserNotification note(const std::string& identifier, const std::string& title = "Saved") {
  ZQUserNotification n;
  if (!identifier.empty()) n.identifier = identifier;
  n.title = title;
  n.subtitle = "/tmp/" + identifier;
  return n;
}

bool hasKey(const std::string& key) {
  auto keys = ZQDelegateManager::keys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

class NotificationHub : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub());
    global = std::make_shared<CountingObserver>();
    ZQDelegateManager::registerListener<ZQSystemNotificationEvent>(global);
  }
  // Posts and waits until the service has it; returns its id there.
  unsigned post(const ZQUserNotification& n, const std::shared_ptr<CountingObserver>& observer) {
    const std::size_t before = server.posted().size();
    const std::size_t shownBefore = global->shown.size();
    hub()->show(n, observer);
    EXPECT_TRUE(pumpUntil([&] { return server.posted().size() > before && global->shown.size() > shownBefore; }));
    return server.posted().empty() ? 0 : server.posted().back().id;
  }
  FakeNotificationServer server;
  std::shared_ptr<CountingObserver> global;
};

TEST_F(NotificationHub, AClickReachesThePostersObserverOnceAndTakesTheNotificationOff) {
  auto observer = std::make_shared<CountingObserver>();
  ZQUserNotification n = note("gif./tmp/a.gif", "GIF saved");
  n.hasActionButton = true;
  n.actionButtonTitle = "Show";
  const unsigned id = post(n, observer);
  ASSERT_NE(id, 0u);

  const auto posted = server.posted().back();
  EXPECT_EQ(posted.appName, "QuorvelPlayerForMac");
  EXPECT_EQ(posted.summary, "GIF saved");
  EXPECT_EQ(posted.body, "/tmp/gif./tmp/a.gif");
  EXPECT_EQ(posted.actions, (std::vector<std::string>{"default", "GIF saved", "action", "Show"}));
  ASSERT_EQ(global->shown.size(), 1u);
  EXPECT_EQ(global->shown[0].identifier, n.identifier);

  server.invoke(id, "default");
  ASSERT_TRUE(pumpUntil([&] { return !observer->clicked.empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return !server.closed().empty(); }));
  pumpFor(100);
  ASSERT_EQ(observer->clicked.size(), 1u);
  EXPECT_EQ(observer->clicked[0].activationType, UserNotification::contentsClicked);
  EXPECT_EQ(server.closed(), std::vector<unsigned>{id});
  // The global listener saw it shown but hears no click of a notification with an identifier.
  EXPECT_TRUE(global->clicked.empty());
  for (const auto& d : UserNotificationCenter::defaultCenter().deliveredNotifications()) EXPECT_NE(d.deliveryId, id);
  // A second click of the same (now closed) notification is not delivered again.
  server.invoke(id, "default");
  pumpFor(200);
  EXPECT_EQ(observer->clicked.size(), 1u);
}

TEST_F(NotificationHub, ClicksAreRoutedByIdentifierAndTheActionButtonIsTold) {
  auto first = std::make_shared<CountingObserver>();
  auto second = std::make_shared<CountingObserver>();
  const unsigned a = post(note("shot./a.png"), first);
  const unsigned b = post(note("shot./b.png"), second);
  // The same observer twice for one identifier still hears one click.
  hub()->addObserver(first, "shot./a.png");

  server.invoke(b, "action");
  ASSERT_TRUE(pumpUntil([&] { return !second->clicked.empty(); }));
  pumpFor(100);
  EXPECT_TRUE(first->clicked.empty());
  EXPECT_EQ(second->clicked[0].activationType, UserNotification::actionButtonClicked);

  server.invoke(a, "default");
  ASSERT_TRUE(pumpUntil([&] { return !first->clicked.empty(); }));
  pumpFor(100);
  EXPECT_EQ(first->clicked.size(), 1u);
  EXPECT_EQ(second->clicked.size(), 1u);
  EXPECT_EQ(global->shown.size(), 2u);
}

TEST_F(NotificationHub, RemovedObserversHearNothingAndRemovalCreatesNoKey) {
  auto observer = std::make_shared<CountingObserver>();
  hub()->addObserver(observer, "kOpenFileNotificationIdentifier");
  const unsigned id = post(note("kOpenFileNotificationIdentifier"), nullptr);
  hub()->removeObserver(observer, "kOpenFileNotificationIdentifier");
  server.invoke(id, "default");
  ASSERT_TRUE(pumpUntil([&] { return !server.closed().empty(); }));
  pumpFor(100);
  EXPECT_TRUE(observer->clicked.empty());

  hub()->removeObserver(observer, "never.used");
  EXPECT_FALSE(hasKey("ZQSystemNotificationEvent/never.used"));
}

TEST_F(NotificationHub, PostingWithoutObserverLeavesTheBusAsItWas) {
  auto keysBefore = ZQDelegateManager::keys();
  std::sort(keysBefore.begin(), keysBefore.end());
  post(note("subtitle.search.1"), nullptr);
  auto keysAfter = ZQDelegateManager::keys();
  std::sort(keysAfter.begin(), keysAfter.end());
  EXPECT_EQ(keysBefore, keysAfter);
}

TEST_F(NotificationHub, ANotificationWithoutIdentifierClicksTheGlobalListeners) {
  const unsigned id = post(note(""), nullptr);
  server.invoke(id, "default");
  ASSERT_TRUE(pumpUntil([&] { return !global->clicked.empty(); }));
  EXPECT_FALSE(global->clicked[0].identifier.has_value());
}

TEST(NotificationFallback, WithoutAServiceTheBannerShowsInTheWindowAndItsClickIsRouted) {
  ASSERT_TRUE(hub());
  auto global = std::make_shared<CountingObserver>();
  ZQDelegateManager::registerListener<ZQSystemNotificationEvent>(global);
  QWidget window;
  window.resize(640, 400);
  window.show();
  window.activateWindow();

  auto observer = std::make_shared<CountingObserver>();
  ZQUserNotification n = note("kZQUpdateServiceNotificationIdentifier", "A new version");
  n.hasActionButton = true;
  n.actionButtonTitle = "Ignore";
  hub()->show(n, observer);
  // Delivered all the same, so nothing that waits for it hangs.
  ASSERT_TRUE(pumpUntil([&] { return !global->shown.empty(); }));
  ZQNotificationBanner* banner = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (banner = window.findChild<ZQNotificationBanner*>()) != nullptr; }));
  EXPECT_TRUE(banner->isVisible());
  ASSERT_NE(banner->actionButton(), nullptr);
  QPointer<ZQNotificationBanner> shown(banner);
  banner->actionButton()->click();
  ASSERT_TRUE(pumpUntil([&] { return !observer->clicked.empty(); }));
  EXPECT_EQ(observer->clicked[0].activationType, UserNotification::actionButtonClicked);
  EXPECT_EQ(observer->clicked[0].title, "A new version");
  EXPECT_TRUE(!shown || !shown->isVisible());
}

}  // namespace
