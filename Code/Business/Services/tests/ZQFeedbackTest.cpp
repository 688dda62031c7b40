// The feedback form against a feedback service on 127.0.0.1 (the exact form body, the answers
// that close the window and those that do not), the submit button's state, the Simplified
// Chinese user group; and the rating prompt's counters and thresholds on a clock of the test's.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/Score/ZQPlayerScoreBox.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "Business/Services/Feedback/ZQFeedbackAppDelegate.h"
#include "Business/Services/Feedback/ZQFeedbackView.h"
#include "Foundation/Util/EventBus/ZQDelegateManager.h"
#include "Platform/Device/DeviceId.h"
#include "Platform/Resources/LocalizedStrings.h"
#include "ServicesTestSupport.h"
#include "zqtest/LoopbackHttpServer.h"

using namespace servicestest;

namespace {

const char* kPath = "/svc/v1/feedback/addForPlayer";

struct Feedback : ::testing::Test {
  void SetUp() override {
    controlTestApp();
    store = std::make_unique<PrivateStore>();
    store->store->set(ZQServiceSettings::kAPIBaseKey, server.url("/svc"));
    module = std::make_shared<ZQFeedbackAppDelegate>();
    module->init();
    ZQFeedbackView::successPresenter() = [this](const QString& title) { thanks.push_back(title); };
  }
  void TearDown() override {
    if (module->windowController()) module->windowController()->window()->close();
    pumpFor(20);
    store.reset();
  }
  void answer(const std::string& body) {
    server.route(kPath, [body](const zqtest::HttpRequest&) {
      zqtest::HttpResponse r;
      r.contentType = "application/json";
      r.body = body;
      return r;
    });
  }
  ZQFeedbackView* form() {
    auto content = std::dynamic_pointer_cast<ZQFeedbackViewController>(module->windowController()->contentViewController());
    return content ? content->feedbackView() : nullptr;
  }
  void submit() {
    const std::size_t before = server.requests().size();
    form()->confirmBtn->click();
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() > before; }));
    pumpFor(150);
  }

  zqtest::LoopbackHttpServer server;
  std::unique_ptr<PrivateStore> store;
  std::shared_ptr<ZQFeedbackAppDelegate> module;
  std::vector<QString> thanks;
};

TEST_F(Feedback, TheFormPostsItsFieldsAndAnAcceptedFormClosesWithThanks) {
  ZQDelegateManager::notify<ZQFeedbackInterface>([](ZQFeedbackInterface& m) { m.showFeedback(); });
  ASSERT_TRUE(module->windowController());
  ZQFeedbackView* view = form();
  ASSERT_TRUE(view);
  // The window is the form's size: at least 520 x 400, wider where the texts of the language need it.
  EXPECT_EQ(view->window()->size(), view->size());
  EXPECT_GE(view->width(), 520);
  EXPECT_EQ(view->height(), 400);
  // Nothing ticked: the button looks and is off.
  EXPECT_FALSE(view->confirmBtn->isEnabled());
  EXPECT_EQ(view->confirmBackground(), "rgba(101,101,101,128)");
  view->feedbackBtns[2]->setChecked(true);
  EXPECT_TRUE(view->confirmBtn->isEnabled());
  EXPECT_EQ(view->confirmBackground(), "#208EFF");
  view->feedbackBtns[2]->setChecked(false);
  EXPECT_FALSE(view->confirmBtn->isEnabled());
  view->confirmBtn->click();
  pumpFor(100);
  EXPECT_TRUE(server.requests().empty());

  answer(R"({"error": 0})");
  view->feedbackBtns[0]->setChecked(true);
  view->feedbackBtns[2]->setChecked(true);
  view->feedback->setPlainText(" 卡顿 & lag=yes ");
  view->contact->setText("me@example.org");
  submit();
  const auto request = server.requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, kPath);
  EXPECT_EQ(request.headers.at("content-type").rfind("application/x-www-form-urlencoded", 0), 0u);
  const std::string did = "mac_" + zq::platform::deviceIdentifier();
  EXPECT_EQ(request.body, "contact=me@example.org&content=%20%E5%8D%A1%E9%A1%BF%20%26%20lag%3Dyes%20&did=" + did +
                              "&reason=%E6%97%A0%E6%B3%95%E6%92%AD%E6%94%BE,%E6%B2%A1%E6%9C%89%E7%94%BB%E9%9D%A2%20-%20MacOS");
  QUrlQuery decoded(QString::fromStdString(request.body));
  EXPECT_EQ(decoded.queryItemValue("reason", QUrl::FullyDecoded).toStdString(), "无法播放,没有画面 - MacOS");
  EXPECT_EQ(decoded.queryItemValue("content", QUrl::FullyDecoded).toStdString(), " 卡顿 & lag=yes ");
  ASSERT_EQ(thanks.size(), 1u);
  EXPECT_FALSE(module->windowController());  // the window closed and was forgotten
}

TEST_F(Feedback, OtherAnswersLeaveTheWindowOpenAndEverythingTickedIsSentInOrder) {
  module->showFeedback();
  for (auto* box : form()->feedbackBtns) box->setChecked(true);
  for (const std::string& body : {std::string(R"({"error": 1})"), std::string(R"({"error": "0"})"), std::string("{}"),
                                  std::string("[0]")}) {
    SCOPED_TRACE(body);
    answer(body);
    submit();
    EXPECT_TRUE(thanks.empty());
    ASSERT_TRUE(module->windowController());
    EXPECT_TRUE(module->windowController()->window()->isVisible());
  }
  QUrlQuery decoded(QString::fromStdString(server.requests().back().body));
  EXPECT_EQ(decoded.queryItemValue("reason", QUrl::FullyDecoded).toStdString(),
            "无法播放,声音画面不同步,没有画面,程序崩溃或卡死,没有声音,用户体验不合理 - MacOS");
  EXPECT_EQ(decoded.queryItemValue("content", QUrl::FullyDecoded).toStdString(), "");
  EXPECT_TRUE(decoded.hasQueryItem("contact"));

  // Asking again keeps one window and shows a fresh form.
  auto controller = module->windowController();
  module->showFeedback();
  EXPECT_EQ(module->windowController(), controller);
  EXPECT_FALSE(form()->feedbackBtns[0]->isChecked());
}

