// The recommendation boxes of player windows as the stored configuration changes: shown once per
// tag, an unchanged text vetoed, defaults for the title and button, a tag that names another
// setting leaves that setting alone, and only web addresses open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "Business/Player/Boxes/ControlBar/tests/ControlBarTestSupport.h"
#include "Business/Player/Boxes/DownloadGuide/ZQDownloadGuideBox.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Services/Common/ZQServiceSettings.h"
#include "ServicesTestSupport.h"

using namespace servicestest;

namespace {

struct Guide : ::testing::Test {
  void SetUp() override {
    controlTestApp();
    store = std::make_unique<PrivateStore>();
    saved = ZQServiceSettings::urlOpener();
    ZQServiceSettings::urlOpener() = [this](const QUrl& url) { opened.push_back(url.toString().toStdString()); return true; };
  }
  void TearDown() override {
    for (auto& b : boxes) {
      if (b->windowController()) b->windowController()->window()->close();
    }
    pumpFor(20);
    ZQServiceSettings::urlOpener() = saved;
    boxes.clear();
    windows.clear();
    store.reset();
  }
  std::shared_ptr<ZQDownloadGuideBox> box() {
    windows.push_back(std::make_unique<ControlTestWindow>());
    boxes.push_back(windows.back()->make<ZQDownloadGuideBox>());
    return boxes.back();
  }
  void store_(const std::string& text) { ZQPreference::setValue(text, "kAlertConfigKey"); }
  int dialogs() const {
    int n = 0;
    for (auto& b : boxes) n += b->windowController() && b->windowController()->window()->isVisible();
    return n;
  }
  ZQDownloadGuideView* view(const std::shared_ptr<ZQDownloadGuideBox>& b) {
    auto content = std::dynamic_pointer_cast<ZQDownloadGuideViewController>(b->windowController()->contentViewController());
    return content ? static_cast<ZQDownloadGuideView*>(content->guideView) : nullptr;
  }

  std::unique_ptr<PrivateStore> store;
  std::vector<std::unique_ptr<ControlTestWindow>> windows;
  std::vector<std::shared_ptr<ZQDownloadGuideBox>> boxes;
  std::vector<std::string> opened;
  std::function<bool(const QUrl&)> saved;
};

const std::string kConfig = R"({"text":"Try the new downloads","tag":"bt-2024","url":"https://www.example.org/bt"})";

TEST_F(Guide, ANewTextShowsOnceInOneWindowWithTheBuiltInTitles) {
  auto a = box();
  auto b = box();
  store_(kConfig);
  EXPECT_EQ(dialogs(), 1);
  EXPECT_EQ(store->store->stringForKey("kAlertConfigKey"), std::optional<std::string>(kConfig));
  auto shownBox = a->windowController() ? a : b;
  auto* v = view(shownBox);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->_title, "官方推荐");
  EXPECT_EQ(v->_confirm, "看一看");
  EXPECT_EQ(v->content->text().toStdString(), "Try the new downloads");
  EXPECT_EQ(shownBox->windowController()->window()->width(), 300);

  v->button->click();
  pumpFor(20);
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/bt"});
  EXPECT_EQ(dialogs(), 0);

  // The same text again is vetoed; a new text of the same tag is stored but shows nothing.
  const auto writes = store->store->writeCount();
  store_(kConfig);
  EXPECT_EQ(store->store->writeCount(), writes);
  const std::string sameTag = R"({"text":"Other words","tag":"bt-2024","url":"https://www.example.org/bt2"})";
  store_(sameTag);
  EXPECT_EQ(store->store->stringForKey("kAlertConfigKey"), std::optional<std::string>(sameTag));
  EXPECT_EQ(dialogs(), 0);
}

TEST_F(Guide, UnusableConfigurationsShowNothingButAreStored) {
  auto b = box();
  for (const std::string& text : {std::string("not json"), std::string("[1]"),
                                  std::string(R"({"text":"t","tag":"x"})"),
                                  std::string(R"({"text":"t","tag":"y","url":"https://a.org","title":3})"),
                                  std::string(R"({"text":"t","tag":{"a":1},"url":"https://a.org"})")}) {
    store_(text);
    EXPECT_EQ(dialogs(), 0) << text;
    EXPECT_EQ(store->store->stringForKey("kAlertConfigKey"), std::optional<std::string>(text));
  }
}

TEST_F(Guide, ATagNamingAnotherSettingLeavesItAloneAndOnlyWebPagesOpen) {
  auto b = box();
  store->store->set("kZQBTTaskListCacheKey", std::string("[the task list]"));
  store_(R"({"text":"t","tag":"kZQBTTaskListCacheKey","url":"file:///etc/passwd","title":"Hi","confirm":"Go"})");
  ASSERT_EQ(dialogs(), 1);
  EXPECT_EQ(store->store->stringForKey("kZQBTTaskListCacheKey"), std::optional<std::string>("[the task list]"));
  EXPECT_TRUE(store->store->boolForKey(ZQDownloadGuideBox::shownFlagKey("kZQBTTaskListCacheKey")));
  auto* v = view(b);
  EXPECT_EQ(v->_title, "Hi");
  EXPECT_EQ(v->button->text(), "Go");
  v->button->click();
  pumpFor(20);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(dialogs(), 0);

  store_(R"j({"text":"t","tag":"js","url":"javascript:alert(1)"})j");
  ASSERT_EQ(dialogs(), 1);
  view(b)->button->click();
  pumpFor(20);
  EXPECT_TRUE(opened.empty());
}

TEST_F(Guide, ASecondRecommendationReusesTheOpenDialogAndCancelOnlyCloses) {
  auto b = box();
  store_(kConfig);
  auto controller = b->windowController();
  ASSERT_TRUE(controller);
  store_(R"({"text":"Second","tag":"second","url":"https://www.example.org/2"})");
  EXPECT_EQ(b->windowController(), controller);
  EXPECT_EQ(view(b)->content->text(), "Second");
  view(b)->cancel->click();
  pumpFor(20);
  EXPECT_FALSE(b->windowController());
  EXPECT_TRUE(opened.empty());
}

TEST_F(Guide, WithoutAWindowTheTextIsStoredAndLaterVetoed) {
  store_(kConfig);
  EXPECT_EQ(store->store->stringForKey("kAlertConfigKey"), std::optional<std::string>(kConfig));
  auto b = box();
  store_(kConfig);
  EXPECT_EQ(dialogs(), 0);
}

}  // namespace
