// The online-version check against a service on 127.0.0.1: the answer table (review flag, its
// broadcast, the stored recommendation), failures, the ignore list, the once-only registration
// with the hub; and the what's-new window that the flag's broadcast shows once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceEvent.h"
#include "Business/Protocols/ZQSystemNotificationInterface.h"
#include "Business/Services/About/ZQAbountWindowController.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Update/ZQUpdateAppDelegate.h"
#include "Business/Services/Update/ZQUpdateService.h"
#include "Business/Services/Update/ZQUpdateWindow.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "ServicesTestSupport.h"
#include "zqtest/LoopbackHttpServer.h"

using namespace servicestest;
using nlohmann::json;

namespace {

struct FlagListener : ZQPreferenceEvent {
  std::vector<bool> heard;
  void onUpdateEndWithEnable(bool enable) override { heard.push_back(enable); }
};

// A hub that only counts who registered for which identifier.
struct CountingHub : ZQSystemNotificationInterface {
  std::vector<std::string> observed;
  void show(const ZQUserNotification&, const std::shared_ptr<ZQSystemNotificationEvent>&) override {}
  void addObserver(const std::shared_ptr<ZQSystemNotificationEvent>&, const std::string& id) override { observed.push_back(id); }
  void removeObserver(const std::shared_ptr<ZQSystemNotificationEvent>&, const std::string&) override {}
};

std::shared_ptr<CountingHub> countingHub() {
  static auto hub = [] {
    auto h = std::make_shared<CountingHub>();
    ZQDelegateManager::registerListener<ZQSystemNotificationInterface>(std::static_pointer_cast<ZQSystemNotificationInterface>(h));
    return h;
  }();
  return hub;
}

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    countingHub();
    listener = std::make_shared<FlagListener>();
    ZQDelegateManager::registerListener<ZQPreferenceEvent>(listener);
    // A base with a trailing "/" still reaches the one path.
    store.store->set(ZQServiceSettings::kAPIBaseKey, server.url("/api/"));
    service = ZQUpdateService::make();
    service->alertDelay = std::chrono::milliseconds(50);
    ZQPreferenceReview::setReviewEnabled(true);
    zq::platform::setPreferredLanguages({"zh-Hans-CN", "en"});
  }
  void TearDown() override { zq::platform::setPreferredLanguages({"en"}); }

  void answer(const std::string& body, int status = 200) {
    server.route("/api/v1/home/getOnlineVersion", [body, status](const zqtest::HttpRequest&) {
      zqtest::HttpResponse r;
      r.status = status;
      r.contentType = "application/json";
      r.body = body;
      return r;
    });
  }
  // Runs one check and waits for its request to be answered.
  void check() {
    const std::size_t before = server.requests().size();
    service->checkUpdateIfNeeded();
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() > before; }));
    pumpFor(150);
  }

  PrivateStore store;
  zqtest::LoopbackHttpServer server;
  std::shared_ptr<FlagListener> listener;
  std::shared_ptr<ZQUpdateService> service;
};

