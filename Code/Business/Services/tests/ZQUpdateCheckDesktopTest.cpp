// "Check for updates" as a user meets it, in English and in Chinese: the button of the preference
// window's general page asks the configured service (a loopback server here) and an alert answers,
// "a new version" or "up to date"; with no service set the alert says so. Never silence.
#include <string>

#include "zqtest/DesktopTest.h"
#include "zqtest/LoopbackHttpServer.h"

namespace {

using zqtest::DesktopUser;
using zqtest::PlayerSandbox;
using zqtest::ShownWidget;
using zqtest::WidgetReport;

class UpdateCheckDesktop : public zqtest::DesktopTest {
 protected:
  // Opens the preferences, presses "Check for updates" and returns the text of the alert that came.
  std::string pressCheck(DesktopUser& user) {
    const auto first = user.waitReport([](const WidgetReport& r) { return r.widget("toolButton") != nullptr; });
    EXPECT_TRUE(first) << "no player window";
    if (!first) return {};
    DesktopUser::activate(first->windows.front().id);
    DesktopUser::key("ctrl+comma");
    const std::string label = t("perference.common.info.action.update");
    const auto page = user.waitReport([&](const WidgetReport& r) {
      const auto* button = r.widgetWithText(label);
      return button && !button->has('h') && button->has('e');
    });
    EXPECT_TRUE(page) << "no check-for-updates button";
    if (!page) return {};
    const auto before = windowIds(user);
    DesktopUser::click(page->widgetWithText(label)->rect);
    const auto alert = newWindow(user, before);
    EXPECT_TRUE(alert) << "the check showed nothing";
    if (!alert) return {};
    user.shot(std::string("update-check-") + GetParam().name);
    std::string text;
    if (const auto shown = user.report())
      for (const ShownWidget* w : shown->widgetsOf(alert->id))
        if (w->className == "QLabel" && w->text.size() > text.size()) text = w->text;
    // The alert goes with Enter, as alerts do.
    DesktopUser::activate(alert->id);
    DesktopUser::key("Return");
    EXPECT_TRUE(user.waitReport([&](const WidgetReport& r) { return !r.window(alert->id); })) << "the alert stayed";
    return text;
  }

  static std::string before(const std::string& format) { return format.substr(0, format.find('%')); }
};

TEST_P(UpdateCheckDesktop, TheServiceAnswersANewVersionOrUpToDate) {
  for (const std::string& online : {std::string("99.0.1"), std::string("0.9")}) {
    SCOPED_TRACE(online);
    zqtest::LoopbackHttpServer server;
    server.route("/api/v1/home/getOnlineVersion", [online](const zqtest::HttpRequest&) {
      zqtest::HttpResponse r;
      r.contentType = "application/json";
      r.body = R"({"data":{"onlineVersion":")" + online + R"(","enable":"0"}})";
      return r;
    });
    PlayerSandbox box;
    box.writeDefaults(R"({"kZQServiceAPIBaseKey": ")" + server.url("/api/") + R"("})");
    DesktopUser user(box);
    ASSERT_GT(start(user, {}), 0);
    const std::string text = pressCheck(user);
    const bool newer = online == "99.0.1";
    EXPECT_NE(text.find(before(t(newer ? "update.check.newVersion" : "update.check.upToDate"))), std::string::npos)
        << "the alert says \"" << text << "\"";
    if (newer) EXPECT_NE(text.find(online), std::string::npos) << "the alert does not name the new version: " << text;
    bool asked = false;
    for (const auto& request : server.requests()) asked = asked || request.path == "/api/v1/home/getOnlineVersion";
    EXPECT_TRUE(asked) << "the service was never asked";
    endPlayer(user);
  }
}

TEST_P(UpdateCheckDesktop, WithoutAServiceTheUserIsToldSo) {
  PlayerSandbox box;
  DesktopUser user(box);
  ASSERT_GT(start(user, {}), 0);
  EXPECT_EQ(pressCheck(user), t("update.check.noService"));
  endPlayer(user);
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdateCheckDesktop, zqtest::desktopLanguages(), zqtest::desktopLanguageName);

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