TEST_F(Feedback, TheUserGroupIsOnlyForSimplifiedChinese) {
  for (const auto& [language, shown] : std::vector<std::pair<std::string, bool>>{
           {"en-US", false}, {"zh-Hant-TW", false}, {"zh-Hans-SG", true}, {"zh-Hans", true}}) {
    zq::platform::setPreferredLanguages({language});
    module->showFeedback();
    EXPECT_EQ(form()->groupNumber != nullptr, shown) << language;
  }
  zq::platform::setPreferredLanguages({"en"});
}

// The rating prompt on a clock the test moves.
struct Rating : ::testing::Test {
  void SetUp() override {
    controlTestApp();
    store = std::make_unique<PrivateStore>();
    ZQPlayerScoreBox::clock() = [this] { return now; };
    ZQPlayerScoreBox::showDelay() = std::chrono::milliseconds(30);
  }
  void TearDown() override {
    for (auto& b : boxes) {
      if (b->windowController()) b->windowController()->window()->close();
    }
    pumpFor(20);
    store.reset();
  }
  std::shared_ptr<ZQPlayerScoreBox> box(ControlTestWindow& window) {
    boxes.push_back(window.make<ZQPlayerScoreBox>());
    return boxes.back();
  }
  void play(ControlTestWindow& window, std::int64_t ms) {
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
    now += ms;
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
  }
  bool shown() const { return store->store->boolForKey("key_show_score_guide"); }

  std::int64_t now = 1'700'000'000'000;
  std::unique_ptr<PrivateStore> store;
  std::vector<std::shared_ptr<ZQPlayerScoreBox>> boxes;
};

TEST_F(Rating, FivePlaysOfSevenAndAHalfHoursBringThePromptOnce) {
  ControlTestWindow window;
  auto b = box(window);
  for (int i = 0; i < 4; ++i) play(window, 5'400'000);
  pumpFor(150);
  EXPECT_FALSE(shown());
  EXPECT_EQ(store->store->integerForKey("score_play_times"), 4);
  EXPECT_EQ(store->store->integerForKey("score_play_time_count"), 21'600'000);
  play(window, 5'400'000);  // total exactly 27,000,000 ms
  ASSERT_TRUE(pumpUntil([&] { return shown(); }));
  ASSERT_TRUE(b->windowController());
  EXPECT_TRUE(b->windowController()->window()->isVisible());
  EXPECT_EQ(b->windowController()->window()->size(), QSize(350, 276));

  // Once shown nothing more is counted and it never returns.
  play(window, 10'000'000);
  EXPECT_EQ(store->store->integerForKey("score_play_times"), 5);
  auto content = std::dynamic_pointer_cast<ZQPlayerScoreViewController>(b->windowController()->contentViewController());
  ASSERT_TRUE(content && content->scoreView());
  content->scoreView()->cancelBtn->click();
  pumpFor(30);
  EXPECT_FALSE(b->windowController());
}

TEST_F(Rating, ManyShortPlaysWaitForTheTimeAndStopsWithoutReadyCountNothing) {
  ControlTestWindow window;
  box(window);
  for (int i = 0; i < 20; ++i) play(window, 1'000'000);
  pumpFor(120);
  EXPECT_FALSE(shown());
  // A stop without a ready event counts nothing.
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(true); });
  EXPECT_EQ(store->store->integerForKey("score_play_times"), 20);
  play(window, 7'000'000);  // now over the time as well
  ASSERT_TRUE(pumpUntil([&] { return shown(); }));
}

TEST_F(Rating, ANewMediumWithinTheDelaySkipsThatShowingOnly) {
  ZQPlayerScoreBox::showDelay() = std::chrono::milliseconds(400);
  ControlTestWindow window;
  box(window);
  for (int i = 0; i < 5; ++i) play(window, 6'000'000);
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerPrepared(); });
  pumpFor(700);
  EXPECT_FALSE(shown());
  now += 1000;
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, [](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
  ASSERT_TRUE(pumpUntil([&] { return shown(); }));
}

TEST_F(Rating, TwoWindowsAddToTheSameCountersAndTheFeedbackButtonOpensTheForm) {
  auto feedback = std::make_shared<ZQFeedbackAppDelegate>();
  feedback->init();
  ControlTestWindow a, b;
  auto boxA = box(a);
  box(b);
  for (int i = 0; i < 3; ++i) play(a, 5'400'000);
  for (int i = 0; i < 2; ++i) play(b, 5'400'000);
  ASSERT_TRUE(pumpUntil([&] { return shown(); }));
  EXPECT_EQ(store->store->integerForKey("score_play_times"), 5);
  auto* view = std::dynamic_pointer_cast<ZQPlayerScoreViewController>(boxes[1]->windowController()->contentViewController())->scoreView();
  view->feedbackBtn->click();
  pumpFor(30);
  ASSERT_TRUE(feedback->windowController());
  EXPECT_TRUE(feedback->windowController()->window()->isVisible());
  EXPECT_FALSE(boxes[1]->windowController());
  feedback->windowController()->window()->close();
}

}  // namespace