TEST_F(UpdateCheck, TheAnswerSetsTheReviewFlagAndAnnouncesIt) {
  struct Case {
    std::string enable;
    bool flag;
  };
  for (const Case& c : {Case{"1", true}, Case{"", true}, Case{"yes", true}, Case{"0", false}}) {
    SCOPED_TRACE("enable=" + c.enable);
    listener->heard.clear();
    store.store->removeObject(ZQUpdateService::kAlertConfigKey);
    answer(json{{"data", {{"onlineVersion", "3.1.0"}, {"enable", c.enable}, {"alert", R"({"text":"t","tag":"a","url":"https://x.org/"})"}}}}.dump());
    check();
    EXPECT_EQ(ZQPreferenceReview::reviewEnabled(), c.flag);
    EXPECT_EQ(listener->heard, std::vector<bool>{c.flag});
    EXPECT_EQ(service->onlineVersion, std::optional<std::string>("3.1.0"));
    pumpFor(200);
    // The recommendation is stored only while the flag is on.
    EXPECT_EQ(store.store->stringForKey(ZQUpdateService::kAlertConfigKey).has_value(), c.flag);
  }
  const auto requests = server.requests();
  EXPECT_EQ(requests.back().method, "GET");
  EXPECT_EQ(requests.back().path, "/api/v1/home/getOnlineVersion");
}

TEST_F(UpdateCheck, TheRecommendationWaitsAndIsOnlyForSimplifiedChinese) {
  const std::string alert = R"({"text":"t","tag":"a","url":"https://x.org/"})";
  answer(json{{"data", {{"onlineVersion", "3.1.0"}, {"enable", "1"}, {"alert", alert}}}}.dump());
  check();
  ASSERT_TRUE(pumpUntil([&] { return store.store->stringForKey(ZQUpdateService::kAlertConfigKey).has_value(); }));
  EXPECT_EQ(*store.store->stringForKey(ZQUpdateService::kAlertConfigKey), alert);

  for (const auto& language : {"en-US", "zh-Hant-TW"}) {
    SCOPED_TRACE(language);
    store.store->removeObject(ZQUpdateService::kAlertConfigKey);
    zq::platform::setPreferredLanguages({language, "zh-Hans"});
    check();
    pumpFor(200);
    EXPECT_FALSE(store.store->stringForKey(ZQUpdateService::kAlertConfigKey).has_value());
  }
}

TEST_F(UpdateCheck, IncompleteAnswersAndFailuresChangeNothing) {
  for (const std::string& body : {json{{"nodata", 1}}.dump(), json{{"data", "x"}}.dump(),
                                  json{{"data", {{"enable", "0"}}}}.dump(),
                                  json{{"data", {{"onlineVersion", "3"}, {"enable", 0}}}}.dump(), std::string("[1,2]"),
                                  std::string("not json")}) {
    SCOPED_TRACE(body);
    answer(body);
    check();
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_TRUE(ZQPreferenceReview::reviewEnabled());
    EXPECT_FALSE(service->onlineVersion.has_value());
  }
  answer("{}", 500);
  check();
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_TRUE(ZQPreferenceReview::reviewEnabled());
  EXPECT_FALSE(service->onlineVersion.has_value());
}

TEST_F(UpdateCheck, TheHubHearsOfTheServiceOnceAndTheActionButtonIgnoresTheVersionOnce) {
  const std::size_t before = countingHub()->observed.size();
  answer(json{{"data", {{"onlineVersion", "4.0"}, {"enable", "1"}}}}.dump());
  check();
  check();
  EXPECT_EQ(server.requests().size(), 2u);
  ASSERT_EQ(countingHub()->observed.size(), before + 1);
  EXPECT_EQ(countingHub()->observed.back(), "kZQUpdateServiceNotificationIdentifier");

  ZQUserNotification click;
  click.identifier = "kZQUpdateServiceNotificationIdentifier";
  click.activationType = ZQUserNotification::actionButtonClicked;
  service->onNotificationClick(click);
  service->onNotificationClick(click);
  EXPECT_EQ(service->ignoredVersions(), std::vector<std::string>{"4.0"});

  // Any other click opens the store page, and only when it is a web address.
  std::vector<QUrl> opened;
  auto saved = ZQServiceSettings::urlOpener();
  ZQServiceSettings::urlOpener() = [&](const QUrl& url) { opened.push_back(url); return true; };
  click.activationType = ZQUserNotification::contentsClicked;
  service->onNotificationClick(click);  // no store page set: nothing opens
  store.store->set(ZQServiceSettings::kAppStoreUrlKey, std::string("file:///etc/passwd"));
  service->onNotificationClick(click);
  store.store->set(ZQServiceSettings::kAppStoreUrlKey, std::string("https://store.example.org/app"));
  service->onNotificationClick(click);
  ZQServiceSettings::urlOpener() = saved;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), "https://store.example.org/app");
}

// A check the user asked for always ends in one answer: a newer version, up to date, or the
// service failed; with no service set it says so without asking anyone.
TEST_F(UpdateCheck, TheUsersCheckAlwaysAnswers) {
  using Result = ZQUpdateService::CheckResult;
  struct Case {
    std::string body;
    int status;
    Result result;
  };
  QCoreApplication::setApplicationVersion("2.100");
  std::vector<std::pair<Result, std::string>> heard;
  service->presentCheckResult = [&](Result result, const std::string& online) { heard.emplace_back(result, online); };
  for (const Case& c : {Case{json{{"data", {{"onlineVersion", "2.101"}, {"enable", "1"}}}}.dump(), 200, Result::newVersion},
                        Case{json{{"data", {{"onlineVersion", "3"}}}}.dump(), 200, Result::newVersion},
                        Case{json{{"data", {{"onlineVersion", "2.100"}, {"enable", "1"}}}}.dump(), 200, Result::upToDate},
                        Case{json{{"data", {{"onlineVersion", "2.99"}, {"enable", "1"}}}}.dump(), 200, Result::upToDate},
                        Case{json{{"data", {{"enable", "1"}}}}.dump(), 200, Result::failed},
                        Case{"not json", 200, Result::failed}, Case{"{}", 500, Result::failed}}) {
    SCOPED_TRACE(c.body);
    heard.clear();
    answer(c.body, c.status);
    const std::size_t before = server.requests().size();
    service->checkForUpdates();
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); })) << "the check said nothing";
    EXPECT_EQ(server.requests().size(), before + 1);
    pumpFor(100);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, c.result);
    EXPECT_FALSE(ZQUpdateService::resultText(heard[0].first, heard[0].second, "2.100").isEmpty());
  }
  // The texts name the versions.
  EXPECT_TRUE(ZQUpdateService::resultText(Result::newVersion, "2.101", "2.100").contains("2.101"));
  EXPECT_TRUE(ZQUpdateService::resultText(Result::upToDate, "", "2.100").contains("2.100"));

  store.store->set(ZQServiceSettings::kAPIBaseKey, std::string());
  heard.clear();
  const std::size_t before = server.requests().size();
  service->checkForUpdates();
  ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0].first, Result::noService);
  EXPECT_EQ(server.requests().size(), before) << "nothing is asked without a service";
  QCoreApplication::setApplicationVersion("");
}

