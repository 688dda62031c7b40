// The header strip in a real window: stay on top follows the preference while playing, the
// user's own click, full screen and stops; private mode follows its preference both ways; the
// window title names the medium, shortened by UTF-8 bytes.
#include <gtest/gtest.h>

#include <QTest>

#include "Business/Player/Boxes/ControlHeader/ZQPlayerControlHeaderBox.h"
#include "Business/Player/Boxes/FloatingMenu/tests/SurfaceTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Protocols/ZQPlayerControlBoxInterface.h"

namespace {

class Facade : public ZQPlayerControlBoxInterface {
 public:
  void stop(bool) override {}
  void pausePlay(bool) override {}
  bool isPlaying() override { return playing; }
  QUrl currentURL() override { return url; }
  bool playing = false;
  QUrl url = QUrl::fromLocalFile("quorvel_emptyurl");
};

struct HeaderWindow {
  HeaderWindow() {
    ZQPreference::setValue(zq::platform::DefaultsValue(false), ZQPlayerControlHeaderBox::kStayOnTopKey);
    ZQPreference::setValue(zq::platform::DefaultsValue(false), ZQPlayerControlHeaderBox::kEnableInPrivateKey);
    facade = std::make_shared<Facade>();
    ZQDelegateManager::registerListener<ZQPlayerControlBoxInterface>(facade, window.id);
    box = window.make<ZQPlayerControlHeaderBox>();
    box->boxDidLoad();
  }
  template <class F>
  void engine(F&& send) {
    ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(window.id, std::forward<F>(send));
  }
  void open(const QString& path) {
    facade->url = QUrl::fromLocalFile(path);
    facade->playing = true;
    engine([](ZQPlayerEngineBoxEvent& l) { l.onPlayerSourceWillChanged(); });
  }
  ZQButton* stayTop() const { return box->headerView()->stayTopButton(); }
  SurfaceWindow window;
  std::shared_ptr<Facade> facade;
  std::shared_ptr<ZQPlayerControlHeaderBox> box;
};

TEST(ControlHeader, TheStripLiesAlongTheTopWithItsButtonsAtTheRight) {
  HeaderWindow header;
  auto* strip = header.box->headerView();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->parentWidget(), header.window.ui->attachLayout.data());
  EXPECT_EQ(strip->geometry(), QRect(0, 0, header.window.ui->attachLayout->width(), 31));
  EXPECT_EQ(strip->inPrivateBtn()->geometry(), QRect(strip->width() - 27, 3, 22, 22));
  EXPECT_EQ(strip->stayTopButton()->geometry().right(), strip->inPrivateBtn()->geometry().left() - 6);
  EXPECT_FALSE(header.stayTop()->isVisible()) << "nothing open: nothing to keep on top";
}

TEST(ControlHeader, StayOnTopFollowsPlaybackTheUsersClickAndFullScreen) {
  HeaderWindow header;
  auto& onTop = header.window.role->onTop;
  ZQPreference::setValue(zq::platform::DefaultsValue(true), ZQPlayerControlHeaderBox::kStayOnTopKey);
  header.open("/media/a.mp4");
  EXPECT_TRUE(header.stayTop()->isVisible());
  EXPECT_TRUE(onTop.back()) << "the preference keeps a playing window on top";

  header.facade->playing = false;
  header.engine([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(true); });
  EXPECT_FALSE(onTop.back()) << "paused: off the top";
  header.facade->playing = true;
  header.engine([](ZQPlayerEngineBoxEvent& l) { l.onPlayerPauseChangedWithPause(false); });
  EXPECT_TRUE(onTop.back());

  header.window.role->fullScreen = true;
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(header.window.id, [](ZQPlayerWindowEvent& l) { l.playerWindowDidEnterFullScreen(); });
  EXPECT_FALSE(header.stayTop()->isVisible()) << "not offered in full screen";
  EXPECT_TRUE(onTop.back()) << "the rule still holds in full screen";
  header.window.role->fullScreen = false;
  ZQDelegateManager::notify<ZQPlayerWindowEvent>(header.window.id, [](ZQPlayerWindowEvent& l) { l.playerWindowDidExitFullScreen(); });

  // The user's click wins over the preference for the window's life.
  header.stayTop()->click();
  EXPECT_EQ(header.box->isUserSelectedStayOnTop(), std::optional<bool>(false));
  EXPECT_FALSE(onTop.back());
  ZQPreference::setValue(zq::platform::DefaultsValue(false), ZQPlayerControlHeaderBox::kStayOnTopKey);
  ZQPreference::setValue(zq::platform::DefaultsValue(true), ZQPlayerControlHeaderBox::kStayOnTopKey);
  SurfaceWindow::settle();
  EXPECT_FALSE(onTop.back());

  header.engine([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(false); });
  EXPECT_FALSE(header.stayTop()->isVisible());
  EXPECT_FALSE(onTop.back());
}

TEST(ControlHeader, PrivateModeFollowsItsPreferenceAndTheButtonWritesIt) {
  HeaderWindow header;
  ZQButton* button = header.box->headerView()->inPrivateBtn();
  EXPECT_EQ(button->state(), ZQButton::kStateOff);
  ZQPreference::setValue(zq::platform::DefaultsValue(true), ZQPlayerControlHeaderBox::kEnableInPrivateKey);
  EXPECT_TRUE(QTest::qWaitFor([&] { return button->state() == ZQButton::kStateOn; }, 5000))
      << "a write from elsewhere shows";
  button->click();
  EXPECT_EQ(button->state(), ZQButton::kStateOff);
  EXPECT_FALSE(ZQPreference::defaults().boolForKey(ZQPlayerControlHeaderBox::kEnableInPrivateKey));
}

TEST(ControlHeader, TheWindowTitleNamesTheMediumAndClearsAtTheStop) {
  HeaderWindow header;
  QWidget* window = header.window.container.get();
  header.open("/media/My Holiday (2024).mkv");
  EXPECT_EQ(window->windowTitle(), "My Holiday (2024).mkv");
  header.open("/media/100%25 real.mp4");
  EXPECT_EQ(window->windowTitle(), "100%25 real.mp4") << "the name as the file system spells it";
  header.engine([](ZQPlayerEngineBoxEvent& l) { l.onPlayerDidStopWithFail(true); });
  EXPECT_EQ(window->windowTitle(), "");
}

TEST(ControlHeader, TitlesAreCutAfterTheCharacterThatPassesFiftyBytes) {
  struct Case {
    std::string name;
    std::string title;
  };
  const std::string fifty(50, 'a');
  std::string cjk;  // three bytes a character
  for (int i = 0; i < 20; ++i) cjk += "\xE5\xBD\xB1";
  const std::vector<Case> cases = {
      {"", ""},
      {fifty, fifty},
      {fifty + "b", fifty + "b"},  // 51 bytes stay whole
      {fifty + "bc", fifty + "b..."},
      {cjk, cjk.substr(0, 51) + "..."},  // 17 characters pass 50 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ZQPlayerControlHeaderBox::shortenedTitle(c.name), c.title) << c.name;
}

}  // namespace