TEST(UpdateCheckClickBeforeAnswer, TheActionButtonStoresTheListUnchanged) {
  PrivateStore store;
  auto service = ZQUpdateService::make();
  ZQUserNotification click;
  click.activationType = ZQUserNotification::actionButtonClicked;
  service->onNotificationClick(click);
  EXPECT_TRUE(store.store->object("kZQUpdateServiceIgnoreVersionKey").has_value());
  EXPECT_TRUE(service->ignoredVersions().empty());
}

TEST(ServiceURLs, AreJoinedWithExactlyOneSlash) {
  for (const auto& [base, path] : std::vector<std::pair<std::string, std::string>>{
           {"https://h.org", "v1/a"}, {"https://h.org/", "v1/a"}, {"https://h.org//", "/v1/a"}, {"https://h.org", "/v1/a"}}) {
    EXPECT_EQ(ZQServiceSettings::joinURL(base, path), "https://h.org/v1/a") << base << " + " << path;
  }
}

// The what's-new window: once per user for its version while the flag is on.
struct WhatsNew : ::testing::Test {
  void SetUp() override { QCoreApplication::setApplicationVersion("2.100"); }
  void TearDown() override { QCoreApplication::setApplicationVersion(""); }
  std::shared_ptr<ZQUpdateAppDelegate> module() {
    auto m = std::make_shared<ZQUpdateAppDelegate>();
    m->init();
    return m;
  }
  PrivateStore store;
};

TEST_F(WhatsNew, ShowsOnceOnTheFirstBroadcastWithTheFlagOn) {
  auto m = module();
  m->onUpdateEndWithEnable(false);
  ASSERT_TRUE(m->windowController());
  EXPECT_FALSE(m->windowController()->window()->isVisible());
  EXPECT_FALSE(store.store->boolForKey("ZQUpdateAppDelegate2.100"));

  m->onUpdateEndWithEnable(true);
  EXPECT_TRUE(m->windowController()->window()->isVisible());
  EXPECT_TRUE(store.store->boolForKey("ZQUpdateAppDelegate2.100"));
  const QSize size = m->windowController()->window()->size();
  EXPECT_EQ(size.width(), 300);
  EXPECT_EQ(size.height(), ZQUpdateView::textHeight() + 280);
  auto* view = static_cast<ZQUpdateViewController*>(m->windowController()->contentViewController().get())->updateView();
  ASSERT_TRUE(view);
  view->button()->click();
  EXPECT_FALSE(m->windowController()->window()->isVisible());

  // The answer's broadcast finds the flag set; a later launch too.
  m->onUpdateEndWithEnable(true);
  EXPECT_FALSE(m->windowController()->window()->isVisible());
  auto later = module();
  later->onUpdateEndWithEnable(true);
  EXPECT_FALSE(later->windowController()->window()->isVisible());
}

TEST_F(WhatsNew, OtherVersionsNeverShowIt) {
  QCoreApplication::setApplicationVersion("2.101");
  auto m = module();
  m->onUpdateEndWithEnable(true);
  ASSERT_TRUE(m->windowController());
  EXPECT_FALSE(m->windowController()->window()->isVisible());
  EXPECT_FALSE(store.store->boolForKey("ZQUpdateAppDelegate2.100"));
}

}  // namespace

namespace {

TEST(AboutWindow, HasOnlyACloseButtonNoTitleAndAFixedSize) {
  app();
  auto& about = ZQAbountWindowController::shared();
  about.showWindow();
  QWidget* w = about.window();
  ASSERT_TRUE(w);
  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_TRUE(w->windowTitle().isEmpty());
  EXPECT_TRUE(w->isVisible());
  // Once closed, the next choice makes a new window.
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(ZQAbountWindowController::shared().window(), nullptr);
}

}  // namespace
